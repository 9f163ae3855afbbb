#pragma once

#include "db/Field.h"

#include <QList>

class QTableView;

namespace query {

// Width of a result column for the column-width toggle. Button down: a fixed 100 pixels. Button
// up: one pixel per declared character for narrow and wide strings, the current width for every
// other kind.
int toggledColumnWidth(const db::Field &field, bool down, int currentWidth);

// Applies the toggle to every column of the grid but the first, which keeps its width; column i
// is paired with field i by position.
void applyColumnWidths(QTableView *grid, const QList<db::Field> &fields, bool down);

} // namespace query
