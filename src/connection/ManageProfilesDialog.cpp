// SPDX-License-Identifier: GPL-3.0-or-later
#include "connection/ManageProfilesDialog.h"

#include "connection/ProfileFields.h"
#include "db/BlockingCall.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "ui/Interaction.h"
#include "ui_ManageProfilesDialog.h"

#include <QApplication>
#include <QScopeGuard>

using profiles::LoginKind;
using profiles::Profile;

// The book is held by reference and must outlive the dialog.
ManageProfilesDialog::ManageProfilesDialog(profiles::ProfileBook &book, int loginTimeout, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::ManageProfilesDialog>()), m_book(book), m_loginTimeout(loginTimeout)
{
    ui->setupUi(this);
    // The colour entries must exist before fillList calls showColour.
    connection::ProfileFields::fillColours(ui->ColourBox);
    // Wraps a member handler so each signal runs it inside ui::guarded, where its exceptions go.
    const auto guard = [this](void (ManageProfilesDialog::*handler)()) {
        return [this, handler] { ui::guarded([this, handler] { (this->*handler)(); }); };
    };
    connect(ui->ProfileList, &QListWidget::currentRowChanged, this, [this] { showSelected(); });
    connect(ui->ProfileList, &QListWidget::itemDoubleClicked, this, guard(&ManageProfilesDialog::ConnectBtnClick));
    // Index 0 is the SQL login, and only it takes a user and password; showSelected and edited use
    // the same index mapping.
    connect(ui->LoginBox, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
        const bool sqlLogin = index == 0;
        ui->UserEdit->setEnabled(sqlLogin);
        ui->PasswordEdit->setEnabled(sqlLogin);
    });
    connect(ui->SaveBtn, &QPushButton::clicked, this, guard(&ManageProfilesDialog::SaveBtnClick));
    connect(ui->RenameBtn, &QPushButton::clicked, this, guard(&ManageProfilesDialog::RenameBtnClick));
    connect(ui->DeleteBtn, &QPushButton::clicked, this, guard(&ManageProfilesDialog::DeleteBtnClick));
    connect(ui->TestBtn, &QPushButton::clicked, this, guard(&ManageProfilesDialog::TestBtnClick));
    connect(ui->ConnectBtn, &QPushButton::clicked, this, guard(&ManageProfilesDialog::ConnectBtnClick));
    connect(ui->CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
    // Selects the most recent profile; with no recent entry the name is empty and fillList falls
    // back to the first row.
    fillList(m_book.store().recent().value(0));
}

ManageProfilesDialog::~ManageProfilesDialog() = default;

void ManageProfilesDialog::fillList(const QString &select)
{
    ui->ProfileList->clear();
    int row = 0;
    // Without a match, row stays 0, the first profile; among names that differ only in case, the
    // last one wins.
    for (const Profile &p : m_book.store().profiles()) {
        ui->ProfileList->addItem(p.name);
        if (p.name.compare(select, Qt::CaseInsensitive) == 0)
            row = ui->ProfileList->count() - 1;
    }
    ui->ProfileList->setCurrentRow(ui->ProfileList->count() ? row : -1);
    // Also called directly, because setCurrentRow emits no change when the row stays the same, as
    // with an empty list.
    showSelected();
}

QString ManageProfilesDialog::selectedName() const
{
    const QListWidgetItem *item = ui->ProfileList->currentItem();
    return item ? item->text() : QString();
}

void ManageProfilesDialog::showSelected()
{
    const auto profile = m_book.store().find(selectedName());
    for (QWidget *w : {static_cast<QWidget *>(ui->SaveBtn), static_cast<QWidget *>(ui->RenameBtn),
                       static_cast<QWidget *>(ui->DeleteBtn), static_cast<QWidget *>(ui->TestBtn),
                       static_cast<QWidget *>(ui->ConnectBtn)})
        w->setEnabled(profile.has_value());
    // With no profile selected, the fields are filled from a default Profile and the buttons stay
    // disabled.
    const Profile p = profile.value_or(Profile());
    ui->ServerEdit->setText(p.server);
    ui->LoginBox->setCurrentIndex(p.login == LoginKind::Kerberos ? 1 : 0);
    ui->UserEdit->setText(p.user);
    // The stored password is never shown; the box only takes a new one.
    ui->PasswordEdit->clear();
    ui->DatabaseEdit->setText(p.database);
    connection::ProfileFields::showColour(ui->ColourBox, p.colour);
}

Profile ManageProfilesDialog::edited() const
{
    // Starts from the stored profile so that values the form does not edit, such as the name,
    // carry over; the password is not part of it.
    Profile p = m_book.store().find(selectedName()).value_or(Profile());
    p.server = ui->ServerEdit->text().trimmed();
    p.login = ui->LoginBox->currentIndex() == 1 ? LoginKind::Kerberos : LoginKind::SqlLogin;
    p.user = ui->UserEdit->text().trimmed();
    p.database = ui->DatabaseEdit->text().trimmed();
    p.colour = connection::ProfileFields::colourOf(ui->ColourBox);
    return p;
}

QString ManageProfilesDialog::password() const
{
    if (!ui->PasswordEdit->text().isEmpty())
        return ui->PasswordEdit->text();
    // With an empty box the saved password is looked up, the session included.
    return profiles::findPassword(edited(), QString(), &m_book.session()).password;
}

void ManageProfilesDialog::note(const QString &text)
{
    ui->NoteLbl->setText(text);
}

void ManageProfilesDialog::SaveBtnClick()
{
    const QString typed = ui->PasswordEdit->text();
    // An empty box is passed as a null string.
    const auto outcome = m_book.save(edited(), typed.isEmpty() ? QString() : typed);
    if (!outcome.error.isEmpty())
        throw db::DbError(outcome.error);
    note(outcome.note.isEmpty() ? tr("Saved.") : outcome.note);
    // Cleared only after a successful save.
    ui->PasswordEdit->clear();
}

void ManageProfilesDialog::RenameBtnClick()
{
    const QString old = selectedName();
    bool ok = false;
    const QString name = ui::Interaction::instance().getText(this, tr("Rename Connection"), tr("New name:"), old, &ok);
    // A cancelled dialog or an unchanged name does nothing.
    if (!ok || name == old)
        return;
    const auto outcome = m_book.rename(old, name);
    if (!outcome.error.isEmpty())
        throw db::DbError(outcome.error);
    // Rebuilds the list and reselects the profile under its new name.
    fillList(name);
    note(outcome.note);
}

void ManageProfilesDialog::DeleteBtnClick()
{
    const QString name = selectedName();
    if (ui::Interaction::instance().messageDlg(
            tr("Delete the connection \"%1\" and its saved password?").arg(name), ui::MsgType::Confirmation,
            QMessageBox::Yes | QMessageBox::No, this)
        != QMessageBox::Yes)
        return;
    const auto outcome = m_book.remove(name);
    if (!outcome.error.isEmpty())
        throw db::DbError(outcome.error);
    // The list is rebuilt; with an empty name to select, it falls back to the first row.
    fillList(QString());
    note(tr("Deleted \"%1\".").arg(name));
}

void ManageProfilesDialog::TestBtnClick()
{
    db::Connection probe;
    probe.setLoginPrompt(false);
    probe.setLoginTimeout(m_loginTimeout);
    // The test uses the values on the form and password(), so unsaved edits can be tried.
    probe.setConnectionString(profiles::fullConnStr(edited(), password()));
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        probe.open();
        probe.close();
    } catch (const db::DbError &e) {
        // Stopped attempts are reported in the note line, not in a dialog.
        if (db::isStopped(e)) {
            note(e.message());
            return;
        }
        ui::Interaction::instance().messageDlg(e.message(), ui::MsgType::Error, QMessageBox::Ok, this);
        return;
    }
    note(tr("Connection successful!"));
}

void ManageProfilesDialog::ConnectBtnClick()
{
    // Double-clicking a row also ends here; with no selection the dialog stays open.
    m_chosen = selectedName();
    if (!m_chosen.isEmpty())
        accept();
}
