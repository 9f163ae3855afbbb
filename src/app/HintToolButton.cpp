// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/HintToolButton.h"

#include <QAction>
#include <QActionEvent>

// A tool button whose own hint overrides its action's hints. reapply writes the tool tip and
// status tip again after every change of hint, shortcut setting or action event, because
// QToolButton copies its default action's tips on each such event. linkGrouped is a second way to
// tie the button to an action without making it the default action. It copies the action's icon,
// enabled state and, when there is no own hint, its tips on each change, and it triggers the
// action on every click.
HintToolButton::HintToolButton(const QString &name, QWidget *parent) : QToolButton(parent)
{
    setObjectName(name);
    setAutoRaise(true);
}

void HintToolButton::setOwnHint(const QString &hint, const QString &toolTip)
{
    m_hint = hint;
    m_toolTip = toolTip;
    reapply();
}

void HintToolButton::setShortcutsInToolTip(bool on)
{
    m_shortcutsInToolTip = on;
    reapply();
}

QString HintToolButton::shortcutSuffix(const QAction *action)
{
    // A null action and an action without shortcuts both give an empty string.
    if (!action || action->shortcuts().isEmpty())
        return {};
    QStringList keys;
    // NativeText gives the platform's own spelling of each key, so F5 and Ctrl+Return join into "
    // (F5, Ctrl+Return)".
    for (const QKeySequence &key : action->shortcuts())
        keys << key.toString(QKeySequence::NativeText);
    return QStringLiteral(" (%1)").arg(keys.join(QStringLiteral(", ")));
}

void HintToolButton::reapply()
{
    // With no own hint nothing is written, so the tips set by the action or by linkGrouped remain.
    if (!m_hint.isEmpty()) {
        const QString tip = m_toolTip.isEmpty() ? m_hint : m_toolTip;
        // The suffix comes from defaultAction() only, not from m_linked.
        setToolTip(m_shortcutsInToolTip ? tip + shortcutSuffix(defaultAction()) : tip);
        setStatusTip(m_hint);
    }
}

void HintToolButton::actionEvent(QActionEvent *event)
{
    // The base class runs first, so its copied action tips are overwritten afterwards.
    QToolButton::actionEvent(event);
    reapply();
}

void HintToolButton::linkGrouped(QAction *action)
{
    m_linked = action;
    setCheckable(true);
    const auto follow = [this] {
        // The linked action is held through a QPointer; once it is destroyed, changes are no
        // longer followed.
        if (!m_linked)
            return;
        setIcon(m_linked->icon());
        setEnabled(m_linked->isEnabled());
        if (m_hint.isEmpty()) {
            setToolTip(m_linked->toolTip());
            setStatusTip(m_linked->statusTip());
        }
    };
    // Run once now, so the button matches the action before its first change.
    follow();
    connect(action, &QAction::changed, this, follow);
    // The action is the receiver's context, so the click connection ends when the action is
    // destroyed.
    connect(this, &QToolButton::clicked, action, [this] {
        if (m_linked)
            m_linked->trigger();
    });
}
