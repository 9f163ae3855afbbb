// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/KeyringSession.h"
#include "common/MainFormHarness.h"
#include "common/ScriptedInteraction.h"
#include "common/TestServer.h"
#include "common/WindowParts.h"

#include "app/ColourBand.h"
#include "app/ConnectionController.h"
#include "connection/ManageProfilesDialog.h"
#include "connection/SaveProfileDialog.h"
#include "profiles/Keyring.h"
#include "profiles/ProfileStore.h"
#include "schema/XTreeView.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QtTest>

#include <functional>

// Saved connections in the window, with passwords in a real keyring (a private D-Bus session and
// GNOME Keyring): the Connections menu, its dialogs, the recent list, the colour band.
class tst_Profiles : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void saveRestartAndPickFromRecent();
    void manageRenamesAndDeletesWithTheKeyring();
    void importMovesThePasswordWhenAllowed();

private:
    std::unique_ptr<TMainForm> startForm(const MainFormHarness &h);
    void pickFromConnectionsMenu(TMainForm &form, const char *action);
    KeyringSession m_session;
};

namespace {

// Runs act on the modal dialog of type D as soon as it shows (the click that opens it waits).
template <class D>
void whenModal(const std::function<void(D *)> &act)
{
    auto *poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
        if (auto *dialog = qobject_cast<D *>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            act(dialog);
        }
    });
    poll->start();
}

bool connectedTo(TMainForm &form, const QString &database)
{
    return !form.connection()->loading() && form.connection()->currentDataBase() == database;
}

} // namespace

void tst_Profiles::initTestCase()
{
    QVERIFY2(m_session.failure().isEmpty(), qPrintable(m_session.failure()));
    m_session.enter();
}

std::unique_ptr<TMainForm> tst_Profiles::startForm(const MainFormHarness &h)
{
    auto form = std::make_unique<TMainForm>(h.options());
    form->show();
    if (!QTest::qWaitFor([&form] { return form->startupDone() && !form->discoveryPending(); }, 20000))
        qWarning("main window start-up did not finish");
    return form;
}

void tst_Profiles::pickFromConnectionsMenu(TMainForm &form, const char *action)
{
    auto *bar = part<QMenuBar>(form, "MainMenu");
    auto *menu = part<QMenu>(form, "ConnectionsMenu");
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    QTRY_VERIFY(menu->isVisible());
    QAction *item = part<QAction>(form, action);
    QVERIFY(item->isEnabled());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
}

// The whole way: connect with the settings file, switch to a database, save the connection
// under a name with the red band, start again without the settings file and connect from the
// recent list, without typing the password, to the saved database; no file holds the password.
void tst_Profiles::saveRestartAndPickFromRecent()
{
    ScriptedInteraction ui;
    MainFormHarness h;
    h.writeSettings(h.settingsBesideProgram());
    {
        auto form = startForm(h);
        QTRY_VERIFY(connectedTo(*form, QStringLiteral("master")));
        form->connection()->SelectDataBase(QStringLiteral("Shop"));
        QVERIFY(!part<ColourBand>(*form, "ColourBand")->isVisible());

        bool saved = false;
        whenModal<SaveProfileDialog>([&saved](SaveProfileDialog *dialog) {
            auto *name = part<QLineEdit>(*dialog, "NameEdit");
            name->selectAll();
            QTest::keyClicks(name, QStringLiteral("Prod"));
            QTest::keyClick(part<QComboBox>(*dialog, "ColourBox"), Qt::Key_End); // the last: red
            QTest::mouseClick(part<QDialogButtonBox>(*dialog, "Buttons")->button(QDialogButtonBox::Ok), Qt::LeftButton);
            saved = true;
        });
        pickFromConnectionsMenu(*form, "SaveConnectionAs");
        QTRY_VERIFY(saved);
        QCOMPARE(m_session.lookUp(QStringLiteral("Prod")), testserver::password());
        // The connection in effect is the saved one now: its band, its name in the title.
        QVERIFY(part<ColourBand>(*form, "ColourBand")->isVisible());
        QVERIFY(form->windowTitle().startsWith(QStringLiteral("Prod (")));
        QVERIFY(part<QAction>(*form, "RecentConnection1")->text().endsWith(QStringLiteral("Prod")));
    }
    QVERIFY(QFile::remove(h.settingsBesideProgram()));

    auto form = startForm(h);
    QCOMPARE(form->connection()->connectionString(), QString());
    pickFromConnectionsMenu(*form, "RecentConnection1");
    QTRY_VERIFY(connectedTo(*form, QStringLiteral("Shop")));
    QVERIFY(ui.callsOf(ScriptedInteraction::Kind::GetPassword).isEmpty());
    QCOMPARE(ui.messages(), QStringList());

    auto *tree = part<TXTreeView>(*form, "TreeView1");
    QCOMPARE(tree->topLevelItem(0)->text(0), MainFormHarness::testServerName());
    const QString inUse = QStringLiteral("Prod (%1 / Shop)").arg(MainFormHarness::testServerName());
    QCOMPARE(part<QLabel>(*form, "ConnectionLbl")->text(), inUse);
    QCOMPARE(form->windowTitle(), inUse + QStringLiteral(" - Tarnwell"));
    auto *band = part<ColourBand>(*form, "ColourBand");
    QVERIFY(band->isVisible());
    QCOMPARE(band->palette().color(QPalette::Window), ColourBand::colourFor(profiles::BandColour::Red));
    // The server node carries the colour too: its pictogram with a red dot in the corner.
    const QImage marked = tree->topLevelItem(0)->icon(0).pixmap(16, 16).toImage();
    QCOMPARE(marked.pixelColor(11, 11), ColourBand::colourFor(profiles::BandColour::Red));
    QVERIFY(marked.pixelColor(4, 4).alpha() > 0); // and the pictogram under it

    // A plain server from the instance box is no saved connection: the band goes.
    form->connection()->InstanceNamesCbSelect(MainFormHarness::testServerName());
    QTRY_VERIFY(!band->isVisible());
    QVERIFY(tree->topLevelItem(0)->icon(0).isNull()); // the tree's own pictogram again

    const QStringList holding = filesHolding(h.appFolder(), testserver::password())
        + filesHolding(m_session.root(), testserver::password());
    QVERIFY2(holding.isEmpty(), qPrintable(holding.join(QLatin1Char(' '))));
}

// Manage Connections: a rename carries the keyring entry to the new name, a delete takes it away.
void tst_Profiles::manageRenamesAndDeletesWithTheKeyring()
{
    ScriptedInteraction ui;
    MainFormHarness h;
    profiles::ProfileStore store(h.configHome() + QStringLiteral("/tarnwell/connections.ini"));
    profiles::Profile p;
    p.name = QStringLiteral("Old name");
    p.server = MainFormHarness::testServerName();
    p.user = QStringLiteral("sa");
    QCOMPARE(store.save(p), QString());
    QCOMPARE(profiles::Keyring::writePassword(p.name, testserver::password()).status,
             profiles::KeyringAnswer::Status::Done);
    auto form = startForm(h);

    ui.texts.enqueue(QStringLiteral("New name")); // the rename's question
    bool done = false;
    whenModal<ManageProfilesDialog>([&](ManageProfilesDialog *dialog) {
        auto *list = part<QListWidget>(*dialog, "ProfileList");
        QCOMPARE(list->count(), 1);
        QCOMPARE(part<QLineEdit>(*dialog, "ServerEdit")->text(), MainFormHarness::testServerName());
        QTest::mouseClick(part<QPushButton>(*dialog, "TestBtn"), Qt::LeftButton);
        QCOMPARE(part<QLabel>(*dialog, "NoteLbl")->text(), QStringLiteral("Connection successful!"));

        QTest::mouseClick(part<QPushButton>(*dialog, "RenameBtn"), Qt::LeftButton);
        QCOMPARE(list->currentItem()->text(), QStringLiteral("New name"));
        QCOMPARE(m_session.lookUp(QStringLiteral("New name")), testserver::password());
        QVERIFY(m_session.lookUp(QStringLiteral("Old name")).isNull());

        QTest::mouseClick(part<QPushButton>(*dialog, "DeleteBtn"), Qt::LeftButton); // answered Yes
        QCOMPARE(list->count(), 0);
        QVERIFY(m_session.lookUp(QStringLiteral("New name")).isNull());
        QVERIFY(!part<QPushButton>(*dialog, "DeleteBtn")->isEnabled());
        QTest::mouseClick(part<QPushButton>(*dialog, "CloseBtn"), Qt::LeftButton);
        done = true;
    });
    pickFromConnectionsMenu(*form, "ManageConnections");
    QTRY_VERIFY(done);
    QCOMPARE(ui.messages(), QStringList{QStringLiteral("Delete the connection \"New name\" and its saved password?")});
    store.reload();
    QVERIFY(store.profiles().isEmpty());
    QCOMPARE(part<QComboBox>(*form, "InstanceNamesCb")->findData(QStringLiteral("New name")), -1);
}

// "Import SQLBackend.ini": the profile comes from the file; the password moves to the keyring
// and leaves the file only after the second Yes; the rest of the file stays byte for byte.
void tst_Profiles::importMovesThePasswordWhenAllowed()
{
    ScriptedInteraction ui;
    MainFormHarness h;
    h.writeSettings(h.settingsBesideProgram(), QString(), QStringLiteral("KeepSession=NO\r\n"));
    auto form = startForm(h);
    QTRY_VERIFY(connectedTo(*form, QStringLiteral("master")));
    ui.texts.enqueue(QStringLiteral("From the file"));
    ui.answers.enqueue(QMessageBox::Yes);
    ui.answers.enqueue(QMessageBox::Yes);
    pickFromConnectionsMenu(*form, "ImportSettingsFile");
    QTRY_COMPARE(m_session.lookUp(QStringLiteral("From the file")), testserver::password());
    QCOMPARE(ui.messages().size(), 2);

    QFile file(h.settingsBesideProgram());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()),
             QStringLiteral("[SQLBackend]\r\nSQLServerName=%1\r\nSQLDatabaseName=Shop\r\nUseWindowsAuthentication=NO\r\n"
                            "SQLUserID=sa\r\nKeepSession=NO\r\n")
                 .arg(MainFormHarness::testServerName()));
    const auto imported = profiles::ProfileStore(h.configHome() + QStringLiteral("/tarnwell/connections.ini"))
                              .find(QStringLiteral("From the file"));
    QVERIFY(imported.has_value());
    QCOMPARE(imported->server, MainFormHarness::testServerName());
    QCOMPARE(imported->user, QStringLiteral("sa"));
    // The window took the change for its own: the connection in effect stays.
    QTest::qWait(100);
    QVERIFY(connectedTo(*form, QStringLiteral("master")));
    profiles::Keyring::deletePassword(QStringLiteral("From the file"));
}

QTEST_MAIN(tst_Profiles)
#include "tst_profiles.moc"
