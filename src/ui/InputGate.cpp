// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/InputGate.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace ui {

InputGate::InputGate(QWidget *allowed) : m_allowed(allowed)
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

InputGate::~InputGate()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

bool InputGate::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::Drop:
        return !isInsideAllowed(watched);
    case QEvent::Close:
        // A filtered close event still counts as accepted: refuse it explicitly.
        if (isInsideAllowed(watched))
            return false;
        event->ignore();
        return true;
    default:
        return false;
    }
}

bool InputGate::isInsideAllowed(QObject *watched) const
{
    // A user's click or key press reaches the native window first and only through it the
    // widget: the allowed widget's window lets it pass, its widgets are filtered on their own.
    if (auto *window = qobject_cast<QWindow *>(watched))
        return m_allowed && m_allowed->window()->windowHandle() == window;
    for (QObject *o = watched; o; o = o->parent()) {
        if (o == m_allowed)
            return true;
    }
    return false;
}

} // namespace ui
