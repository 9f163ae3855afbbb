// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ProgressFacility.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QToolButton>

ProgressFacility::ProgressFacility(QStatusBar *statusLine, QObject *parent)
    : QObject(parent), m_statusLine(statusLine)
{
}

void ProgressFacility::ProvideProgressBar(const QString &Value, int AMax, int AStep, bool StopBtn)
{
    m_hasClicked = false;
    m_statusLine->clearMessage();
    m_statusLine->setSizeGripEnabled(false);
    if (m_bar)
        return;

    m_panel1 = new QLabel(m_statusLine);
    m_panel1->setObjectName(QStringLiteral("StatusPanel1"));
    m_panel1->setMinimumWidth(220);
    m_panel2 = new QLabel(Value, m_statusLine);
    m_panel2->setObjectName(QStringLiteral("StatusPanel2"));
    m_panel2->setMinimumWidth(50);
    m_statusLine->addPermanentWidget(m_panel1);
    m_statusLine->addPermanentWidget(m_panel2);

    if (StopBtn) {
        m_stop = new QToolButton(m_statusLine);
        m_stop->setObjectName(QStringLiteral("ProgressStopBtn"));
        m_stop->setText(QStringLiteral("Stop"));
        m_stop->setAutoRaise(true);
        m_stop->setFixedWidth(50);
        m_stop->setStyleSheet(QStringLiteral("QToolButton { color: red; }"));
        connect(m_stop, &QToolButton::clicked, this, &ProgressFacility::DoClick);
        m_statusLine->addPermanentWidget(m_stop);
    }

    m_bar = new QProgressBar(m_statusLine);
    m_bar->setObjectName(QStringLiteral("ProgressBar"));
    m_bar->setFixedWidth(170);
    m_bar->setRange(0, AMax);
    m_bar->setValue(0);
    m_bar->setTextVisible(false);
    m_step = AStep;
    m_statusLine->addPermanentWidget(m_bar);
}

bool ProgressFacility::StepProgress()
{
    QCoreApplication::processEvents();
    if (m_bar) {
        int next = m_bar->value() + m_step;
        // A bar that runs past its end starts again rather than sticking at full.
        if (next > m_bar->maximum())
            next = m_bar->minimum();
        m_bar->setValue(next);
    }
    return m_hasClicked;
}

void ProgressFacility::DestroyProgressBar()
{
    delete m_bar;
    delete m_stop;
    delete m_panel1;
    delete m_panel2;
    m_statusLine->clearMessage();
    m_statusLine->setSizeGripEnabled(true);
    m_hasClicked = false;
}

void ProgressFacility::DoClick()
{
    m_hasClicked = true;
}
