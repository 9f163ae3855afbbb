#pragma once

#include <QToolButton>

// A tool button that may be linked to an action yet keep a hint of its own (the action's hints
// would otherwise come back with every change of the action), and may belong to a group in which
// pressing one button releases the others.
class HintToolButton : public QToolButton
{
    Q_OBJECT
public:
    explicit HintToolButton(const QString &name, QWidget *parent = nullptr);

    // Tool tip and status tip; empty keeps the linked action's hints.
    void setOwnHint(const QString &hint);
    QString ownHint() const { return m_hint; }
    // Grouped buttons stay down once pressed, whatever the linked action is.
    void setGrouped(bool on);

protected:
    void actionEvent(QActionEvent *event) override;
    void nextCheckState() override;

private:
    void reapply();

    QString m_hint;
    bool m_grouped = false;
};
