// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "profiles/ProfileBook.h"

#include <QDialog>
#include <memory>

namespace Ui {
class ManageProfilesDialog;
}

// "Manage Connections...": the saved connections in a list; the one selected can be edited and
// saved, renamed, deleted (its keyring entry too), tested, or connected with (the dialog closes
// and chosen() names it).
class ManageProfilesDialog : public QDialog
{
    Q_OBJECT
public:
    ManageProfilesDialog(profiles::ProfileBook &book, int loginTimeout, QWidget *parent = nullptr);
    ~ManageProfilesDialog() override;

    QString chosen() const { return m_chosen; }

    // Handlers, callable directly; errors propagate to the caller's guard.
    void SaveBtnClick();
    void RenameBtnClick();
    void DeleteBtnClick();
    void TestBtnClick();
    void ConnectBtnClick();

private:
    void fillList(const QString &select);
    void showSelected();
    QString selectedName() const;
    profiles::Profile edited() const;
    // The password to use for the selected profile: the one typed, else the saved one (null
    // when there is none).
    QString password() const;
    void note(const QString &text);

    std::unique_ptr<Ui::ManageProfilesDialog> ui;
    profiles::ProfileBook &m_book;
    int m_loginTimeout;
    QString m_chosen;
};
