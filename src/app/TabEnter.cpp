// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TabEnter.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

TAppModify::TAppModify(QWidget *window, QObject *parent) : QObject(parent), m_window(window)
{
    setObjectName(QStringLiteral("AppModify1"));
    qApp->installEventFilter(this);
}

TAppModify::~TAppModify()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool TAppModify::isSingleLineField(const QWidget *widget)
{
    // A cell editor of a grid or tree commits with Enter and cancels with Escape.
    for (const QWidget *w = widget; w && !w->isWindow(); w = w->parentWidget()) {
        if (qobject_cast<const QAbstractItemView *>(w))
            return false;
    }
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w))
            return true;
        if (w->isWindow())
            break;
    }
    return qobject_cast<const QLineEdit *>(widget) != nullptr;
}

bool TAppModify::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !FEnterAsTab || !m_window)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || widget != QApplication::focusWidget() || widget->window() != m_window)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;

    bool backwards = false;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        backwards = key->modifiers() & Qt::ShiftModifier;
        break;
    case Qt::Key_Escape:
        backwards = true;
        break;
    default:
        return false;
    }
    if (!isSingleLineField(widget))
        return false;

    // Let the widget move the focus as it would for Tab, so the window's tab order applies.
    QKeyEvent tab(QEvent::KeyPress, backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                  backwards ? Qt::ShiftModifier : Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &tab);
    return true;
}
