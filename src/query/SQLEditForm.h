// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>
#include <functional>
#include <memory>

class QMimeData;
class QPlainTextEdit;
class QSplitter;
class QTabWidget;
class QTableView;
class TDataSource;
namespace Ui {
class SQLEditForm;
}
namespace db {
class Connection;
}
namespace editor {
class SqlEditor;
class SqlEntryPane;
}
namespace query {
class ResultGrid;
}

// The results panel: the SQL entry on top, a splitter, and below it the result grid with the
// run's other result sets and messages in tabs.
class TSQLEditForm : public QWidget
{
    Q_OBJECT
public:
    explicit TSQLEditForm(QWidget *parent = nullptr);
    ~TSQLEditForm() override;

    editor::SqlEditor *SQLEntry() const;
    // The entry with its find bar and its commands (find, go to line, comment...).
    editor::SqlEntryPane *SQLEntryPane() const;
    QSplitter *Splitter1() const;
    QTableView *DBGrid1() const;
    // The grid's tab, the other result sets' tabs and the messages' tab.
    QTabWidget *ResultTabs() const;
    QPlainTextEdit *MessagesText() const;

    // Binds the grid to the result query's data source. ADODatabase1 learns the fields of a table
    // dropped on the entry; alive and quoted read the SQL options "live" and "Use Quoted
    // Identifiers" at the moment they matter.
    void bindResult(TDataSource *DataSource1, db::Connection *ADODatabase1, std::function<bool()> alive,
                    std::function<bool()> quoted);
    query::ResultGrid *resultGrid() const { return m_grid; }

    void ToggleGridBtnClick(bool down);
    // Replaces the entry's text with a SELECT over the object's ticked fields (nodeText such as
    // "dbo.Orders"); the entry keeps its text when the fields cannot be read.
    void dropObject(const QString &nodeText, const QList<bool> &ticks);
    // Drag and drop on the entry: only a table or view dragged from the schema tree is taken.
    bool SQLEntryDragOver(const QMimeData *data, QObject *source) const;
    bool SQLEntryDragDrop(const QMimeData *data, QObject *source); // true when taken

    static constexpr int EntryHeight = 72;

signals:
    void indicatorsHideRequested(); // a click into the grid or the entry
    void statusMessage(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<Ui::SQLEditForm> ui;
    query::ResultGrid *m_grid = nullptr;
    TDataSource *m_source = nullptr;
    db::Connection *m_connection = nullptr;
    std::function<bool()> m_quoted;
};
