// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>
#include <memory>

class QLabel;
class QProgressBar;
namespace Ui {
class PleaseWaitPanel;
}

// "Please Wait ...." on a vertical gradient, with a line naming what is being done and a small
// progress bar. Used as the please-wait window's content and inside the connection dialog.
class TPleaseWaitPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TPleaseWaitPanel(QWidget *parent = nullptr);
    ~TPleaseWaitPanel() override;

    QLabel *CurrentProcessLbl() const;
    QProgressBar *Progress1() const;
    // What hiding does: the process text cleared, the bar hidden and reset to 0 of 0.
    void reset();

protected:
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    std::unique_ptr<Ui::PleaseWaitPanel> ui;
};
