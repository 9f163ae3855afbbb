#include "app/HintToolButton.h"

#include <QAction>
#include <QActionEvent>

HintToolButton::HintToolButton(const QString &name, QWidget *parent) : QToolButton(parent)
{
    setObjectName(name);
    setAutoRaise(true);
}

void HintToolButton::setOwnHint(const QString &hint)
{
    m_hint = hint;
    reapply();
}

void HintToolButton::reapply()
{
    if (!m_hint.isEmpty()) {
        setToolTip(m_hint);
        setStatusTip(m_hint);
    }
}

void HintToolButton::actionEvent(QActionEvent *event)
{
    QToolButton::actionEvent(event);
    reapply();
}

void HintToolButton::linkGrouped(QAction *action)
{
    m_linked = action;
    setCheckable(true);
    const auto follow = [this] {
        if (!m_linked)
            return;
        setIcon(m_linked->icon());
        setEnabled(m_linked->isEnabled());
        if (m_hint.isEmpty()) {
            setToolTip(m_linked->toolTip());
            setStatusTip(m_linked->statusTip());
        }
    };
    follow();
    connect(action, &QAction::changed, this, follow);
    connect(this, &QToolButton::clicked, action, [this] {
        if (m_linked)
            m_linked->trigger();
    });
}
