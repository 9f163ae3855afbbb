// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLine>
#include <QPoint>
#include <QRect>
#include <functional>

// The designer's drawing and dragging arithmetic, kept apart from the widgets.
namespace design {

// The band's four edges, each 2 pixels thick, around (left, top, width, height), moved by shift.
struct BandEdges
{
    QRect top, left, bottom, right;
};
BandEdges bandEdges(const QRect &bounds, QPoint shift = QPoint());

// The top-left corner of grab 1 to 8 around control (corners and edge middles, in the order
// top-left, left, bottom-left, top, bottom, top-right, right, bottom-right), each grab centred
// on its point.
QPoint grabPosition(int grab, const QRect &control, int grabSize, QPoint shift = QPoint());

// Pressed at mouse (relative to the grab whose top-left is grabTopLeft): the offset that turns a
// later mouse position on that grab into the position of the grab's centre.
QPoint grabOffset(QPoint grabTopLeft, QPoint mouse, int grabSize, QPoint shift = QPoint());

// The control's new bounds while grab is dragged so that its centre lies at centre: a left or
// top grab moves only its own edge and stops 10 pixels short of the opposite one; width at
// least 2, height at least 0.
QRect resizedBounds(int grab, const QRect &origin, QPoint centre);

// The line of a link from source row to target row (both grids' bounds on the surface, each
// row's indicator-cell rectangle relative to its grid): 10 pixels below the rows' tops, leaving
// the source on its right side when the target lies beyond it, and meeting the target on its
// right side when the source lies beyond that.
QLine linkLine(const QRect &source, const QRect &sourceCell, const QRect &target, const QRect &targetCell);

// Where to draw a row scrolled out of view: below the visible part (some row above it is in
// view, i.e. has a cell top above 0) -> gridHeight - 10, the grid's bottom edge; above it -> 0.
int hiddenRowOffset(int gridHeight, int row, const std::function<int(int)> &cellTop);

} // namespace design
