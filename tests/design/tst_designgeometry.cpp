// SPDX-License-Identifier: GPL-3.0-or-later
#include "design/DesignGeometry.h"

#include <QtTest>

using namespace design;

// The arithmetic behind the red band, the grab handles and the link lines.
class tst_DesignGeometry : public QObject
{
    Q_OBJECT
private slots:
    // Grabs are numbered down each side, left side first: 1, 2, 3 on the left edge from top to
    // bottom, 4 and 5 at the top and bottom middles, 6, 7, 8 on the right, as
    // grabsSitOnCornersAndMiddles places them.
    void resize_data();
    void resize();
    void grabsSitOnCornersAndMiddles();
    void bandEdges();
    void linkLine_data();
    void linkLine();
    void hiddenRows_data();
    void hiddenRows();
};

// A grab pressed at its own centre and dragged by (dx, dy), as the mouse reports it on the grab.
void tst_DesignGeometry::resize_data()
{
    QTest::addColumn<int>("grab");
    QTest::addColumn<QRect>("origin");
    QTest::addColumn<QPoint>("drag");
    QTest::addColumn<QRect>("expected");
    const QRect box(100, 50, 180, 120); // right edge 280, bottom edge 170
    // A zero drag must give back the box unchanged for every grab, which checks that the press
    // point and the grab offset cancel out.
    for (int grab = 1; grab <= 8; ++grab)
        QTest::addRow("grab %d pressed and released in place", grab) << grab << box << QPoint() << box;
    QTest::newRow("grab 1 past the bottom-right corner: 10 x 10, corner kept")
        << 1 << box << QPoint(400, 400) << QRect(270, 160, 10, 10);
    QTest::newRow("grab 8 past the top-left corner: 2 wide, 0 high")
        << 8 << box << QPoint(-400, -400) << QRect(100, 50, 2, 0);
    QTest::newRow("grab 2 moves the left edge only") << 2 << box << QPoint(30, 77) << QRect(130, 50, 150, 120);
    QTest::newRow("grab 7 moves the right edge only") << 7 << box << QPoint(-30, 77) << QRect(100, 50, 150, 120);
    QTest::newRow("grab 4 moves the top edge only") << 4 << box << QPoint(55, -20) << QRect(100, 30, 180, 140);
    QTest::newRow("grab 5 moves the bottom edge only") << 5 << box << QPoint(55, 20) << QRect(100, 50, 180, 140);
    QTest::newRow("grab 6: top and right") << 6 << box << QPoint(10, 10) << QRect(100, 60, 190, 110);
    QTest::newRow("grab 3: left and bottom") << 3 << box << QPoint(10, 10) << QRect(110, 50, 170, 130);
    // The top and bottom edges are not mirror images: dragging the top down stops at a height of
    // 10 (top 160 = bottom 170 - 10), while dragging the bottom up stops at height 0 with the top
    // held at 50.
    QTest::newRow("grab 4 stops 10 short of the bottom") << 4 << box << QPoint(0, 500) << QRect(100, 160, 180, 10);
    QTest::newRow("grab 5 may go above the top: height 0") << 5 << box << QPoint(0, -500) << QRect(100, 50, 180, 0);
    QTest::newRow("grab 1 to negative positions") << 1 << box << QPoint(-150, -80) << QRect(-50, -30, 330, 200);
}

void tst_DesignGeometry::resize()
{
    QFETCH(int, grab);
    QFETCH(QRect, origin);
    QFETCH(QPoint, drag);
    QFETCH(QRect, expected);
    const QPoint grabAt = grabPosition(grab, origin, 5);
    const QPoint press(2, 2); // the grab's middle pixel
    const QPoint offset = grabOffset(grabAt, press, 5);
    // resizedBounds sees the press plus the drag plus the offset grabOffset computed from the
    // grab's position; with a zero drag the in-place rows need this sum to give back origin.
    QCOMPARE(resizedBounds(grab, origin, press + drag + offset), expected);
}

void tst_DesignGeometry::grabsSitOnCornersAndMiddles()
{
    // The odd width of 101 shows how the middle grabs round: 101 / 2 = 50 by integer division.
    // Each grab starts 2 up and left of its anchor, half of the size 5: left 10 - 2 = 8, right 10
    // + 101 - 2 = 109, bottom 20 + 60 - 2 = 78.
    const QRect control(10, 20, 101, 60);
    const QList<QPoint> expected{{8, 18},   {8, 48},   {8, 78},  {58, 18},
                                 {58, 78}, {109, 18}, {109, 48}, {109, 78}};
    for (int grab = 1; grab <= 8; ++grab)
        QCOMPARE(grabPosition(grab, control, 5), expected.at(grab - 1));
    // 101 div 2 = 50, less half the grab: the top and bottom grabs start 48 right of the left
    // edge, so their middle pixel is 50 right of it.
    QCOMPARE(grabPosition(4, control, 5).x() - control.x(), 48);
    QCOMPARE(grabPosition(5, control, 5).x() + 2 - control.x(), 50);
    // The fourth argument moves the grab by that amount: grab 8 at (109, 78) shifted by (3, -4)
    // gives (112, 74).
    QCOMPARE(grabPosition(8, control, 5, QPoint(3, -4)), QPoint(112, 74));
}

void tst_DesignGeometry::bandEdges()
{
    // Each edge is a strip 2 thick, moved by the offset (1, 2): the bottom strip sits at y 20 + 50
    // - 2 + 2 = 70 and the right one at x 10 + 100 - 2 + 1 = 109.
    const BandEdges e = design::bandEdges(QRect(10, 20, 100, 50), QPoint(1, 2));
    QCOMPARE(e.top, QRect(11, 22, 100, 2));
    QCOMPARE(e.left, QRect(11, 22, 2, 50));
    QCOMPARE(e.bottom, QRect(11, 70, 100, 2));
    QCOMPARE(e.right, QRect(109, 22, 2, 50));
}

void tst_DesignGeometry::linkLine_data()
{
    QTest::addColumn<QRect>("source");
    QTest::addColumn<int>("sourceRowTop");
    QTest::addColumn<QRect>("target");
    QTest::addColumn<int>("targetRowTop");
    // At each end the line's y is the box's top plus the row's top plus 10: in the first row, 20 +
    // 32 + 10 = 62 and 40 + 16 + 10 = 66. Only the row rectangle's top varies between the rows.
    QTest::addColumn<QLine>("expected");
    QTest::newRow("target to the right: leaves the source's right side")
        << QRect(20, 20, 180, 300) << 32 << QRect(300, 40, 180, 280) << 16 << QLine(200, 62, 300, 66);
    QTest::newRow("target to the left: meets the target's right side")
        << QRect(300, 40, 180, 280) << 16 << QRect(20, 20, 180, 300) << 32 << QLine(300, 66, 200, 62);
    QTest::newRow("overlapping columns: left edge to left edge")
        << QRect(20, 20, 180, 300) << 48 << QRect(40, 200, 180, 120) << 16 << QLine(20, 78, 40, 226);
    // The source's right edge, 0 + 100, equals the target's left edge, 100, so the target is not
    // beyond it and both ends use left edges, 0 and 100.
    QTest::newRow("just touching is not beyond")
        << QRect(0, 0, 100, 100) << 16 << QRect(100, 0, 100, 100) << 16 << QLine(0, 26, 100, 26);
}

void tst_DesignGeometry::linkLine()
{
    QFETCH(QRect, source);
    QFETCH(int, sourceRowTop);
    QFETCH(QRect, target);
    QFETCH(int, targetRowTop);
    QFETCH(QLine, expected);
    QCOMPARE(design::linkLine(source, QRect(0, sourceRowTop, 10, 16), target, QRect(0, targetRowTop, 10, 16)),
             expected);
}

void tst_DesignGeometry::hiddenRows_data()
{
    QTest::addColumn<QList<int>>("tops"); // cell tops of rows 1, 2, ...; 0 = out of view
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("expected");
    // With a height of 200, row 4, below the visible rows 1 and 2, sits at 190, 10 above the
    // bottom; rows above the visible ones go to 0.
    QTest::newRow("below the visible rows: bottom edge") << QList<int>{16, 32, 0, 0} << 4 << 190;
    QTest::newRow("above the visible rows: top") << QList<int>{0, 0, 16, 32} << 1 << 0;
    QTest::newRow("above, deeper down") << QList<int>{0, 0, 0, 16} << 2 << 0;
    QTest::newRow("first row scrolled away") << QList<int>{0, 16} << 1 << 0;
}

void tst_DesignGeometry::hiddenRows()
{
    QFETCH(QList<int>, tops);
    QFETCH(int, row);
    QFETCH(int, expected);
    // tops.value returns 0 for an index past the list's end, so any row beyond the list counts as
    // out of view.
    QCOMPARE(hiddenRowOffset(200, row, [&](int r) { return tops.value(r - 1); }), expected);
}

QTEST_GUILESS_MAIN(tst_DesignGeometry)
#include "tst_designgeometry.moc"
