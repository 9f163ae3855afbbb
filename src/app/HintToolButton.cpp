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

void HintToolButton::setGrouped(bool on)
{
    m_grouped = on;
    reapply();
}

void HintToolButton::reapply()
{
    if (!m_hint.isEmpty()) {
        setToolTip(m_hint);
        setStatusTip(m_hint);
    }
    if (m_grouped)
        setCheckable(true);
}

void HintToolButton::actionEvent(QActionEvent *event)
{
    const bool wasChecked = isChecked();
    QToolButton::actionEvent(event);
    reapply();
    // The linked action is not checkable; the button's own down state must survive its changes.
    if (m_grouped && isChecked() != wasChecked)
        setChecked(wasChecked);
}

void HintToolButton::nextCheckState()
{
    if (m_grouped)
        setChecked(true);
    if (QAction *action = defaultAction())
        action->trigger();
    else if (!m_grouped)
        QToolButton::nextCheckState();
}
