// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/EditCommands.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <Qsci/qsciscintilla.h>

// Sends Cut, Copy and Paste to the text control that last had the focus: a QLineEdit,
// QPlainTextEdit, QTextEdit or QsciScintilla. It also keeps the three actions' enabled state in
// step with that control. focusChanged records the target and subscribes to its selectionChanged
// signal, dropping the previous subscription, and update works out the states again from
// hasSelection and isEditable. m_target is a QPointer, so it becomes null once that control is
// destroyed. Each trigger then does nothing, because no cast matches.
EditCommands::EditCommands(QAction *cut, QAction *copy, QAction *paste, QObject *parent)
    : QObject(parent), m_cut(cut), m_copy(copy), m_paste(paste)
{
    // Only the widget gaining the focus matters; the one losing it is ignored.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { focusChanged(now); });
    connect(m_cut, &QAction::triggered, this, [this] {
        if (auto *e = qobject_cast<QLineEdit *>(m_target))
            e->cut();
        else if (auto *p = qobject_cast<QPlainTextEdit *>(m_target))
            p->cut();
        else if (auto *t = qobject_cast<QTextEdit *>(m_target))
            t->cut();
        else if (auto *s = qobject_cast<QsciScintilla *>(m_target))
            s->cut();
    });
    connect(m_copy, &QAction::triggered, this, [this] {
        if (auto *e = qobject_cast<QLineEdit *>(m_target))
            e->copy();
        else if (auto *p = qobject_cast<QPlainTextEdit *>(m_target))
            p->copy();
        else if (auto *t = qobject_cast<QTextEdit *>(m_target))
            t->copy();
        else if (auto *s = qobject_cast<QsciScintilla *>(m_target))
            s->copy();
    });
    connect(m_paste, &QAction::triggered, this, [this] {
        if (auto *e = qobject_cast<QLineEdit *>(m_target))
            e->paste();
        else if (auto *p = qobject_cast<QPlainTextEdit *>(m_target))
            p->paste();
        else if (auto *t = qobject_cast<QTextEdit *>(m_target))
            t->paste();
        else if (auto *s = qobject_cast<QsciScintilla *>(m_target))
            s->paste();
    });
}

void EditCommands::focusChanged(QWidget *now)
{
    // Clicking a tool button takes no focus, so the last text control stays the target.
    const bool isText = qobject_cast<QLineEdit *>(now) || qobject_cast<QPlainTextEdit *>(now) ||
                        qobject_cast<QTextEdit *>(now) || qobject_cast<QsciScintilla *>(now);
    if (!isText)
        return;
    // Before the first text control there is no connection yet, and disconnect then simply returns
    // false.
    disconnect(m_selection);
    m_target = now;
    if (auto *e = qobject_cast<QLineEdit *>(now))
        m_selection = connect(e, &QLineEdit::selectionChanged, this, &EditCommands::update);
    else if (auto *p = qobject_cast<QPlainTextEdit *>(now))
        m_selection = connect(p, &QPlainTextEdit::selectionChanged, this, &EditCommands::update);
    else if (auto *t = qobject_cast<QTextEdit *>(now))
        m_selection = connect(t, &QTextEdit::selectionChanged, this, &EditCommands::update);
    else if (auto *s = qobject_cast<QsciScintilla *>(now))
        m_selection = connect(s, &QsciScintilla::selectionChanged, this, &EditCommands::update);
    // Brings the actions in line with the new target right away, without waiting for a selection
    // change.
    update();
}

bool EditCommands::hasSelection() const
{
    if (auto *e = qobject_cast<QLineEdit *>(m_target))
        return e->hasSelectedText();
    if (auto *p = qobject_cast<QPlainTextEdit *>(m_target))
        return p->textCursor().hasSelection();
    if (auto *t = qobject_cast<QTextEdit *>(m_target))
        return t->textCursor().hasSelection();
    if (auto *s = qobject_cast<QsciScintilla *>(m_target))
        return s->hasSelectedText();
    // No target, or a destroyed one, has no selection.
    return false;
}

bool EditCommands::isEditable() const
{
    if (auto *e = qobject_cast<QLineEdit *>(m_target))
        return !e->isReadOnly();
    if (auto *p = qobject_cast<QPlainTextEdit *>(m_target))
        return !p->isReadOnly();
    if (auto *t = qobject_cast<QTextEdit *>(m_target))
        return !t->isReadOnly();
    if (auto *s = qobject_cast<QsciScintilla *>(m_target))
        return !s->isReadOnly();
    // With no target nothing counts as editable.
    return false;
}

void EditCommands::update()
{
    const bool selection = hasSelection();
    m_copy->setEnabled(selection);
    m_cut->setEnabled(selection && isEditable());
    // Paste stays enabled while there is no target at all, such as before any text control got the
    // focus. It is disabled for a read-only target.
    m_paste->setEnabled(!m_target || isEditable());
}
