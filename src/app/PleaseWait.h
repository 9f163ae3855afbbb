// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class TPleaseWaitPanel;

// The borderless, stay-on-top "Please Wait ...." window shown during server discovery.
class TPleaseWait : public QWidget
{
    Q_OBJECT
public:
    explicit TPleaseWait(QWidget *parent = nullptr);

    QLabel *CurrentProcessLbl() const;
    QProgressBar *Progress1() const;
    // Shows the window centred on the screen and lets it paint.
    void showCentred();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    TPleaseWaitPanel *m_panel;
};
