// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <memory>

class QButtonGroup;
namespace Ui {
class TExportOptions;
}

namespace exporting {

// The export settings of the main window: the options dialog's last confirmed choices, which
// the grid's export menu uses too. They last while the program runs.
struct ExportSettings
{
    int ExptOption = 0;
    bool IncHdrs = false;
    bool IncDeleteFrom = false;
    bool OutputUpdateScript = false;
    bool UseQuotedFieldIdentifiers = false;
    bool ReplaceUniChars = false;
};

// "Export Options": the format and the options that apply to its family. Created for one use.
// Two settings follow their boxes at once (quoted identifiers, accents), confirmed or not; the
// others are copied by the caller after OK.
class TExportOptions : public QDialog
{
    Q_OBJECT
public:
    explicit TExportOptions(ExportSettings &settings, QWidget *parent = nullptr);
    ~TExportOptions() override;

    int format() const; // the selected radio item, 0..8
    bool includeHeaders() const;
    bool includeDeleteFrom() const;
    bool createUpdateScript() const;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void FormShow();
    void RadioGroup1Click(int index);
    void CreateUpdateScriptClick(bool ticked);

    std::unique_ptr<Ui::TExportOptions> ui;
    ExportSettings &m_settings;
    bool m_shownOnce = false;
};

} // namespace exporting
