// SPDX-License-Identifier: GPL-3.0-or-later
#include "query/SQLOptions.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

// Registers RunSettings with the meta-type system so the data rows in setAndGetRoundTrip_data can
// carry whole settings through addColumn and QFETCH.
Q_DECLARE_METATYPE(RunSettings)

class tst_SQLOptions : public QObject
{
    Q_OBJECT
private slots:
    void layoutAndStart();
    void statementPair();
    void setAndGetRoundTrip_data();
    void setAndGetRoundTrip();
    void executeChangesOnlyOnOk_data();
    void executeChangesOnlyOnOk();
};

// Looks a check box up by object name anywhere below the dialog. qFatal stops the whole run on a
// missing name, so no caller ever goes on with a null pointer.
static QCheckBox *box(QWidget &w, const char *name)
{
    auto *b = w.findChild<QCheckBox *>(QLatin1String(name));
    if (!b)
        qFatal("no check box %s", name);
    return b;
}

// Clicks the box itself: the captions sit on the left, the box at the right end.
static void clickBox(QCheckBox *b)
{
    // The point 8 pixels in from the right edge, at mid-height, lands on the indicator, because
    // the right-to-left layout puts the box at the right end.
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(b->width() - 8, b->height() / 2));
}

void tst_SQLOptions::layoutAndStart()
{
    // Each test builds its own dialog, so no state from an earlier test carries over.
    TSQLOptions dialog;
    QCOMPARE(dialog.windowTitle(), QString("Set SQL Options"));
    QCOMPARE(dialog.size(), QSize(275, 253));
    QCOMPARE(dialog.findChild<QGroupBox *>("GroupBox1")->title(), QString("SQL"));
    const QList<QPair<const char *, QString>> captions{
            {"ComplexChk", "Complex Statements"}, {"SimpleChk", "Simple Statements"},
            {"UseQuotedIdentifiersChk", "Use Quoted Identifiers"}, {"DBChk", "Full Database Name"},
            {"DistinctChk", "Distinct Statement"}, {"LiveChk", "Request Live"},
            {"ResultChk", "Command has Result"}};
    // Every box is checked for its caption, its right-to-left layout and its first-opening state.
    for (const auto &[name, caption] : captions) {
        QCheckBox *b = box(dialog, name);
        QCOMPARE(b->text(), caption);
        QCOMPARE(b->layoutDirection(), Qt::RightToLeft); // caption left of the box
        // First opening: only "Simple Statements" is ticked.
        QCOMPARE(b->isChecked(), QByteArray(name) == "SimpleChk");
    }
    QVERIFY(box(dialog, "ComplexChk")->font().bold());
    QCOMPARE(dialog.findChild<QPushButton *>("OKBtn")->text(), QString("OK"));
    QCOMPARE(dialog.findChild<QPushButton *>("CancelBtn")->text(), QString("Cancel"));

    // Tab order: the group's boxes, DBChk ... OKBtn, then the quoted-identifiers box.
    const QStringList order{"ComplexChk", "SimpleChk", "DBChk", "DistinctChk", "LiveChk",
                            "ResultChk", "CancelBtn", "OKBtn", "UseQuotedIdentifiersChk"};
    // The walk starts at ComplexChk, which is order[0], so the loop compares from index 1 onward.
    QWidget *w = box(dialog, "ComplexChk");
    for (int i = 1; i < order.size(); ++i) {
        w = w->nextInFocusChain();
        // Skips widgets in the focus chain that Tab does not stop on, such as the group box, so
        // only tab stops are compared with the list.
        while (!(w->focusPolicy() & Qt::TabFocus))
            w = w->nextInFocusChain();
        QCOMPARE(w->objectName(), order.at(i));
    }
}

void tst_SQLOptions::statementPair()
{
    TSQLOptions dialog;
    // Shown and exposed before any click, so the mouse clicks hit real geometry.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCheckBox *complex = box(dialog, "ComplexChk");
    QCheckBox *simple = box(dialog, "SimpleChk");

    // Ticking Complex unticks Simple; the two boxes always hold opposite states.
    clickBox(complex);
    QVERIFY(complex->isChecked());
    QVERIFY(!simple->isChecked());
    clickBox(complex); // unticking one ticks the other
    QVERIFY(!complex->isChecked());
    QVERIFY(simple->isChecked());
    clickBox(simple);
    QVERIFY(complex->isChecked());
    QVERIFY(!simple->isChecked());
    // The keyboard path (Space on the focused box) must keep the pair opposite just as the mouse
    // does.
    QTest::keyClick(simple, Qt::Key_Space);
    QVERIFY(!complex->isChecked());
    QVERIFY(simple->isChecked());
}

void tst_SQLOptions::setAndGetRoundTrip_data()
{
    QTest::addColumn<RunSettings>("settings");
    // RunSettings{} leaves every switch false, so Simple shows ticked, as on first opening.
    QTest::newRow("all off") << RunSettings{};
    QTest::newRow("all on") << RunSettings{true, true, true, true, true, true};
    QTest::newRow("complex only") << RunSettings{true, false, false, false, false, false};
    QTest::newRow("live and result") << RunSettings{false, false, false, true, true, false};
    QTest::newRow("quoted and distinct") << RunSettings{false, false, true, false, false, true};
    QTest::newRow("full name only") << RunSettings{false, true, false, false, false, false};
}

void tst_SQLOptions::setAndGetRoundTrip()
{
    QFETCH(RunSettings, settings);
    TSQLOptions dialog;
    dialog.setSettings(settings);
    // No field belongs to Simple: it shows the inverse of FComplex, so the "all on" row leaves
    // Simple unticked.
    QCOMPARE(box(dialog, "SimpleChk")->isChecked(), !settings.FComplex);
    QCOMPARE(box(dialog, "LiveChk")->isChecked(), settings.FAlive);
    QCOMPARE(box(dialog, "ResultChk")->isChecked(), settings.FResult);
    QCOMPARE(box(dialog, "DBChk")->isChecked(), settings.FFullName);
    QCOMPARE(box(dialog, "DistinctChk")->isChecked(), settings.FDistinct);
    QCOMPARE(box(dialog, "UseQuotedIdentifiersChk")->isChecked(), settings.FQtd);
    // The dialog must hand back exactly what it was given, compared with RunSettings' operator==.
    QVERIFY(dialog.settings() == settings);
}

void tst_SQLOptions::executeChangesOnlyOnOk_data()
{
    QTest::addColumn<QString>("closeBy");
    QTest::addColumn<bool>("changed");
    // closeBy is either a button's object name, passed to findChild, or one of the words "close"
    // and "escape".
    QTest::newRow("OK") << "OKBtn" << true;
    QTest::newRow("Cancel") << "CancelBtn" << false;
    QTest::newRow("title bar close") << "close" << false;
    QTest::newRow("Escape") << "escape" << false;
}

void tst_SQLOptions::executeChangesOnlyOnOk()
{
    QFETCH(QString, closeBy);
    QFETCH(bool, changed);

    // The aggregate is positional: the second and fifth values are the ones the dialog shows as
    // DBChk and ResultChk.
    const RunSettings before{false, true, false, false, true, false};
    RunSettings settings = before;
    bool seen = false;
    // SQLOptExecute blocks in the dialog's modal loop. A zero-delay timer runs this lambda once
    // that loop is spinning, and the lambda plays the user.
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<TSQLOptions *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        seen = true;
        // The dialog opens with the current switches.
        QVERIFY(box(*dialog, "DBChk")->isChecked());
        QVERIFY(box(*dialog, "ResultChk")->isChecked());
        // Live goes from unticked to ticked. Clicking Complex then ticks it and unticks Simple,
        // which gives the two changes expected below.
        clickBox(box(*dialog, "LiveChk"));
        clickBox(box(*dialog, "ComplexChk"));
        if (closeBy == "close")
            dialog->close();
        else if (closeBy == "escape")
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            QTest::mouseClick(dialog->findChild<QPushButton *>(closeBy), Qt::LeftButton);
    });
    // This passes no parent, so the dialog is found through QApplication::activeModalWidget rather
    // than by its owner.
    const bool ok = TSQLOptions::SQLOptExecute(settings, nullptr);
    QVERIFY(seen);
    // The return value is true only when the dialog was closed with OK.
    QCOMPARE(ok, changed);
    // Only OK writes the changed switches back into settings. Cancel, the title-bar close and
    // Escape must leave the caller's value exactly as it was.
    RunSettings expected = before;
    if (changed) {
        expected.FAlive = true;
        expected.FComplex = true;
    }
    QVERIFY(settings == expected);
}

QTEST_MAIN(tst_SQLOptions)
#include "tst_sqloptions.moc"
