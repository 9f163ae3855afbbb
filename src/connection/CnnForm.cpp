// SPDX-License-Identifier: GPL-3.0-or-later
#include "connection/CnnForm.h"

#include "settings/ConnectionStrings.h"
#include "ui/Interaction.h"

#include "ui_CnnForm.h"

namespace cs = connection::ConnectionStrings;

TCnnForm::TCnnForm(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::CnnForm>())
{
    ui->setupUi(this);
    connect(ui->BitBtn1, &QPushButton::clicked, this, [this] { ui::guarded([this] { BitBtn1Click(); }); });
    // The second button closes the dialog without changing anything.
    connect(ui->BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

TCnnForm::~TCnnForm() = default;

QPlainTextEdit *TCnnForm::Memo1() const
{
    return ui->Memo1;
}

void TCnnForm::setChangeConnection(std::function<void(const QString &connStr)> changeConnection)
{
    m_changeConnection = std::move(changeConnection);
}

void TCnnForm::GetMemoLines()
{
    ui->Memo1->setPlainText(cs::joinLines(ui->Memo1->toPlainText()));
}

void TCnnForm::SetMemoLines(const QString &Astring)
{
    ui->Memo1->setPlainText(cs::splitFields(Astring).join(QLatin1Char('\n')));
}

QString TCnnForm::getField(QString &Astr)
{
    return cs::getField(Astr);
}

void TCnnForm::BitBtn1Click()
{
    // The memo is collapsed into one string first, so the callback receives the joined text, not
    // one field per line.
    GetMemoLines();
    // Without a callback, the dialog still accepts, and the edited string is lost.
    if (m_changeConnection)
        m_changeConnection(ui->Memo1->toPlainText());
    ui->Memo1->clear(); // connected: the string is the window's now
    // The dialog closes accepted only after the callback has run.
    accept();
}
