// SPDX-License-Identifier: GPL-3.0-or-later
#include "query/EntryText.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

namespace history {

void replaceEntryText(QPlainTextEdit *entry, const QString &text)
{
    if (!entry || entry->toPlainText() == text)
        return;
    QTextCursor cursor(entry->document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    if (text.isEmpty())
        cursor.removeSelectedText();
    else
        cursor.insertText(text);
    cursor.endEditBlock();
    entry->setTextCursor(cursor);
}

} // namespace history
