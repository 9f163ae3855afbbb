// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QProgressBar>
#include <QToolButton>

class QStatusBar;

// The status line's shared progress bar with its optional "Stop" button. A long operation calls
// ProvideProgressBar once, StepProgress per unit of work (stopping when it answers true) and
// DestroyProgressBar in its clean-up path.
class ProgressFacility : public QObject
{
    Q_OBJECT
public:
    explicit ProgressFacility(QStatusBar *statusLine, QObject *parent = nullptr);

    // A second call while a bar exists keeps the first bar and its panels; only the Stop flag is
    // reset.
    void ProvideProgressBar(const QString &Value, int AMax, int AStep, bool StopBtn);
    // Lets pending events run (so a Stop click is seen), advances the bar by its step and answers
    // whether Stop was clicked since the bar was provided.
    bool StepProgress();
    void DestroyProgressBar();
    void DoClick(); // the Stop button's handler

    QProgressBar *FProgressBar() const { return m_bar; }
    QToolButton *FProgressBtn() const { return m_stop; }
    bool FHasClicked() const { return m_hasClicked; }

private:
    QStatusBar *m_statusLine;
    QPointer<QProgressBar> m_bar;
    QPointer<QToolButton> m_stop;
    QPointer<QLabel> m_panel1;
    QPointer<QLabel> m_panel2;
    int m_step = 1;
    bool m_hasClicked = false;
};
