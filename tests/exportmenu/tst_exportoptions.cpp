// SPDX-License-Identifier: GPL-3.0-or-later
#include "exportmenu/TExportOptions.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using exporting::ExportSettings;
using exporting::TExportOptions;

// The options dialog shows only the options of the chosen format's family; driven by clicks.
class TestExportOptions : public QObject
{
    Q_OBJECT
private slots:
    void states_data();
    void states();
    void cancelKeepsTheBoxesSettings();
    void buttonsKeepToTheCorners();

private:
    // Clicks six pixels in from the left edge at half height, where a check box's or radio
    // button's indicator sits, rather than at the widget's centre, which QTest uses by default.
    static void click(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(6, w->height() / 2)); }
};

namespace {

// The widgets whose visibility and ticks states() compares. Memo1 is not a QCheckBox, so
// qobject_cast gives null for it and it can only ever count as shown, never as ticked.
const QStringList Options{"IncColHdrs", "ReplaceUniCharsCb", "IncDeleteFromStatement",
                          "UseQuotedFieldIdentifiersCkb", "CreateUpdateScript", "Memo1"};

} // namespace

void TestExportOptions::states_data()
{
    QTest::addColumn<QStringList>("clicks");  // a number: that format's radio item; else a box
    QTest::addColumn<QStringList>("visible");
    QTest::addColumn<QStringList>("ticked");
    // Expected value of settings.UseQuotedFieldIdentifiers after the clicks. The dialog writes
    // into the ExportSettings it was given, so this checks the shared object, not the dialog.
    QTest::addColumn<bool>("quotedSetting");
    const QStringList scriptOptions{"ReplaceUniCharsCb", "IncDeleteFromStatement", "UseQuotedFieldIdentifiersCkb",
                                    "CreateUpdateScript"};
    // With no clicks only the header box is shown. UseQuotedFieldIdentifiersCkb is still expected
    // ticked, because states() collects ticks from hidden boxes too.
    QTest::newRow("as opened: Line Delimited with headers")
        << QStringList{} << QStringList{"IncColHdrs"} << QStringList{"IncColHdrs", "UseQuotedFieldIdentifiersCkb"} << true;
    QTest::newRow("MS SQL Script: script options, headers cleared")
        << QStringList{"5"} << scriptOptions << QStringList{"UseQuotedFieldIdentifiersCkb"} << true;
    QTest::newRow("update script shows the note")
        << QStringList{"6", "CreateUpdateScript"} << scriptOptions + QStringList{"Memo1"}
        << QStringList{"UseQuotedFieldIdentifiersCkb", "CreateUpdateScript"} << true;
    // Clicking CreateUpdateScript twice ticks it and then clears it, so Memo1 is hidden again and
    // only the four script options stay visible.
    QTest::newRow("clearing it hides the note")
        << QStringList{"7", "CreateUpdateScript", "CreateUpdateScript"} << scriptOptions
        << QStringList{"UseQuotedFieldIdentifiersCkb"} << true;
    // Trace: format 5 shows the script family, DELETE, UPDATE and ReplaceUniChars get ticked, then
    // format 3 shows headers only. DELETE and UPDATE are cleared, but ReplaceUniChars keeps its
    // tick while hidden, and the header box comes back ticked.
    QTest::newRow("back to Tab Delimited: headers ticked, DELETE and UPDATE cleared")
        << QStringList{"5", "IncDeleteFromStatement", "CreateUpdateScript", "ReplaceUniCharsCb", "3"}
        << QStringList{"IncColHdrs"}
        << QStringList{"IncColHdrs", "ReplaceUniCharsCb", "UseQuotedFieldIdentifiersCkb"} << true;
    // Moving from script format 5 to script format 7 clears nothing. Memo1 stays visible because
    // the update tick survives the switch.
    QTest::newRow("script to script keeps the ticks")
        << QStringList{"5", "IncDeleteFromStatement", "CreateUpdateScript", "7"} << scriptOptions + QStringList{"Memo1"}
        << QStringList{"IncDeleteFromStatement", "UseQuotedFieldIdentifiersCkb", "CreateUpdateScript"} << true;
    // Unticking the quoted box sets the setting to false before any OK. Passing through format 0
    // and back to script format 6 does not tick it again.
    QTest::newRow("quoted identifiers cleared follow at once")
        << QStringList{"5", "UseQuotedFieldIdentifiersCkb", "0", "6"} << scriptOptions << QStringList{} << false;
    QTest::newRow("To Clipboard: headers only")
        << QStringList{"5", "8"} << QStringList{"IncColHdrs"} << QStringList{"IncColHdrs", "UseQuotedFieldIdentifiersCkb"}
        << true;
    // Format 2 belongs to the headers-only family, and its header box can be unticked like any
    // other.
    QTest::newRow("headers may be cleared")
        << QStringList{"2", "IncColHdrs"} << QStringList{"IncColHdrs"} << QStringList{"UseQuotedFieldIdentifiersCkb"}
        << true;
}

void TestExportOptions::states()
{
    QFETCH(QStringList, clicks);
    QFETCH(QStringList, visible);
    QFETCH(QStringList, ticked);
    ExportSettings settings;
    TExportOptions dialog(settings);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    for (const QString &c : clicks) {
        bool isFormat = false;
        // A click that parses as an integer picks the radio item RadioGroup1Item<n>; anything else
        // is looked up as a widget's object name.
        const int code = c.toInt(&isFormat);
        QWidget *target = isFormat ? dialog.findChild<QRadioButton *>(QStringLiteral("RadioGroup1Item%1").arg(code))
                                   : dialog.findChild<QWidget *>(c);
        // Only widgets the user could see are clicked. A hidden target fails the row, and the
        // failure message names the click.
        QVERIFY2(target && target->isVisible(), qPrintable(c));
        click(target);
        if (isFormat)
            QCOMPARE(dialog.format(), code);
    }
    QStringList shown, checked;
    for (const QString &name : Options) {
        QWidget *w = dialog.findChild<QWidget *>(name);
        QVERIFY2(w, qPrintable(name));
        if (w->isVisible())
            shown.append(name);
        // Hidden boxes are counted here on purpose, so ticks kept through a family switch are
        // still checked.
        if (auto *box = qobject_cast<QCheckBox *>(w); box && box->isChecked())
            checked.append(name);
    }
    // Both sides are sorted so the rows can list names in any order.
    shown.sort();
    visible.sort();
    checked.sort();
    ticked.sort();
    QCOMPARE(shown, visible);
    QCOMPARE(checked, ticked);
    QTEST(settings.UseQuotedFieldIdentifiers, "quotedSetting");
    // The dialog's getters must agree with the boxes, so the expected ticks in each row also check
    // includeHeaders, includeDeleteFrom and createUpdateScript.
    QCOMPARE(dialog.includeHeaders(), ticked.contains("IncColHdrs"));
    QCOMPARE(dialog.includeDeleteFrom(), ticked.contains("IncDeleteFromStatement"));
    QCOMPARE(dialog.createUpdateScript(), ticked.contains("CreateUpdateScript"));
}

void TestExportOptions::cancelKeepsTheBoxesSettings()
{
    ExportSettings settings;
    TExportOptions dialog(settings);
    QCOMPARE(dialog.windowTitle(), "Export Options");
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    click(dialog.findChild<QRadioButton *>("RadioGroup1Item5"));
    click(dialog.findChild<QCheckBox *>("ReplaceUniCharsCb"));
    // A box writes its setting into the shared ExportSettings as soon as it is clicked.
    QVERIFY(settings.ReplaceUniChars);
    QTest::mouseClick(dialog.findChild<QPushButton *>("CancelBtn"), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    // Cancel does not roll back what the boxes already wrote.
    QVERIFY(settings.ReplaceUniChars);
    QVERIFY(settings.UseQuotedFieldIdentifiers);
    // The settings the caller copies after OK stay as they were.
    QCOMPARE(settings.ExptOption, 0);
    // IncHdrs stays false even though the header box opens ticked.
    QVERIFY(!settings.IncHdrs);
}

void TestExportOptions::buttonsKeepToTheCorners()
{
    ExportSettings settings;
    TExportOptions dialog(settings);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.resize(600, 500);
    // A resize of a shown window can arrive asynchronously through the window system, so the width
    // is polled until it settles.
    QTRY_COMPARE(dialog.width(), 600);
    auto *ok = dialog.findChild<QPushButton *>("OKBtn");
    auto *cancel = dialog.findChild<QPushButton *>("CancelBtn");
    // At 600×500 the OK button must sit 116 pixels (489 − 373) from the right edge and 39 (434 −
    // 395) from the bottom, so it keeps to the bottom-right corner.
    QCOMPARE(dialog.width() - ok->x(), 489 - 373);
    QCOMPARE(dialog.height() - ok->y(), 434 - 395);
    // Cancel keeps a fixed x of 38 and shares OK's y, so it keeps to the bottom-left corner.
    QCOMPARE(cancel->x(), 38);
    QCOMPARE(cancel->y(), ok->y());
    // Memo1 widens by the same amount as the dialog: 420 + 600 − 489 = 531.
    QCOMPARE(dialog.findChild<QPlainTextEdit *>("Memo1")->width(), 420 + 600 - 489);
}

QTEST_MAIN(TestExportOptions)
#include "tst_exportoptions.moc"
