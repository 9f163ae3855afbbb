// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/BlinkTimer.h"

#include "ui/Icons.h"

#include <QToolButton>

BlinkTimer::BlinkTimer(QToolButton *button, QObject *parent)
    : QObject(parent), m_button(button), m_image(icons::Connect)
{
    m_timer.setObjectName(QStringLiteral("Timer1"));
    m_timer.setInterval(IntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &BlinkTimer::tick);
    m_button->setIcon(icons::icon(m_image));
}

void BlinkTimer::setEnabled(bool on)
{
    if (on)
        m_timer.start();
    else
        m_timer.stop();
}

void BlinkTimer::stop()
{
    m_timer.stop();
    setImage(icons::Connect);
}

void BlinkTimer::setImage(int image)
{
    m_image = image;
    m_button->setIcon(icons::icon(image));
}

void BlinkTimer::tick()
{
    setImage(m_image == icons::Connect ? int(icons::ConnectBlink) : int(icons::Connect));
}
