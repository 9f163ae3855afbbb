// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PleaseWait.h"

#include "ui/PleaseWaitPanel.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

// A frameless tool window that stays on top, fixed at 170 by 87. Its only content is the panel,
// with zero margins.
TPleaseWait::TPleaseWait(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_panel(new TPleaseWaitPanel(this))
{
    setObjectName(QStringLiteral("PleaseWait"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_panel);
    setFixedSize(170, 87);
}

QLabel *TPleaseWait::CurrentProcessLbl() const
{
    return m_panel->CurrentProcessLbl();
}

QProgressBar *TPleaseWait::Progress1() const
{
    return m_panel->Progress1();
}

// Centres on the primary screen's full geometry, taskbar included. processEvents lets the window
// paint even if the caller then keeps the event loop busy.
void TPleaseWait::showCentred()
{
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect area = QRect(QPoint(0, 0), size());
        area.moveCenter(screen->geometry().center());
        move(area.topLeft());
    }
    show();
    QCoreApplication::processEvents();
}

// Resets the panel on every hide, before Qt's own handling, so each showing starts from a reset
// panel.
void TPleaseWait::hideEvent(QHideEvent *event)
{
    m_panel->reset();
    QWidget::hideEvent(event);
}
