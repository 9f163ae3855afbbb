// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/KeyringSession.h"
#include "common/MainFormHarness.h"
#include "common/ScriptedInteraction.h"
#include "common/TestServer.h"
#include "common/WindowParts.h"

#include "app/ConnectionController.h"
#include "profiles/Keyring.h"
#include "profiles/ProfileStore.h"

#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

// A desktop without any keyring service (no D-Bus session at all): a saved connection asks for
// its password once, keeps it in memory for the session only, says why, and writes it nowhere.
class tst_ProfilesNoKeyring : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void asksOnceAndKeepsThePasswordInMemory();

private:
    // Kept as a member rather than a local so that the directory whose path initTestCase hands to
    // environmentWithoutKeyring is not removed before the test functions that follow it run.
    QTemporaryDir m_dir;
};

void tst_ProfilesNoKeyring::initTestCase()
{
    // If the temporary directory could not be made, initTestCase fails and QtTest runs none of the
    // test functions.
    QVERIFY(m_dir.isValid());
    const QProcessEnvironment env = environmentWithoutKeyring(m_dir.path());
    // Only these two variables are copied from the prepared environment into this process, and
    // this happens before any test function, so the window started later sees no keyring service
    // from the outset; every other variable keeps its inherited value.
    for (const QString &name : {QStringLiteral("XDG_RUNTIME_DIR"), QStringLiteral("DBUS_SESSION_BUS_ADDRESS")})
        qputenv(name.toLocal8Bit().constData(), env.value(name).toLocal8Bit());
    qunsetenv("DISPLAY");
}

void tst_ProfilesNoKeyring::asksOnceAndKeepsThePasswordInMemory()
{
    ScriptedInteraction ui;
    MainFormHarness h;
    profiles::ProfileStore store(h.configHome() + QStringLiteral("/tarnwell/connections.ini"));
    profiles::Profile p;
    p.name = QStringLiteral("Elsewhere");
    p.server = MainFormHarness::testServerName();
    p.user = QStringLiteral("sa");
    p.database = QStringLiteral("Shop");
    QCOMPARE(store.save(p), QString());
    // The harness owns the window and hands back a reference, so the form lives until h goes out
    // of scope at the end of the function.
    TMainForm &form = h.start();

    // The connection panel offers it beside the servers.
    QTest::mouseClick(part<QToolButton>(form, "ToolButton5"), Qt::LeftButton);
    auto *saved = part<QComboBox>(form, "cboSaved");
    QTRY_VERIFY(saved->isVisible());
    QCOMPARE(saved->currentText(), QStringLiteral("Elsewhere"));
    // Queued before the click because the password question comes during the click, and
    // ScriptedInteraction answers GetPassword calls from this queue.
    ui.passwords.enqueue(testserver::password());
    QTest::mouseClick(part<QPushButton>(form, "ConnectSavedBtn"), Qt::LeftButton);
    QTRY_COMPARE(form.connection()->currentDataBase(), QStringLiteral("Shop"));
    // Exactly one question so far, and its text names the profile's user and server.
    const auto asked = ui.callsOf(ScriptedInteraction::Kind::GetPassword);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().text, QStringLiteral("Password of sa on %1:").arg(MainFormHarness::testServerName()));
    QCOMPARE(part<QLabel>(form, "StatusNote")->text(),
             QStringLiteral("No keyring service is running: the password is not saved."));

    // Elsewhere, then back from the recent list: not asked again.
    form.connection()->InstanceNamesCbSelect(MainFormHarness::testServerName());
    // Switching to the plain server lands on master, so reaching Shop again below can only come
    // from the saved profile.
    QTRY_COMPARE(form.connection()->currentDataBase(), QStringLiteral("master"));
    auto *bar = part<QMenuBar>(form, "MainMenu");
    auto *menu = part<QMenu>(form, "ConnectionsMenu");
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    QTRY_VERIFY(menu->isVisible());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(part<QAction>(form, "RecentConnection1")).center());
    QTRY_COMPARE(form.connection()->currentDataBase(), QStringLiteral("Shop"));
    // Still one question: the password typed the first time was kept in memory and used for the
    // second connect.
    QCOMPARE(ui.callsOf(ScriptedInteraction::Kind::GetPassword).size(), 1);
    QCOMPARE(ui.messages(), QStringList());

    // Names of files under the harness's app folder whose contents hold the password; the check
    // passes on an empty list, and otherwise the names become the failure message.
    const QStringList holding = filesHolding(h.appFolder(), testserver::password());
    QVERIFY2(holding.isEmpty(), qPrintable(holding.join(QLatin1Char(' '))));
}

QTEST_MAIN(tst_ProfilesNoKeyring)
#include "tst_profilesnokeyring.moc"
