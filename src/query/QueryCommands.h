// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "history/QueryHistory.h"
#include "query/FormRunReporter.h"
#include "query/QueryFileActions.h"
#include "runner/QueryRunner.h"
#include "runner/RunSettings.h"

#include <QObject>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QPlainTextEdit;
namespace editor {
class SqlEditor;
}
class QTabWidget;
class QTableView;
class QWidget;
class TDataSource;
class TErrForm;
namespace ui {
class ClickLabel;
}

namespace db {
class Connection;
class DataSet;
}

namespace query {

// The main window's widgets the query commands work with.
struct QueryCommandWidgets
{
    QWidget *window = nullptr; // owner of the dialogs and of the error window
    QAction *ExecSQL = nullptr;
    QAction *Prev = nullptr;
    QAction *NextS = nullptr;
    QAction *FileNew1 = nullptr;
    QAction *FileOpen1 = nullptr;
    QAction *FileSave1 = nullptr;
    QAction *FileSaveAs1 = nullptr;
    QAction *SQLOpt = nullptr;
    QAction *StopFetch = nullptr; // enabled while the result's rows still arrive
    QLabel *RecordsLbl = nullptr;
    QObject *Alarm1 = nullptr; // tool buttons or actions
    QObject *Alarm2 = nullptr;
    QLabel *StatusNote = nullptr; // remarks on a run for the status line
    ui::ClickLabel *ModeLbl = nullptr; // the run's mode; a click switches it
    QLabel *TranLbl = nullptr; // "Transaction open" while a run's transaction is
    editor::SqlEditor *SQLEntry = nullptr;
    QTableView *DBGrid1 = nullptr;
    QTabWidget *ResultTabs = nullptr;     // the grid's, the other result sets' and the messages' tabs
    QPlainTextEdit *MessagesText = nullptr;
};

// "Execute SQL", Previous/Next, the query-file commands and "Set SQL Options", wired to the
// main window's actions. Owns the result query Query1 (on the given connection), its data source
// DataSource1, the query history and the "SQL Errors" window. The design panel's side of
// "Execute SQL" and "New query" are the designer's and come in as callbacks.
class QueryCommands : public QObject
{
    Q_OBJECT
public:
    static const QString ReadOnlyModeText; // "Read-only"
    static const QString LiveModeText;     // "Live"
    static const QString TransactionOpenText; // "Transaction open"

    QueryCommands(const QueryCommandWidgets &widgets, db::Connection *ADODatabase1,
                  std::function<bool()> resultsPanelActive, QObject *parent = nullptr);
    ~QueryCommands() override;

    void setDesignExecute(std::function<void()> action) { m_designExecute = std::move(action); }
    void setDesignFileNew(std::function<void()> action) { m_designFileNew = std::move(action); }

    void ExecSQLExecute();
    void PrevExecute();
    void NextSExecute();
    void FileNew();
    void FileOpen();
    void FileSave();
    void FileSaveAs();
    void SQLOptExecute();
    // Read-only to live or back, as the SQL options dialog's "Request Live" would.
    void toggleLive();

    // Runs share one connection ("Keep Session Between Runs") or each starts on a fresh one.
    void setKeepSession(bool on);
    bool keepSession() const;
    // The user switched connection or database: what the session held is gone.
    void sessionEnded();
    void loadFile(const QString &fileName); // a query file named on the command line

    const RunSettings &settings() const { return m_settings; }
    void setSettings(const RunSettings &settings);
    history::QueryHistory &history() { return m_history; }
    history::QueryFileActions &files() { return *m_files; }
    db::DataSet *Query1() const { return m_query.get(); }
    TDataSource *DataSource1() const { return m_source; }
    TErrForm *ErrForm() const { return m_errForm; }

signals:
    void settingsChanged(const RunSettings &settings);

private:
    void updateHistoryActions();
    void showMode();
    void showTransaction();

    QueryCommandWidgets w;
    std::function<bool()> m_resultsPanelActive;
    std::function<void()> m_designExecute;
    std::function<void()> m_designFileNew;
    std::unique_ptr<db::DataSet> m_query;
    TDataSource *m_source = nullptr;
    TErrForm *m_errForm = nullptr;
    std::unique_ptr<FormRunReporter> m_reporter;
    std::unique_ptr<QueryRunner> m_runner;
    std::unique_ptr<history::QueryFileActions> m_files;
    history::QueryHistory m_history;
    RunSettings m_settings;
};

} // namespace query
