// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "exportmenu/TExportOptions.h"

#include <QObject>
#include <QString>
#include <functional>

class QAction;
class QMenu;
class QTableView;
class QWidget;

namespace editor {
class SqlEditor;
}
namespace db {
class DataSet;
}

namespace exporting {

// What the exports use of the main window.
struct ExportHost
{
    QWidget *window = nullptr;          // owner of the dialogs and message boxes
    QTableView *DBGrid1 = nullptr;      // the result grid: its popup menu gets the export items
    editor::SqlEditor *SQLEntry = nullptr; // the query text, for the scripts' table name
    db::DataSet *Query1 = nullptr;      // the result query
    QAction *FileExport = nullptr;      // "Export Data", disabled while an export runs
    // The status line's progress bar with "Stop": shown, stepped (true once Stop was clicked),
    // removed; StopButton is the one widget that takes input while an export runs.
    std::function<void(const QString &, int, int, bool)> ProvideProgressBar;
    std::function<bool()> StepProgress;
    std::function<void()> DestroyProgressBar;
    std::function<QWidget *()> StopButton;
    std::function<void(const QString &)> showStatus;
    std::function<QString()> applicationFolder;
};

// The result export from the window: the grid's popup menu "Export results to a file or
// clipboard" and the "Export Data" action with its options dialog, both through the same
// writers. One export runs at a time: while it does, the export commands are disabled, a
// request is refused, and input to the window other than "Stop" is held back, so the result it
// reads cannot change under it.
class ExportCommands : public QObject
{
    Q_OBJECT
public:
    // A request while the result's rows still arrive is refused with this remark.
    static const QString ArrivingText;

    explicit ExportCommands(const ExportHost &host, QObject *parent = nullptr);
    ~ExportCommands() override;

    ExportSettings &settings() { return m_settings; }
    QMenu *ResultGridPopupMenu() const { return m_popup; }
    bool busy() const { return m_busy; }

    void FileExportMenuExecute(int ExptOption, bool IncHdrs); // a popup menu item
    void FileExportExecute();                                 // "Export Data"

private:
    class Run;

    void buildPopupMenu();
    void setBusy(bool busy);
    bool refuseWhileBusy();
    bool refuseUpdateOfOneColumn(int code); // says why in the status line
    QString chooseFile(int code, bool setInitialFolder);
    QString scriptTableName(int code);
    void exportToFile(const QString &fileName, int code, bool headers, bool deleteFrom);
    void exportToClipboard(bool headers);
    void offerFolder(const QString &fileName);

    ExportHost m_host;
    ExportSettings m_settings;
    QMenu *m_popup = nullptr;
    QAction *m_exportItem = nullptr; // "Export results to a file or clipboard"
    bool m_busy = false;
    bool m_actionWasEnabled = true;
    // The save dialog lives as long as the window: it proposes the name chosen last again.
    QString m_lastFileName;
    QString m_initialFolder;
};

} // namespace exporting
