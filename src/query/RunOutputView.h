// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "db/BatchOutput.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>

class QPlainTextEdit;
namespace editor {
class SqlEditor;
}
class QTabWidget;

namespace query {

// What a run said, under the SQL entry: the results panel's tabs are the grid ("Results", the
// first), a read-only grid for every other result set of the run ("Result 2", "Result 3", ...,
// numbered in the run's order) and "Messages" (the last), where the server's messages, counts
// and errors stand in the order they came, then the completion time. A double click on an
// error moves the entry's caret to the line it names; the entry marks the lines of the run's
// errors until the next run.
class RunOutputView : public QObject
{
    Q_OBJECT
public:
    RunOutputView(QTabWidget *tabs, QPlainTextEdit *messages, editor::SqlEditor *entry, QObject *parent = nullptr);

    void clear();
    void add(const db::BatchItem &item);
    // The run is over: the completion time, and the tab to look at (the rows, or the messages
    // when the run returned none).
    void finish(const QDateTime &completed, qint64 elapsedMs);
    // The grid's rows show before the run is over: its tab comes to the front now.
    void showGrid();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void addResultTab(const std::shared_ptr<const db::ResultCopy> &result, int number);
    void append(const QStringList &lines);
    void goToLineAt(int block);

    QTabWidget *m_tabs;
    QPlainTextEdit *m_messages;
    editor::SqlEditor *m_entry;
    int m_resultSets = 0;  // of the run so far, the grid's own included
    int m_gridNumber = 0;  // the number of the last result the grid took
    bool m_gridHolds = false;
};

} // namespace query
