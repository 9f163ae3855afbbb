// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/PleaseWaitPanel.h"

#include "ui_PleaseWaitPanel.h"

#include <QLinearGradient>
#include <QPainter>

TPleaseWaitPanel::TPleaseWaitPanel(QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::PleaseWaitPanel>())
{
    ui->setupUi(this);
}

TPleaseWaitPanel::~TPleaseWaitPanel() = default;

QLabel *TPleaseWaitPanel::CurrentProcessLbl() const
{
    return ui->CurrentProcessLbl;
}

QProgressBar *TPleaseWaitPanel::Progress1() const
{
    return ui->Progress1;
}

void TPleaseWaitPanel::reset()
{
    ui->CurrentProcessLbl->clear();
    ui->Progress1->hide();
    // A range of 0 to 0 puts the bar in its busy, indeterminate mode until a caller sets a real
    // range.
    ui->Progress1->setRange(0, 0);
    ui->Progress1->setValue(0);
}

void TPleaseWaitPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The gradient runs top to bottom over the widget's height, from a darker to a lighter blue.
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, QColor(192, 210, 241));
    gradient.setColorAt(1, QColor(213, 228, 242));
    painter.fillRect(rect(), gradient);
}

void TPleaseWaitPanel::hideEvent(QHideEvent *event)
{
    // Resetting on hide means the next show starts with no stale text or progress.
    reset();
    QWidget::hideEvent(event);
}
