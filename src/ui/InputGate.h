// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace ui {

// While it lives, user input (mouse, keys, shortcuts, drops, closing a window) reaches only the
// allowed widget and its children; everything else is held back. Used around work that keeps
// the event loop turning but must not be disturbed meanwhile (a running query, an export), so
// the window still paints and its "Stop" still works.
class InputGate : public QObject
{
public:
    explicit InputGate(QWidget *allowed); // installs itself on the application
    ~InputGate() override;
    InputGate(const InputGate &) = delete;
    InputGate &operator=(const InputGate &) = delete;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isInsideAllowed(QObject *watched) const;

    QPointer<QWidget> m_allowed;
};

} // namespace ui
