// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ScriptedInteraction.h"
#include "query/ErrForm.h"
#include "query/FormRunReporter.h"
#include "runner/QueryRunner.h"

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

// Tests the error window and the reporter that feeds it: the fixed layout, a modeless window that
// keeps its text after closing, and how FormRunReporter sends indicators, record counts, beeps,
// refusals and error blocks to plain widgets.
class tst_ErrForm : public QObject
{
    Q_OBJECT
private slots:
    void layout();
    void modelessShowAndCloseKeepText();
    void reporterDrivesWidgets();
};

void tst_ErrForm::layout()
{
    TErrForm form;
    QCOMPARE(form.windowTitle(), QString("SQL Errors"));
    // Size, title and child object names are all fixed values, so renaming a child breaks
    // findChild here.
    QCOMPARE(form.size(), QSize(514, 242));
    QVERIFY(!form.isModal());
    QVERIFY(form.findChild<QPlainTextEdit *>("Memo1"));
    auto *close = form.findChild<QPushButton *>("BitBtn1");
    QVERIFY(close);
    QCOMPARE(close->text(), QString("&Close"));
}

void tst_ErrForm::modelessShowAndCloseKeepText()
{
    QWidget owner;
    owner.resize(800, 600);
    owner.show();
    TErrForm form(&owner);
    // With Qt::Dialog the form is its own window that the owner widget still owns.
    form.setWindowFlags(Qt::Dialog); // a child window, as the main window creates it

    // errorBlock writes a header line, then the statement's lines, then a blank line, then the
    // message; the expected text below shows the exact layout.
    form.appendLines(query::QueryRunner::errorBlock({"UPDATE x", "SET a = 1"}, "Invalid object name 'x'."));
    form.showErrors();
    QVERIFY(form.isVisible());
    // showErrors must not open the form modally, so no modal widget may be active afterwards.
    QVERIFY(!QApplication::activeModalWidget()); // the user goes on working
    form.appendLines(query::QueryRunner::errorBlock({"SELECT"}, "Incorrect syntax."));
    QCOMPARE(form.text(), QString("SQL EXECUTE ERROR\nUPDATE x\nSET a = 1\n\nInvalid object name 'x'.\n\n"
                                  "SQL EXECUTE ERROR\nSELECT\n\nIncorrect syntax.\n"));

    QTest::mouseClick(form.findChild<QPushButton *>("BitBtn1"), Qt::LeftButton);
    QVERIFY(!form.isVisible());
    form.showErrors();
    // Closing only hides the form, so showing it again brings back the same text until clearErrors
    // empties it.
    QVERIFY(form.text().startsWith("SQL EXECUTE ERROR\nUPDATE x")); // survives closing
    form.clearErrors();
    QCOMPARE(form.text(), QString());
}

void tst_ErrForm::reporterDrivesWidgets()
{
    ScriptedInteraction seam;
    TErrForm form;
    QLabel records;
    QAction alarm1, alarm2;        // indicators as tool bar actions
    QWidget alarm1w, alarm2w;      // or as the tool buttons themselves
    // One reporter type accepts either QAction or QWidget indicators; the two instances cover both
    // kinds.
    query::FormRunReporter actions(&form, &records, &alarm1, &alarm2);
    query::FormRunReporter widgets(&form, &records, &alarm1w, &alarm2w);
    alarm1w.show();
    alarm2w.show();

    // Alarm shows only the first indicator, Fine shows only the second, and None hides both.
    actions.setIndicator(query::Indicator::Alarm);
    QVERIFY(alarm1.isVisible());
    QVERIFY(!alarm2.isVisible());
    actions.setIndicator(query::Indicator::Fine);
    QVERIFY(!alarm1.isVisible());
    QVERIFY(alarm2.isVisible());
    widgets.setIndicator(query::Indicator::None);
    QVERIFY(!alarm1w.isVisible());
    QVERIFY(!alarm2w.isVisible());

    actions.setRecordsText(query::QueryRunner::recordsText(12));
    // recordsText(12) pads the count with spaces and parentheses, giving "  ( 12 Records )  ".
    QCOMPARE(records.text(), QString("  ( 12 Records )  "));

    actions.beep();
    // The beep and the refusal go through ScriptedInteraction, which records them and shows
    // nothing, so they can be counted here.
    actions.refuse(query::QueryRunner::RefusalText);
    QCOMPARE(seam.beeps(), 1);
    const auto boxes = seam.callsOf(ScriptedInteraction::Kind::MessageDlg);
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.at(0).text, QString("You may only produce a SELECT Query"));
    QCOMPARE(boxes.at(0).type, ui::MsgType::Error);
    QCOMPARE(boxes.at(0).buttons, QMessageBox::StandardButtons(QMessageBox::Ok));

    QVERIFY(!form.isVisible());
    actions.addErrorBlock({"SQL EXECUTE ERROR", "x"});
    // Adding an error block shows the hidden form; the block's lines are joined with line breaks
    // and get no trailing one.
    QVERIFY(form.isVisible());
    QCOMPARE(form.text(), QString("SQL EXECUTE ERROR\nx"));
}

QTEST_MAIN(tst_ErrForm)
#include "tst_errform.moc"
