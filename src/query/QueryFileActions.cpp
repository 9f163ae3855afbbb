// SPDX-License-Identifier: GPL-3.0-or-later
#include "query/QueryFileActions.h"

#include "db/DataSet.h"
#include "editor/SqlEditor.h"
#include "history/QueryFile.h"
#include "history/QueryHistory.h"
#include "query/EntryText.h"
#include "ui/Interaction.h"

#include <QFileInfo>

namespace history {

const QString QueryFileActions::Filter = QStringLiteral("SQL Files (*.sql);;All Files (*)");

QueryFileActions::QueryFileActions(editor::SqlEditor *entry, QWidget *dialogParent)
    : SQLEntry(entry), m_parent(dialogParent)
{
}

// The dialogs' default extension: a name typed without one gets ".sql".
static QString withDefaultExtension(const QString &name)
{
    // An empty name passes through, so a cancelled dialog stays empty; a name with any suffix
    // keeps it. For example, "a.txt" stays as it is and "a" becomes "a.sql".
    if (name.isEmpty() || !QFileInfo(name).suffix().isEmpty())
        return name;
    return name + QStringLiteral(".sql");
}

void QueryFileActions::FileNew(QueryHistory *history, db::DataSet *query)
{
    replaceEntryText(SQLEntry, QString());
    if (history)
        history->clear();
    if (query)
        query->close();
}

void QueryFileActions::FileOpen()
{
    QString name = ui::Interaction::instance().getOpenFileName(
            m_parent, QStringLiteral("Open"), m_openName, Filter);
    if (!name.isEmpty()) {
        // The typed name is used when it exists; otherwise its .sql form is used if that exists.
        // For example, "report" opens "report.sql" when only that file is there.
        if (!QFileInfo::exists(name) && QFileInfo::exists(withDefaultExtension(name)))
            name = withDefaultExtension(name);
        m_openName = name;
        replaceEntryText(SQLEntry, readQueryFile(name));
    }
    // This also runs when the dialog was cancelled: the current file becomes the last opened name,
    // and the caret and modified flag are reset anyway.
    FCurrentFile = m_openName;
    SQLEntry->setCursorPosition(0, 0);
    SQLEntry->setModified(false);
}

void QueryFileActions::loadFile(const QString &fileName)
{
    // The file the program starts with is no step to undo.
    SQLEntry->setText(readQueryFile(fileName));
    // Emptying the Scintilla undo buffer drops what setText recorded, so the loaded text is where
    // the undo history begins.
    SQLEntry->SendScintilla(editor::SqlEditor::SCI_EMPTYUNDOBUFFER);
    FCurrentFile = fileName;
    SQLEntry->setCursorPosition(0, 0);
    SQLEntry->setModified(false);
}

void QueryFileActions::FileSave()
{
    // Save writes only over an existing regular file. With no current file, or one that has gone,
    // it does nothing and Save As is needed.
    if (FCurrentFile.isEmpty() || !QFileInfo(FCurrentFile).isFile())
        return;
    writeEntry(FCurrentFile);
}

void QueryFileActions::FileSaveAs()
{
    const QString name = withDefaultExtension(ui::Interaction::instance().getSaveFileName(
            m_parent, QStringLiteral("Save As"), m_saveName, Filter));
    if (name.isEmpty())
        return;
    // The save dialog remembers its own last name, separate from the open dialog's m_openName.
    m_saveName = name;
    writeEntry(name);
    FCurrentFile = name;
    SQLEntry->setModified(false);
}

void QueryFileActions::writeEntry(const QString &fileName)
{
    // The entry's whole text is written, whatever part of it is selected.
    writeQueryFile(fileName, SQLEntry->toPlainText());
}

} // namespace history
