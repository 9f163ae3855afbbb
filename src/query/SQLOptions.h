// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "runner/RunSettings.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TSQLOptions;
}

// "Set SQL Options": edits the six run switches. "Simple Statements" always shows the opposite
// of "Complex Statements" and has no switch of its own.
class TSQLOptions : public QDialog
{
    Q_OBJECT
public:
    explicit TSQLOptions(QWidget *parent = nullptr);
    ~TSQLOptions() override;

    void SetOptions(bool AComplex, bool AFullName, bool ADistinct, bool ALive, bool AResult,
                    bool AQtd);
    void GetOptions(bool &AComplex, bool &AFullName, bool &ADistinct, bool &ALive, bool &AResult,
                    bool &AQtd) const;

    void setSettings(const RunSettings &settings);
    RunSettings settings() const;

    // Shows the dialog modally for the settings; they change only when it closes with OK.
    static bool SQLOptExecute(RunSettings &settings, QWidget *parent);

private:
    std::unique_ptr<Ui::TSQLOptions> ui;
};
