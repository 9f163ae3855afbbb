// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QPlainTextEdit;

namespace history {

// Replaces the whole text of the SQL entry as one step of its undo history, so that one Ctrl+Z
// brings back what was there before a drop, a loaded file, a history step or a generated
// statement (setPlainText would wipe the undo history instead).
void replaceEntryText(QPlainTextEdit *entry, const QString &text);

} // namespace history
