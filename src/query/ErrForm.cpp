// SPDX-License-Identifier: GPL-3.0-or-later
#include "query/ErrForm.h"

#include "ui_ErrForm.h"

TErrForm::TErrForm(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TErrForm>())
{
    ui->setupUi(this);
    // Modeless, so the main window stays usable while errors show; the button only closes the
    // dialog, and m_errorLines is kept for the next showErrors.
    setModal(false);
    connect(ui->BitBtn1, &QPushButton::clicked, this, &QDialog::close);
}

TErrForm::~TErrForm() = default;

void TErrForm::clearErrors()
{
    m_errorLines.clear();
    ui->Memo1->clear();
}

void TErrForm::appendLines(const QStringList &lines)
{
    m_errorLines += lines;
    // The whole list is rendered again on each append, so the memo always holds every line
    // gathered since clearErrors.
    render();
}

void TErrForm::render()
{
    ui->Memo1->setPlainText(m_errorLines.join(QLatin1Char('\n')));
}

void TErrForm::showErrors()
{
    // Only a hidden window is moved, so one the user has placed stays put; raise runs either way.
    if (!isVisible()) {
        // Opens centred on its owner.
        if (QWidget *owner = parentWidget())
            move(owner->window()->frameGeometry().center() - rect().center());
        show();
    }
    raise();
}

QString TErrForm::text() const
{
    return ui->Memo1->toPlainText();
}

QPlainTextEdit *TErrForm::memo() const
{
    return ui->Memo1;
}
