// SPDX-License-Identifier: GPL-3.0-or-later
#include "connection/SaveProfileDialog.h"

#include "connection/ProfileFields.h"
#include "ui_SaveProfileDialog.h"

#include <QPushButton>

SaveProfileDialog::SaveProfileDialog(const QString &server, const QString &suggestedName, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::SaveProfileDialog>())
{
    ui->setupUi(this);
    connection::ProfileFields::fillColours(ui->ColourBox);
    ui->ServerLbl->setText(tr("Server: %1").arg(server));
    ui->NameEdit->setText(suggestedName);
    // Selected so that typing replaces the suggestion.
    ui->NameEdit->selectAll();
    QPushButton *ok = ui->Buttons->button(QDialogButtonBox::Ok);
    // OK is enabled only when nameProblem returns an empty string; otherwise that text becomes the
    // button's tooltip.
    const auto check = [this, ok] {
        const QString problem = profiles::nameProblem(ui->NameEdit->text());
        ok->setEnabled(problem.isEmpty());
        ok->setToolTip(problem);
    };
    connect(ui->NameEdit, &QLineEdit::textChanged, this, check);
    connect(ui->Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Run once so the OK button already matches the suggested name before any edit.
    check();
}

SaveProfileDialog::~SaveProfileDialog() = default;

QString SaveProfileDialog::name() const
{
    // Returns the text exactly as typed, untrimmed, which is the same text the OK check judged.
    return ui->NameEdit->text();
}

profiles::BandColour SaveProfileDialog::colour() const
{
    return connection::ProfileFields::colourOf(ui->ColourBox);
}
