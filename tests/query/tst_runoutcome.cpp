// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainForm.h"
#include "common/MainFormHarness.h"
#include "common/ScriptedInteraction.h"
#include "common/WindowParts.h"
#include "common/WindowRun.h"
#include "query/ErrForm.h"
#include "query/FormRunReporter.h"
#include "query/QueryCommands.h"
#include "query/SQLOptions.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

// What the window tells about a run: the alarm or the all-clear after it, the mode it runs in
// on the status bar (a click there switches it), and the hint when read-only mode refuses a text.
class tst_RunOutcome : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void indicatorTellsTheOutcome_data();
    void indicatorTellsTheOutcome();
    void modeLabelSwitchesAndFollowsTheDialog();

private:
    void run(const QString &text) { runEntry(*form, text); }
    QString shownIndicator() const;

    std::unique_ptr<ScriptedInteraction> ui;
    std::unique_ptr<MainFormHarness> harness;
    TMainForm *form = nullptr;
};

void tst_RunOutcome::initTestCase()
{
    ui = std::make_unique<ScriptedInteraction>();
    harness = std::make_unique<MainFormHarness>();
    harness->writeSettings(harness->settingsBesideProgram());
    form = &harness->start();
    activateForShortcuts(*form);
}

void tst_RunOutcome::cleanupTestCase()
{
    harness.reset();
    ui.reset();
}



QString tst_RunOutcome::shownIndicator() const
{
    const bool alarm = !part<QToolButton>(*form, "Alarm1")->isHidden();
    const bool fine = !part<QToolButton>(*form, "Alarm2")->isHidden();
    return alarm && fine ? "both" : alarm ? "alarm" : fine ? "fine" : "none";
}

void tst_RunOutcome::indicatorTellsTheOutcome_data()
{
    QTest::addColumn<bool>("live");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("boxes");      // error boxes the run showed
    QTest::addColumn<bool>("errorWindow"); // batch errors (messages stand in the Messages tab)
    QTest::addColumn<QString>("indicator");

    // The statement that fails is the script's last: it runs as a single execute, whose error
    // is a box. The server's "The statement has been terminated." after it is a message, for the
    // Messages tab only.
    QTest::newRow("live, last statement fails")
            << true << "CREATE TABLE #o (d tinyint)\nINSERT INTO #o VALUES (1)\nUPDATE #o SET d = 300"
            << 1 << false << "alarm";
    QTest::newRow("live, middle batch fails")
            << true << "DECLARE @a int\nGO\nUPDATE dbo.NoSuchTable SET x = 1\nGO\nDECLARE @b int\nGO\n"
            << 0 << true << "alarm";
    QTest::newRow("live, last batch fails")
            << true << "DECLARE @a int\nGO\nUPDATE dbo.NoSuchTable SET x = 1\nGO\n" << 0 << true << "alarm";
    QTest::newRow("live, execute succeeds")
            << true << "CREATE TABLE #o (d tinyint)\nINSERT INTO #o VALUES (1)\nUPDATE #o SET d = 200"
            << 0 << false << "fine";
    QTest::newRow("live, batches succeed") << true << "DECLARE @a int\nGO\nDECLARE @b int\nGO\n" << 0
                                           << false << "fine";
    QTest::newRow("read-only, SELECT fails") << false << "SELECT * FROM dbo.NoSuchTable" << 1 << false
                                             << "alarm";
    QTest::newRow("read-only, SELECT succeeds") << false << "SELECT 1 AS one" << 0 << false << "none";
}

void tst_RunOutcome::indicatorTellsTheOutcome()
{
    QFETCH(bool, live);
    QFETCH(QString, text);
    QFETCH(int, boxes);
    QFETCH(bool, errorWindow);
    QFETCH(QString, indicator);
    // Every case starts from the other outcome, so that a stale indicator would show.
    setLive(*form, true);
    const bool failBefore = indicator != "alarm";
    run(failBefore ? "SELECT * FROM dbo.NoSuchTable" : "DECLARE @c int");
    QCOMPARE(shownIndicator(), failBefore ? QString("alarm") : QString("fine"));
    setLive(*form, live);
    auto *errors = part<TErrForm>(*form, "ErrForm");
    errors->close();
    const int before = ui->messages().size();

    run(text);
    QCOMPARE(ui->messages().size() - before, boxes);
    QCOMPARE(errors->isVisible(), errorWindow);
    QCOMPARE(shownIndicator(), indicator);
}

void tst_RunOutcome::modeLabelSwitchesAndFollowsTheDialog()
{
    auto *mode = part<QLabel>(*form, "ModeLbl");
    auto *note = part<QLabel>(*form, "StatusNote");
    setLive(*form, false);
    QCOMPARE(mode->text(), QString("Read-only"));
    QVERIFY(!mode->accessibleName().isEmpty());

    // Refused in read-only mode: the box, and the status line names the way out.
    const int before = ui->messages().size();
    run("DECLARE @n int");
    QCOMPARE(ui->messages().mid(before), QStringList{"You may only produce a SELECT Query"});
    QCOMPARE(note->text(), query::FormRunReporter::ReadOnlyHintText);
    QVERIFY(note->text().contains("\"Read-only\""));

    // A click switches to live; the same text then runs.
    QTest::mouseClick(mode, Qt::LeftButton);
    QCOMPARE(mode->text(), QString("Live"));
    QVERIFY(form->runSettings().FAlive);
    run("DECLARE @n int");
    QCOMPARE(ui->messages().size(), before + 1);
    QCOMPARE(note->text(), QString());
    QCOMPARE(shownIndicator(), QString("fine"));

    // The dialog's "Request Live": the label follows its OK, not its Cancel.
    const auto answerDialog = [this](bool live, const char *button) {
        QTimer::singleShot(0, this, [live, button] {
            auto *dialog = qobject_cast<TSQLOptions *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            auto *liveBox = dialog->findChild<QCheckBox *>("LiveChk");
            const bool shown = liveBox->isChecked(); // the mode the dialog opened with
            liveBox->setChecked(live);
            QTest::mouseClick(dialog->findChild<QPushButton *>(button), Qt::LeftButton);
            QCOMPARE(shown, !live);
        });
        QTest::mouseClick(part<QToolButton>(*form, "SQLOptionsBtn"), Qt::LeftButton);
    };
    answerDialog(false, "CancelBtn");
    QCOMPARE(mode->text(), QString("Live"));
    answerDialog(false, "OKBtn");
    QCOMPARE(mode->text(), QString("Read-only"));
    QVERIFY(!form->runSettings().FAlive);
    answerDialog(true, "OKBtn");
    QCOMPARE(mode->text(), QString("Live"));
    // Another click goes back; what the dialog shows next time is the label's mode.
    QTest::mouseClick(mode, Qt::LeftButton);
    QCOMPARE(mode->text(), QString("Read-only"));
    answerDialog(true, "CancelBtn");
    QVERIFY(!form->runSettings().FAlive);
}

QTEST_MAIN(tst_RunOutcome)
#include "tst_runoutcome.moc"
