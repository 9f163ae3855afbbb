// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QToolButton>

class QAction;

// A tool button that may be linked to an action yet keep a hint of its own (the action's hints
// would otherwise come back with every change of the action), and may belong to a group in which
// pressing one button releases the others.
class HintToolButton : public QToolButton
{
    Q_OBJECT
public:
    explicit HintToolButton(const QString &name, QWidget *parent = nullptr);

    // Tool tip and status tip; empty keeps the linked action's hints. A tool tip of its own, when
    // given, says more than the status line's hint.
    void setOwnHint(const QString &hint, const QString &toolTip = QString());
    QString ownHint() const { return m_hint; }
    // The tool tip ends with the linked action's shortcuts, as in "Execute the SQL statement
    // (F5, Ctrl+Return)"; the status line keeps the plain hint.
    void setShortcutsInToolTip(bool on);
    // " (F5, Ctrl+Return)" for an action with shortcuts, else "".
    static QString shortcutSuffix(const QAction *action);

    // A grouped button stays down once pressed and runs its action on every click. It follows the
    // action's picture and enabled state but is not its default-action button: a button group
    // releases the previous button through nextCheckState(), which must not run that button's
    // action.
    void linkGrouped(QAction *action);
    QAction *linkedAction() const { return m_linked; }

protected:
    void actionEvent(QActionEvent *event) override;

private:
    void reapply();

    QString m_hint;
    QString m_toolTip;
    QPointer<QAction> m_linked;
    bool m_shortcutsInToolTip = false;
};
