// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QTimer>

class QToolButton;

// Blinks the connection button while no connection is configured: every tick swaps its picture
// between Connect and ConnectBlink.
class BlinkTimer : public QObject
{
    Q_OBJECT
public:
    explicit BlinkTimer(QToolButton *button, QObject *parent = nullptr);

    static constexpr int IntervalMs = 500;

    void setEnabled(bool on); // the timer only; the picture stays as it is
    bool isEnabled() const { return m_timer.isActive(); }
    // Stops blinking and shows the Connect picture.
    void stop();

    int image() const { return m_image; }
    void setImage(int image);
    void tick(); // one timer tick

private:
    QToolButton *m_button;
    QTimer m_timer;
    int m_image;
};
