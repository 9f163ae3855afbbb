// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainForm.h"
#include "common/MainFormHarness.h"
#include "common/ScriptedInteraction.h"
#include "common/WindowParts.h"
#include "editor/SqlEditor.h"

#include <QPlainTextEdit>
#include <QtTest>

// The keyboard focus at start-up is where a user types first, never a button: a Space typed
// before the first click (say, into a box that closed a moment earlier) must not press Exit.
class tst_StartFocus : public QObject
{
    Q_OBJECT
private slots:
    void firstFocus_data();
    void firstFocus();
};

void tst_StartFocus::firstFocus_data()
{
    QTest::addColumn<bool>("settings");
    QTest::addColumn<QString>("focus");
    QTest::newRow("a server to work on: the SQL entry") << true << "SQLEntry";
    QTest::newRow("no settings file: the instance box") << false << "InstanceNamesCb";
}

void tst_StartFocus::firstFocus()
{
    QFETCH(bool, settings);
    QFETCH(QString, focus);
    ScriptedInteraction ui;
    MainFormHarness h;
    if (settings)
        h.writeSettings(h.settingsBesideProgram());
    TMainForm &form = h.start();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QWidget *focused = form.focusWidget();
    QVERIFY(focused);
    QCOMPARE(focused->objectName(), focus);

    QTest::keyClick(focused, Qt::Key_Space);
    QVERIFY(form.isVisible()); // nothing ended
    if (settings)
        QCOMPARE(part<editor::SqlEditor>(form, "SQLEntry")->toPlainText(), QString(" "));
}

QTEST_MAIN(tst_StartFocus)
#include "tst_startfocus.moc"
