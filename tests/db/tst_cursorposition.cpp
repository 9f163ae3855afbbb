// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/CursorPosition.h"

#include <QtTest>

using namespace db;

// The cursor's position among the rows: clamped moves, the start and end marks, and whether a
// move changed anything (the data set tells its controls only then).
class TestCursorPosition : public QObject
{
    Q_OBJECT
private slots:
    // Each row of this table is run by moves() starting on row 1 of the rows, with neither the
    // start mark nor the end mark set.
    void moves_data();
    void moves();
    void resetStandsOnTheFirstRow();
};

void TestCursorPosition::moves_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("move"); // first, last, goto N, by N (from row 1 of the rows)
    QTest::addColumn<int>("current");
    QTest::addColumn<bool>("bof");
    QTest::addColumn<bool>("eof");
    QTest::addColumn<int>("moved"); // by: the distance actually moved
    QTest::addColumn<bool>("changed");

    // From row 1, "by 1" lands on row 2 and "by -1" lands on row 0. Neither reaches past an end,
    // so both marks stay clear.
    QTest::newRow("by 1") << 5 << "by 1" << 2 << false << false << 1 << true;
    QTest::newRow("by -1") << 5 << "by -1" << 0 << false << false << -1 << true;
    QTest::newRow("by 0 changes nothing") << 5 << "by 0" << 1 << false << false << 0 << false;
    // From row 1 of 5, "by 10" stops on row 4 after moving only 3. The end mark is set because the
    // move asked to go beyond the last row, not merely to reach it (compare the next row).
    QTest::newRow("past the end stops on the last") << 5 << "by 10" << 4 << false << true << 3 << true;
    QTest::newRow("exactly to the last is not past it") << 5 << "by 3" << 4 << false << false << 3 << true;
    // From row 1, "by -7" can only move -1 to reach row 0. The start mark is set because the move
    // asked to go past the first row.
    QTest::newRow("past the start stops on the first") << 5 << "by -7" << 0 << true << false << -1 << true;
    // Adding 2147483647 to the starting row 1 would overflow an int. The move must still clamp to
    // row 4 and report 3.
    QTest::newRow("huge distance does not overflow") << 5 << "by 2147483647" << 4 << false << true << 3 << true;
    // With no rows the cursor drops from row 1 to -1, with both marks set. That counts as a change
    // even though the reported distance is 0.
    QTest::newRow("by on no rows") << 0 << "by 1" << -1 << true << true << 0 << true;
    QTest::newRow("first") << 5 << "first" << 0 << true << false << 0 << true;
    QTest::newRow("last") << 5 << "last" << 4 << false << true << 0 << true;
    QTest::newRow("first of no rows") << 0 << "first" << -1 << true << true << 0 << true;
    QTest::newRow("last of no rows") << 0 << "last" << -1 << true << true << 0 << true;
    // Unlike "by", a goto that clamps to the last row leaves the end mark clear.
    QTest::newRow("goto clamps") << 5 << "goto 99" << 4 << false << false << 0 << true;
    QTest::newRow("goto below clamps") << 5 << "goto -3" << 0 << false << false << 0 << true;
    QTest::newRow("goto the current row") << 5 << "goto 1" << 1 << false << false << 0 << false;
    // With no rows, goto leaves the cursor where it was (row 1, marks clear) and reports no
    // change. In the same situation, first, last and by all move to -1.
    QTest::newRow("goto on no rows does nothing") << 0 << "goto 0" << 1 << false << false << 0 << false;
}

void TestCursorPosition::moves()
{
    QFETCH(int, count);
    QFETCH(QString, move);
    QFETCH(int, current);
    QFETCH(bool, bof);
    QFETCH(bool, eof);
    QFETCH(int, moved);
    QFETCH(bool, changed);

    CursorPosition p;
    p.moveTo(1, false, false);
    // The verb is the text before the first space. For "first" and "last" there is no second
    // section, so n becomes 0 and is not used.
    const QString verb = move.section(QLatin1Char(' '), 0, 0);
    const int n = move.section(QLatin1Char(' '), 1).toInt();
    bool didChange = false;
    // Only moveBy reports a distance, so the first, last and goto rows all expect moved to be 0.
    int distance = 0;
    if (verb == QLatin1String("first"))
        didChange = p.first(count);
    else if (verb == QLatin1String("last"))
        didChange = p.last(count);
    else if (verb == QLatin1String("goto"))
        didChange = p.goTo(n, count);
    else
        distance = p.moveBy(n, count, &didChange);
    QCOMPARE(p.current(), current);
    QCOMPARE(p.bof(), bof);
    QCOMPARE(p.eof(), eof);
    QCOMPARE(distance, moved);
    QCOMPARE(didChange, changed);
}

void TestCursorPosition::resetStandsOnTheFirstRow()
{
    CursorPosition p;
    p.reset(3);
    QCOMPARE(p.current(), 0);
    QVERIFY(p.bof());
    QVERIFY(!p.eof());
    // After reset(3) the cursor is on row 0 with only the start mark set. Asking moveTo for
    // exactly that state changes nothing, so it returns false.
    QVERIFY(!p.moveTo(0, true, false)); // already there
    p.reset(0);
    // An empty reset puts the cursor on -1, with both marks set.
    QCOMPARE(p.current(), -1);
    QVERIFY(p.bof() && p.eof());
}

QTEST_APPLESS_MAIN(TestCursorPosition)
#include "tst_cursorposition.moc"
