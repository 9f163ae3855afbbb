// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace editor {
class SqlEditor;
}

namespace history {

// Replaces the whole text of the SQL entry as one step of its undo history, so that one Ctrl+Z
// brings back what was there before a drop, a loaded file, a history step or a generated
// statement (setText would wipe the undo history instead).
void replaceEntryText(editor::SqlEditor *entry, const QString &text);

} // namespace history
