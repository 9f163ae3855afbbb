// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "db/Field.h"

#include <QList>
#include <QString>

class QTableView;

namespace query {

// Width of a result column for the column-width toggle. Button down: a fixed 100 pixels. Button
// up: one pixel per declared character for narrow and wide strings, the current width for every
// other kind.
int toggledColumnWidth(const db::Field &field, bool down, int currentWidth);

// Width of a column of a new result: room for its title and for the widest of the values first
// shown, so that no number, date, time or Boolean is cut. Strings, memos and bytes stop at
// MaxTextWidth (or the title's width when that is more); their longer values end in "..." and
// show whole in the cell's tool tip.
int initialColumnWidth(core::FieldType type, int titleWidth, int contentWidth);
inline constexpr int MaxTextWidth = 300;

// Whether a cell's text needs more room than the cell has (more than one line counts too).
bool textIsCut(const QString &text, int textWidth, int cellWidth);

// Applies the toggle to every column of the grid but the first, which keeps its width; column i
// is paired with field i by position.
void applyColumnWidths(QTableView *grid, const QList<db::Field> &fields, bool down);

} // namespace query
