// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainForm.h"
#include "common/MainFormHarness.h"
#include "common/ScriptedInteraction.h"
#include "common/WindowParts.h"
#include "editor/SqlEditor.h"
#include "query/ErrForm.h"
#include "query/SQLEditForm.h"
#include "query/SQLOptions.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

// A live run in the real main window: the "SQL Errors" window holds the error blocks only; what
// the server said besides errors stands in the Messages tab, in order, and a script that only
// printed opens no error window.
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
    QTest::addColumn<QString>("window"); // the error window's text after the run; "" hidden
    QTest::addColumn<QString>("messages"); // the Messages tab's, up to the completion time
    QTest::newRow("errors, then messages")
        << "PRINT 'starting'\nGO\nSELECT 1 AS one\nSELECT 1/0 AS x\nRAISERROR('second failure', 16, 1)\nGO\n"
           "RAISERROR('almost done', 10, 1)\nGO\n"
        << "SQL EXECUTE ERROR\nSELECT 1 AS one\nSELECT 1/0 AS x\nRAISERROR('second failure', 16, 1)\n\n"
           "Divide by zero error encountered.\nsecond failure\n"
        << "starting\n(1 row affected)\nMsg 8134, Level 16, Line 4\nDivide by zero error encountered.\n"
           "Msg 50000, Level 16, Line 5\nsecond failure\nalmost done\n";
    QTest::newRow("messages alone") << "PRINT 'only a message'" << "" << "only a message\n";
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

    part<editor::SqlEditor>(form, "SQLEntry")->setText(script);
    auto *run = form.findChild<QToolButton *>("ExecuteSQLBtn");
    QVERIFY(run);
    QTest::mouseClick(run, Qt::LeftButton);
    QCOMPARE(ui.messages(), QStringList()); // no error box: the window holds it all

    QFETCH(QString, window);
    auto *errors = form.findChild<TErrForm *>("ErrForm");
    QCOMPARE(errors && errors->isVisible(), !window.isEmpty());
    auto *memo = errors ? errors->findChild<QPlainTextEdit *>("Memo1") : nullptr;
    if (!window.isEmpty())
        QCOMPARE(memo->toPlainText(), window);
    const QString said = part<QPlainTextEdit>(form, "MessagesText")->toPlainText();
    QTEST(said.left(said.indexOf(QLatin1String("\n\nCompletion time: ")) + 1), "messages");

    // The next run starts afresh.
    part<editor::SqlEditor>(form, "SQLEntry")->setText("SELECT 1 AS one");
    QTest::mouseClick(run, Qt::LeftButton);
    if (memo)
        QCOMPARE(memo->toPlainText(), QString());
    QVERIFY(part<QPlainTextEdit>(form, "MessagesText")->toPlainText().startsWith("(1 row affected)\n\nCompletion time: "));
}

QTEST_MAIN(tst_RunMessages)
#include "tst_runmessages.moc"
