// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace editor {
class SqlEditor;
}
class QWidget;

namespace db {
class DataSet;
}

namespace history {

class QueryHistory;

// New / Open / Save / Save As on the SQL entry. Dialogs go through ui::Interaction; read and
// write errors are thrown (QueryFileError) for the caller's top-level error report.
class QueryFileActions
{
public:
    static const QString Filter; // "SQL Files (*.sql);;All Files (*)"

    explicit QueryFileActions(editor::SqlEditor *entry, QWidget *dialogParent = nullptr);

    // Results panel: empties the entry and the history and closes the result query. The current
    // file name stays.
    void FileNew(QueryHistory *history, db::DataSet *query);
    // Cancelling still sets FCurrentFile to the dialog's remembered name and clears the
    // entry's modified flag.
    void FileOpen();
    // Writes to FCurrentFile only when that file exists; otherwise silently nothing.
    void FileSave();
    void FileSaveAs();
    // Loads a file named on the command line.
    void loadFile(const QString &fileName);

    QString FCurrentFile;

private:
    void writeEntry(const QString &fileName);

    editor::SqlEditor *SQLEntry;
    QWidget *m_parent;
    QString m_openName; // each dialog remembers the last name chosen in it
    QString m_saveName;
};

} // namespace history
