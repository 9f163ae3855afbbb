// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/SqlEntryPane.h"

#include "editor/EntryCompletion.h"
#include "editor/FindBar.h"
#include "editor/LineCommands.h"
#include "editor/SqlEditor.h"
#include "ui/Interaction.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>

#include <QAction>
#include <QVBoxLayout>

namespace editor {

// The editor is created before the find bar and the completion, because both take it in their
// constructors.
SqlEntryPane::SqlEntryPane(QWidget *parent)
    : QWidget(parent), m_editor(new SqlEditor(this)), m_findBar(new FindBar(m_editor, this)),
      m_completion(new EntryCompletion(m_editor))
{
    m_editor->setObjectName(QStringLiteral("SQLEntry"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_editor, 1);
    // The find bar keeps its own height under the editor, which takes all the stretch.
    layout->addWidget(m_findBar);

    command("FindAction", tr("&Find..."), QKeySequence(Qt::CTRL | Qt::Key_F), &SqlEntryPane::find);
    command("ReplaceAction", tr("&Replace..."), QKeySequence(Qt::CTRL | Qt::Key_H), &SqlEntryPane::replace);
    command("FindNextAction", tr("Find &Next"), QKeySequence(Qt::Key_F3), &SqlEntryPane::findNext);
    command("FindPreviousAction", tr("Find Pre&vious"), QKeySequence(Qt::SHIFT | Qt::Key_F3),
            &SqlEntryPane::findPrevious);
    command("GoToLineAction", tr("&Go to Line..."), QKeySequence(Qt::CTRL | Qt::Key_G), &SqlEntryPane::goToLine);
    command("ToggleCommentAction", tr("Toggle &Comment"), QKeySequence(Qt::CTRL | Qt::Key_Slash),
            &SqlEntryPane::toggleComment);
    command("CompleteAction", tr("Co&mplete"), QKeySequence(Qt::CTRL | Qt::Key_Space), &SqlEntryPane::complete);
    // The editor's own keys must not take these first.
    for (QAction *action : std::as_const(m_commands)) {
        // toCombined gives the key with its modifiers as one int, the form boundTo compares.
        const int key = action->shortcut()[0].toCombined();
        if (QsciCommand *taken = m_editor->standardCommands()->boundTo(key)) {
            if (taken->key() == key)
                taken->setKey(0);
            else
                taken->setAlternateKey(0);
        }
    }
}

QAction *SqlEntryPane::command(const char *name, const QString &text, const QKeySequence &key,
                               void (SqlEntryPane::*slot)())
{
    auto *action = new QAction(text, this);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(key);
    // The shortcut fires only while the focus is inside this pane, in the editor or the find bar.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // Each command runs inside ui::guarded.
    connect(action, &QAction::triggered, this, [this, slot] { ui::guarded([this, slot] { (this->*slot)(); }); });
    // Added to the pane so the shortcut works. Also kept in m_commands, so commands() can offer
    // the actions elsewhere.
    addAction(action);
    m_commands.append(action);
    return action;
}

void SqlEntryPane::find()
{
    m_findBar->openFind();
}

void SqlEntryPane::replace()
{
    m_findBar->openReplace();
}

void SqlEntryPane::findNext()
{
    m_findBar->findNext();
}

void SqlEntryPane::findPrevious()
{
    m_findBar->findPrevious();
}

void SqlEntryPane::goToLine()
{
    editor::goToLine(m_editor, window());
}

void SqlEntryPane::toggleComment()
{
    editor::toggleComment(m_editor);
}

void SqlEntryPane::complete()
{
    // The action also fires from the find bar, so the entry takes the focus before completing.
    m_editor->setFocus(Qt::ShortcutFocusReason);
    m_completion->complete(true);
}

} // namespace editor
