// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "db/Connection.h"
#include "db/DataSet.h"

#include <QSize>
#include <QString>
#include <memory>

class QTableView;
class QWidget;
class TDataSource;
class TSQLEditForm;

// The results panel as the window shows a result in live mode, over a database of the test's
// own: tests type into its grid with real key events, and look at the server through a second
// session of their own.
class LiveGrid
{
public:
    explicit LiveGrid(const QString &connectionString);
    ~LiveGrid();
    LiveGrid(const LiveGrid &) = delete;
    LiveGrid &operator=(const LiveGrid &) = delete;

    bool show(QSize size = QSize(900, 400)); // false: the panel never appeared on the screen
    void open(const QString &sql);           // the statement's rows, editable
    QWidget *openEditor(int row, int column); // F2 on the cell: its editor, or nullptr
    // Key by key as a keyboard sends them; the test library's key clicks know only ASCII.
    static void typeText(QWidget *editor, const QString &text);
    void exec(const QString &sql); // through the second session
    // The value of the one row and column a SELECT finds, read through the second session, as
    // the grid's editor would start with it: "NULL" for NULL, "(n rows)" for another count.
    QString serverEditText(const QString &select);

    QTableView *grid() const { return m_grid; }
    db::DataSet &query() { return *m_query; }
    db::Connection &connection() { return m_connection; }
    db::Connection &other() { return m_other; }
    TDataSource &source() { return *m_source; }
    TSQLEditForm &form() { return *m_form; }

private:
    db::Connection m_connection;
    db::Connection m_other; // someone else on the server
    std::unique_ptr<db::DataSet> m_query;
    std::unique_ptr<TDataSource> m_source;
    std::unique_ptr<TSQLEditForm> m_form;
    QTableView *m_grid = nullptr;
};
