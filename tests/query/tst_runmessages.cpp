// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainForm.h"
#include "common/MainFormHarness.h"
#include "common/ScriptedInteraction.h"
#include "common/WindowParts.h"
#include "query/ErrForm.h"
#include "query/SQLEditForm.h"
#include "query/SQLOptions.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

// A live run in the real main window keeps what the server said besides errors: the "SQL Errors"
// window lists it under "Messages", below the error blocks.
class tst_RunMessages : public QObject
{
    Q_OBJECT
private slots:
    void messagesBelowTheErrors_data();
    void messagesBelowTheErrors();
};

void tst_RunMessages::messagesBelowTheErrors_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("window"); // the window's text after the run
    QTest::newRow("errors, then messages")
        << "PRINT 'starting'\nGO\nSELECT 1 AS one\nSELECT 1/0 AS x\nRAISERROR('second failure', 16, 1)\nGO\n"
           "RAISERROR('almost done', 10, 1)\nGO\n"
        << "SQL EXECUTE ERROR\nSELECT 1 AS one\nSELECT 1/0 AS x\nRAISERROR('second failure', 16, 1)\n\n"
           "Divide by zero error encountered.\nsecond failure\n\nMessages\nstarting\nalmost done";
    QTest::newRow("messages alone") << "PRINT 'only a message'"
                                    << "Messages\nonly a message";
}

void tst_RunMessages::messagesBelowTheErrors()
{
    QFETCH(QString, script);
    ScriptedInteraction ui;
    MainFormHarness h;
    h.writeSettings(h.settingsBesideProgram());
    TMainForm &form = h.start();

    // "Set SQL Options": Request Live.
    QTimer::singleShot(0, this, [] {
        auto *dialog = qobject_cast<TSQLOptions *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        QTest::keyClick(dialog->findChild<QCheckBox *>("LiveChk"), Qt::Key_Space);
        QTest::keyClick(dialog->findChild<QPushButton *>("OKBtn"), Qt::Key_Space);
    });
    auto *options = form.findChild<QToolButton *>("SQLOptionsBtn");
    QVERIFY(options);
    QTest::mouseClick(options, Qt::LeftButton);
    QVERIFY(form.runSettings().FAlive);

    part<QPlainTextEdit>(form, "SQLEntry")->setPlainText(script);
    auto *run = form.findChild<QToolButton *>("ExecuteSQLBtn");
    QVERIFY(run);
    QTest::mouseClick(run, Qt::LeftButton);
    QCOMPARE(ui.messages(), QStringList()); // no error box: the window holds it all

    auto *errors = form.findChild<TErrForm *>("ErrForm");
    QVERIFY(errors);
    QVERIFY(errors->isVisible());
    auto *memo = errors->findChild<QPlainTextEdit *>("Memo1");
    QVERIFY(memo);
    QTEST(memo->toPlainText(), "window");

    // The next run starts afresh.
    part<QPlainTextEdit>(form, "SQLEntry")->setPlainText("SELECT 1 AS one");
    QTest::mouseClick(run, Qt::LeftButton);
    QCOMPARE(memo->toPlainText(), QString());
}

QTEST_MAIN(tst_RunMessages)
#include "tst_runmessages.moc"
