// SPDX-License-Identifier: GPL-3.0-or-later
#include "query/SQLOptions.h"

#include "ui_SQLOptions.h"

TSQLOptions::TSQLOptions(QWidget *parent)
    // Customized: only the system menu and close button, so the caption has the title bar's room.
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                              | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::TSQLOptions>())
{
    ui->setupUi(this);
    // The designed size, unless the platform's fonts need more room.
    setFixedSize(size().expandedTo(minimumSizeHint()));
    // The statement pair works like two radio buttons that can also be unticked: each follows
    // the other inverted, and setting one from code counts as a click.
    connect(ui->SimpleChk, &QCheckBox::toggled, this,
            [this](bool on) { ui->ComplexChk->setChecked(!on); });
    connect(ui->ComplexChk, &QCheckBox::toggled, this,
            [this](bool on) { ui->SimpleChk->setChecked(!on); });
    ui->SimpleChk->setChecked(!ui->ComplexChk->isChecked());
}

TSQLOptions::~TSQLOptions() = default;

void TSQLOptions::SetOptions(bool AComplex, bool AFullName, bool ADistinct, bool ALive,
                             bool AResult, bool AQtd)
{
    ui->ComplexChk->setChecked(AComplex);
    ui->DBChk->setChecked(AFullName);
    ui->DistinctChk->setChecked(ADistinct);
    ui->LiveChk->setChecked(ALive);
    ui->SimpleChk->setChecked(!ui->ComplexChk->isChecked());
    ui->ResultChk->setChecked(AResult);
    ui->UseQuotedIdentifiersChk->setChecked(AQtd);
}

void TSQLOptions::GetOptions(bool &AComplex, bool &AFullName, bool &ADistinct, bool &ALive,
                             bool &AResult, bool &AQtd) const
{
    AComplex = ui->ComplexChk->isChecked();
    AFullName = ui->DBChk->isChecked();
    ADistinct = ui->DistinctChk->isChecked();
    ALive = ui->LiveChk->isChecked();
    AResult = ui->ResultChk->isChecked();
    AQtd = ui->UseQuotedIdentifiersChk->isChecked();
}

void TSQLOptions::setSettings(const RunSettings &s)
{
    SetOptions(s.FComplex, s.FFullName, s.FDistinct, s.FAlive, s.FResult, s.FQtd);
}

RunSettings TSQLOptions::settings() const
{
    RunSettings s;
    GetOptions(s.FComplex, s.FFullName, s.FDistinct, s.FAlive, s.FResult, s.FQtd);
    return s;
}

bool TSQLOptions::SQLOptExecute(RunSettings &settings, QWidget *parent)
{
    TSQLOptions dialog(parent);
    dialog.setSettings(settings);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    settings = dialog.settings();
    return true;
}
