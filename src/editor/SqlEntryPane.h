// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QWidget>

class QAction;

namespace editor {

class EntryCompletion;
class FindBar;
class SqlEditor;

// The SQL entry with the find bar under it, and the entry's commands as actions (for the Edit
// menu too): Find (Ctrl+F), Replace (Ctrl+H), Find Next (F3), Find Previous (Shift+F3), Go to
// Line (Ctrl+G), Toggle Comment (Ctrl+/) and Complete (Ctrl+Space). Their keys work while the entry or its find bar
// has the focus, so Ctrl+F in the result grid stays the grid's own.
class SqlEntryPane : public QWidget
{
    Q_OBJECT
public:
    explicit SqlEntryPane(QWidget *parent = nullptr);

    SqlEditor *editor() const { return m_editor; }
    FindBar *findBar() const { return m_findBar; }
    EntryCompletion *completion() const { return m_completion; }
    QList<QAction *> commands() const { return m_commands; }

private:
    QAction *command(const char *name, const QString &text, const QKeySequence &key, void (SqlEntryPane::*slot)());
    void find();
    void replace();
    void findNext();
    void findPrevious();
    void goToLine();
    void toggleComment();
    void complete();

    SqlEditor *m_editor;
    FindBar *m_findBar;
    EntryCompletion *m_completion;
    QList<QAction *> m_commands;
};

} // namespace editor
