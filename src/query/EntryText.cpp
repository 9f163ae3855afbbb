// SPDX-License-Identifier: GPL-3.0-or-later
#include "query/EntryText.h"

#include "editor/SqlEditor.h"

namespace history {

void replaceEntryText(editor::SqlEditor *entry, const QString &text)
{
    if (!entry || entry->text() == text)
        return;
    entry->beginUndoAction();
    entry->selectAll();
    entry->removeSelectedText();
    entry->insert(text);
    entry->endUndoAction();
    // The caret after the new text, as typing it would leave it.
    entry->selectOffsets(int(text.size()), int(text.size()));
}

} // namespace history
