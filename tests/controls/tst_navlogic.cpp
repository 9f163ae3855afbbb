// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/NavLogic.h"

#include <QtTest>

// These registrations let QTest data columns hold the three types.
Q_DECLARE_METATYPE(TButtonSet)
Q_DECLARE_METATYPE(NavLinkState)
Q_DECLARE_METATYPE(NavOptions)

namespace {

// The four moving buttons, used to test layouts with the editing buttons hidden.
TButtonSet moves()
{
    return navButtons({nbFirst, nbPrior, nbNext, nbLast});
}

// Joins the set's members by image word in button order, so a result compares as one
// space-separated string.
QString names(const TButtonSet &set)
{
    QStringList list;
    for (int i = 0; i < NavButtonCount; ++i) {
        if (set.test(i))
            list << navImageWord(TNavigateBtn(i));
    }
    return list.join(QLatin1Char(' '));
}

// Builds an open state at a named position. "empty" counts as both start and end, and "only" marks
// a single row that is both without being empty. Any other word, such as "middle", sets neither
// end.
NavLinkState at(const char *where, bool canModify, bool editing = false)
{
    NavLinkState s;
    s.active = true;
    s.canModify = canModify;
    s.editing = editing;
    const QByteArray w(where);
    s.atBeginning = w == "first" || w == "empty" || w == "only";
    s.atEnd = w == "last" || w == "empty" || w == "only";
    s.empty = w == "empty";
    return s;
}

} // namespace

class TestNavLogic : public QObject
{
    Q_OBJECT
private slots:
    void enabling_data()
    {
        QTest::addColumn<NavLinkState>("state");
        QTest::addColumn<NavOptions>("options");
        QTest::addColumn<QString>("enabled");

        // Default options; the rows below show that they allow every button.
        const NavOptions plain;
        // Read-only results: moving (as the position allows) and refreshing only.
        QTest::newRow("read-only first") << at("first", false) << plain << "NEXT LAST REFRESH";
        QTest::newRow("read-only middle") << at("middle", false) << plain
                                          << "FIRST PRIOR NEXT LAST REFRESH";
        QTest::newRow("read-only last") << at("last", false) << plain << "FIRST PRIOR REFRESH";
        QTest::newRow("read-only empty") << at("empty", false) << plain << "REFRESH";
        // A single row disables all four moves, since it is both first and last.
        QTest::newRow("read-only single row") << at("only", false) << plain << "REFRESH";
        // Live results.
        QTest::newRow("live first") << at("first", true) << plain
                                    << "NEXT LAST INSERT DELETE EDIT REFRESH";
        QTest::newRow("live middle") << at("middle", true) << plain
                                     << "FIRST PRIOR NEXT LAST INSERT DELETE EDIT REFRESH";
        QTest::newRow("live last") << at("last", true) << plain
                                   << "FIRST PRIOR INSERT DELETE EDIT REFRESH";
        // An empty live result keeps Edit on but not Delete; when inserting into it, only Insert,
        // Post, Cancel and Refresh are on.
        QTest::newRow("live empty") << at("empty", true) << plain << "INSERT EDIT REFRESH";
        QTest::newRow("live single row") << at("only", true) << plain
                                         << "INSERT DELETE EDIT REFRESH";
        QTest::newRow("live middle editing") << at("middle", true, true) << plain
                                             << "FIRST PRIOR NEXT LAST INSERT DELETE POST CANCEL "
                                                "REFRESH";
        QTest::newRow("live empty inserting") << at("empty", true, true) << plain
                                              << "INSERT POST CANCEL REFRESH";

        NavOptions noEdit;
        noEdit.enableEdit = false;
        QTest::newRow("editing switched off") << at("middle", true) << noEdit
                                              << "FIRST PRIOR NEXT LAST REFRESH";
        // With editing switched off, a pending edit still gets Post and Cancel so it can be
        // finished.
        QTest::newRow("editing switched off, pending edit")
            << at("middle", true, true) << noEdit << "FIRST PRIOR NEXT LAST POST CANCEL REFRESH";
        NavOptions editOnly;
        editOnly.editOnly = true;
        QTest::newRow("edit only") << at("middle", true) << editOnly
                                   << "FIRST PRIOR NEXT LAST EDIT REFRESH";
        NavOptions disabled;
        disabled.enabled = false;
        QTest::newRow("navigator disabled") << at("middle", true) << disabled << "";
        // A default NavLinkState is inactive, so, like a disabled navigator, it enables no button.
        QTest::newRow("closed data set") << NavLinkState() << plain << "";
    }
    void enabling()
    {
        QFETCH(NavLinkState, state);
        QFETCH(NavOptions, options);
        QFETCH(QString, enabled);
        // The same state serves as both the moving source and the editing source.
        QCOMPARE(names(navEnabledButtons(state, state, options)), enabled);
    }

    // Editing buttons follow the second source when editing is sent there; moves follow the main.
    void separateEditSource()
    {
        // Moves follow the read-only main source at its last row, while the editing buttons follow
        // the second source, which is live and editing.
        const TButtonSet on = navEnabledButtons(at("last", false), at("middle", true, true),
                                                NavOptions());
        QCOMPARE(names(on), QStringLiteral("FIRST PRIOR INSERT DELETE POST CANCEL REFRESH"));
        // An inactive editing source turns off every editing button, even though the main source
        // can modify.
        QCOMPARE(names(navEnabledButtons(at("middle", true), NavLinkState(), NavOptions())),
                 QStringLiteral("FIRST PRIOR NEXT LAST REFRESH"));
    }

    void fitButtons_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<TButtonSet>("visible");
        QTest::addColumn<bool>("aligned");
        QTest::addColumn<int>("fittedWidth");
        QTest::addColumn<int>("fittedHeight");
        QTest::addColumn<QList<int>>("widths"); // visible buttons, in order

        const QList<int> ten23(10, 23);
        QTest::newRow("230 px, ten buttons") << 230 << 22 << allNavButtons() << false << 230 << 22
                                             << ten23;
        QTest::newRow("new navigator 241x25") << 241 << 25 << allNavButtons() << false << 240
                                              << 25 << QList<int>(10, 24);
        // Aligned, the leftover is spread instead: one spare pixel goes to the sixth button, and
        // with 237 = 10 × 23 + 7, seven buttons get 24 and three get 23.
        QTest::newRow("aligned 241 spreads one pixel")
            << 241 << 25 << allNavButtons() << true << 241 << 25
            << QList<int>{24, 24, 24, 24, 24, 25, 24, 24, 24, 24};
        QTest::newRow("aligned 237 spreads seven")
            << 237 << 25 << allNavButtons() << true << 237 << 25
            << QList<int>{24, 23, 24, 24, 23, 24, 24, 24, 23, 24};
        // 50 x 5 is below ten buttons at the 20 x 18 minimum, so it grows to 200 x 18.
        QTest::newRow("too small grows to the minimum") << 50 << 5 << allNavButtons() << false
                                                        << 200 << 18 << QList<int>(10, 20);
        QTest::newRow("moves only shrink") << 230 << 22 << moves() << false << 228 << 22
                                           << QList<int>(4, 57);
        // With no visible button the width is divided by one, so 30 stays 30 and no widths are
        // listed.
        QTest::newRow("no visible button counts as one") << 30 << 22 << TButtonSet() << false
                                                         << 30 << 22 << QList<int>();
    }
    void fitButtons()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(TButtonSet, visible);
        QFETCH(bool, aligned);
        QFETCH(int, fittedWidth);
        QFETCH(int, fittedHeight);
        QFETCH(QList<int>, widths);

        // QSize(20, 18) is the smallest button size allowed.
        const NavLayout layout = FitButtons(width, height, visible, QSize(20, 18), aligned);
        QCOMPARE(layout.width, fittedWidth);
        QCOMPARE(layout.height, fittedHeight);
        QCOMPARE(layout.buttons.size(), NavButtonCount);
        QList<int> visibleWidths;
        int x = 0;
        for (int i = 0; i < NavButtonCount; ++i) {
            const QRect r = layout.buttons[i];
            QCOMPARE(r.top(), 0);
            QCOMPARE(r.height(), fittedHeight);
            if (!visible.test(i)) {
                QCOMPARE(r.left(), fittedWidth + 1); // parked beyond the right edge
                continue;
            }
            QCOMPARE(r.left(), x); // visible buttons touch, left to right
            x += r.width();
            visibleWidths << r.width();
        }
        QCOMPARE(visibleWidths, widths);
        // When any button is visible, the visible widths add up exactly to the fitted width.
        if (!widths.isEmpty())
            QCOMPARE(x, fittedWidth);
    }

    void hints_data()
    {
        QTest::addColumn<QStringList>("custom");
        QTest::addColumn<QStringList>("hints");
        const QStringList defaults{"First record", "Prior record", "Next record", "Last record",
                                   "Insert record", "Delete record", "Edit record", "Post edit",
                                   "Cancel edit", "Refresh data"};
        QTest::newRow("none") << QStringList() << defaults;
        QStringList some = defaults;
        some[0] = QStringLiteral("Top");
        some[2] = QStringLiteral("Down");
        // An empty custom line keeps that button's default hint.
        QTest::newRow("empty lines keep defaults") << QStringList{"Top", "", "Down"} << some;
        QStringList eleven;
        for (int i = 0; i < 11; ++i)
            eleven << QStringLiteral("h%1").arg(i);
        // Only the first ten lines are used, one per button.
        QTest::newRow("lines past ten ignored") << eleven << eleven.mid(0, 10);
    }
    void hints()
    {
        QFETCH(QStringList, custom);
        QFETCH(QStringList, hints);
        QCOMPARE(applyNavHints(custom), hints);
    }
};

// Only a QCoreApplication is created, since no widget is built.
QTEST_GUILESS_MAIN(TestNavLogic)
#include "tst_navlogic.moc"
