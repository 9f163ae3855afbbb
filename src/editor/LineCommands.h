// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

class QWidget;

namespace editor {

class SqlEditor;

// The lines with "--" put before them, or taken off when every line that is not blank has one
// already (with the one space after it that putting them on adds). The comment marks go at the
// smallest indentation of the lines, so the text keeps its shape; blank lines stay as they are.
QStringList toggledLineComments(const QStringList &lines);

// Ctrl+/: comments or uncomments the lines the selection touches (the caret's line without a
// selection) as one undo step; the lines stay selected.
void toggleComment(SqlEditor *editor);

// Ctrl+G: asks for a line number through the application's dialogs and puts the caret at the
// start of that line (the last line for a larger number). Cancelled or not a number: nothing.
void goToLine(SqlEditor *editor, QWidget *dialogParent);

} // namespace editor
