// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "profiles/Profile.h"

#include <QDialog>
#include <memory>

namespace Ui {
class SaveProfileDialog;
}

// "Save Current Connection As...": a name and a colour for the connection in effect. OK stays
// off while the name cannot name a profile.
class SaveProfileDialog : public QDialog
{
    Q_OBJECT
public:
    // server: the connection being saved, shown so the user knows what the name will stand for.
    SaveProfileDialog(const QString &server, const QString &suggestedName, QWidget *parent = nullptr);
    ~SaveProfileDialog() override;

    QString name() const;
    profiles::BandColour colour() const;

private:
    std::unique_ptr<Ui::SaveProfileDialog> ui;
};
