// SPDX-License-Identifier: GPL-3.0-or-later
#include "query/CellEditDelegate.h"

#include "query/DataSetModel.h"
#include "ui/Interaction.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QMetaProperty>

namespace query {

CellEditDelegate::CellEditDelegate(DataSetModel *model, QObject *parent)
    : QStyledItemDelegate(parent), m_model(model)
{
}

QWidget *CellEditDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                       const QModelIndex &index) const
{
    m_index = index;
    m_editor = QStyledItemDelegate::createEditor(parent, option, index);
    return m_editor;
}

void CellEditDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    const QByteArray property = editor->metaObject()->userProperty().name();
    const QVariant typed = property.isEmpty() ? QVariant() : editor->property(property.constData());
    const bool refused = !typed.isNull() && !m_model->entryProblem(index, typed).isEmpty();
    m_clickPending = false; // the view's commit answers the click
    QStyledItemDelegate::setModelData(editor, model, index); // a refused entry: the model says why
    if (refused)
        reopen(index, typed);
}

// The view closes the editor right after a commit it makes itself; once it has, the cell gets
// its editor back with what the user typed.
void CellEditDelegate::reopen(const QPersistentModelIndex &cell, const QVariant &typed) const
{
    auto *view = qobject_cast<QAbstractItemView *>(parent());
    if (!view)
        return;
    QMetaObject::invokeMethod(view, [this, view, cell, typed] {
        if (!cell.isValid() || !view->isVisible())
            return;
        view->setCurrentIndex(cell);
        view->edit(cell);
        if (!m_editor || m_index != cell)
            return;
        m_editor->setProperty(m_editor->metaObject()->userProperty().name(), typed);
        m_editor->setFocus();
    }, Qt::QueuedConnection);
}

// A click on another cell or a header of the grid moves the focus first; the view then commits
// the entry itself (when the click changes the current cell), and that commit checks it.
bool CellEditDelegate::clickIntoTheGrid(QWidget *editor, QEvent *event) const
{
    if (event->type() != QEvent::FocusOut || static_cast<QFocusEvent *>(event)->reason() != Qt::MouseFocusReason)
        return false;
    QWidget *view = editor->parentWidget() ? editor->parentWidget()->parentWidget() : nullptr;
    for (QWidget *w = QApplication::focusWidget(); w && view; w = w->parentWidget())
        if (w == view)
            return true;
    return false;
}

bool CellEditDelegate::confirms(QWidget *editor, QEvent *event) const
{
    if (event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Up:       // keys the editor leaves to the grid, which move to another row
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown: return true;
        default: return false;
        }
    }
    if (event->type() != QEvent::FocusOut)
        return false;
    // Focus moving inside the editor (a combo box's list) or to no widget of ours is no confirmation.
    for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (w == editor)
            return false;
    return QApplication::focusWidget() != nullptr || editor->isActiveWindow();
}

bool CellEditDelegate::eventFilter(QObject *object, QEvent *event)
{
    auto *editor = qobject_cast<QWidget *>(object);
    if (!editor)
        return QStyledItemDelegate::eventFilter(object, event);
    // The error box taking the focus, another window being activated or this one closing
    // confirms nothing: the edit stays as it is (and a box shown while the window is destroyed
    // could not be answered).
    if (event->type() == QEvent::FocusOut
        && (m_showing || !editor->isVisible()
            || static_cast<QFocusEvent *>(event)->reason() == Qt::ActiveWindowFocusReason
            || static_cast<QFocusEvent *>(event)->reason() == Qt::PopupFocusReason))
        return true;
    if (!confirms(editor, event))
        return QStyledItemDelegate::eventFilter(object, event);
    const QByteArray property = editor->metaObject()->userProperty().name();
    const QString problem = m_index.isValid() && !property.isEmpty()
                                ? m_model->entryProblem(m_index, editor->property(property.constData()))
                                : QString();
    if (problem.isEmpty())
        return QStyledItemDelegate::eventFilter(object, event);
    if (clickIntoTheGrid(editor, event)) {
        // Left to the view's commit, which follows the click; a click that commits nothing
        // (empty space below the rows) is answered here once the click has been handled.
        m_clickPending = true;
        QPointer<QWidget> open(editor);
        QMetaObject::invokeMethod(this, [this, open, problem] {
            if (!m_clickPending || !open || !open->isVisible())
                return;
            m_clickPending = false;
            refuse(open, problem);
        }, Qt::QueuedConnection);
        return true;
    }
    refuse(editor, problem);
    return true; // the edit stays open
}

void CellEditDelegate::refuse(QWidget *editor, const QString &problem)
{
    m_showing = true;
    ui::Interaction::instance().messageDlg(problem, ui::MsgType::Error, QMessageBox::Ok, editor->window());
    m_showing = false;
    editor->setFocus();
}

} // namespace query
