// SPDX-License-Identifier: GPL-3.0-or-later
#include "exportmenu/TExportOptions.h"

#include "ui_TExportOptions.h"

#include <QButtonGroup>
#include <QResizeEvent>

namespace exporting {

namespace {

constexpr int DesignWidth = 489;
constexpr int DesignHeight = 434;

} // namespace

TExportOptions::TExportOptions(ExportSettings &settings, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::TExportOptions>()), m_settings(settings)
{
    ui->setupUi(this);
    for (int i = 0; i < 9; ++i)
        ui->RadioGroup1Items->setId(findChild<QAbstractButton *>(QStringLiteral("RadioGroup1Item%1").arg(i)), i);
    ui->RadioGroup1Item0->setChecked(true);
    ui->IncDeleteFromStatement->hide();
    ui->CreateUpdateScript->hide();
    ui->Memo1->hide();
    ui->UseQuotedFieldIdentifiersCkb->hide();
    ui->ReplaceUniCharsCb->hide();
    setSizeGripEnabled(true);

    connect(ui->RadioGroup1Items, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked)
            RadioGroup1Click(id);
    });
    connect(ui->CreateUpdateScript, &QCheckBox::toggled, this, &TExportOptions::CreateUpdateScriptClick);
    connect(ui->UseQuotedFieldIdentifiersCkb, &QCheckBox::toggled, this,
            [this](bool ticked) { m_settings.UseQuotedFieldIdentifiers = ticked; });
    connect(ui->ReplaceUniCharsCb, &QCheckBox::toggled, this,
            [this](bool ticked) { m_settings.ReplaceUniChars = ticked; });
    connect(ui->OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TExportOptions::~TExportOptions() = default;

int TExportOptions::format() const
{
    return ui->RadioGroup1Items->checkedId();
}

bool TExportOptions::includeHeaders() const
{
    return ui->IncColHdrs->isChecked();
}

bool TExportOptions::includeDeleteFrom() const
{
    return ui->IncDeleteFromStatement->isChecked();
}

bool TExportOptions::createUpdateScript() const
{
    return ui->CreateUpdateScript->isChecked();
}

void TExportOptions::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_shownOnce) {
        m_shownOnce = true;
        FormShow();
    }
}

void TExportOptions::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The buttons keep to the bottom corners and the note stretches with the width.
    const int dh = height() - DesignHeight;
    const int dw = width() - DesignWidth;
    ui->OKBtn->move(373 + dw, 395 + dh);
    ui->CancelBtn->move(38, 395 + dh);
    ui->Memo1->resize(qMax(100, 420 + dw), ui->Memo1->height());
}

void TExportOptions::FormShow()
{
    ui->IncDeleteFromStatement->hide();
    ui->IncColHdrs->show();
    ui->IncColHdrs->setChecked(true);
    ui->UseQuotedFieldIdentifiersCkb->setChecked(true);
}

void TExportOptions::RadioGroup1Click(int index)
{
    ui->IncDeleteFromStatement->hide();
    ui->ReplaceUniCharsCb->hide();
    if (index >= 5 && index <= 7) {
        m_settings.UseQuotedFieldIdentifiers = ui->UseQuotedFieldIdentifiersCkb->isChecked();
        ui->IncDeleteFromStatement->show();
        ui->IncColHdrs->setChecked(false);
        ui->IncColHdrs->hide();
        ui->UseQuotedFieldIdentifiersCkb->show();
        ui->ReplaceUniCharsCb->show();
        ui->CreateUpdateScript->show();
        return;
    }
    ui->IncDeleteFromStatement->setChecked(false);
    ui->IncColHdrs->show();
    ui->IncColHdrs->setChecked(true);
    ui->CreateUpdateScript->setChecked(false);
    ui->CreateUpdateScript->hide();
    ui->UseQuotedFieldIdentifiersCkb->hide();
    ui->ReplaceUniCharsCb->hide();
    ui->Memo1->hide();
}

void TExportOptions::CreateUpdateScriptClick(bool ticked)
{
    ui->Memo1->setVisible(ticked);
}

} // namespace exporting
