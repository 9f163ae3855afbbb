// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class QModelIndex;
class QTableView;
class TDataSource;

namespace query {

class TGridFind;

// Turns a table view into the result grid over a data source: titles, a row indicator that marks
// the current record, resizable and movable columns, grid lines, the current row highlighted,
// Tab between cells, editing where the data set allows it, Ctrl+Delete (after a confirmation),
// Ctrl+F (find), double click (field viewers). Every post and delete is written back to the
// server at once; a refusal is shown in the error box and the change stays pending.
class ResultGrid : public QObject
{
    Q_OBJECT
public:
    // alive: whether live mode is on (an unrecognised blob still opens the picture viewer).
    ResultGrid(QTableView *grid, TDataSource *source, std::function<bool()> alive, QObject *parent = nullptr);

    void DBGrid1DblClick(int column);
    void DeleteCurrentRecord(); // asks first; nothing happens on a read-only or empty result
    TGridFind *ShowFind();
    void WriteBack(); // sends all pending changes

    // Why the open live result cannot be edited; "" when it can or when it is read-only by choice.
    QString readOnlyStatus() const;

    // Gives every column the width its title and the values on screen need (see
    // initialColumnWidth); a new result gets this once, before the user changes anything.
    void fitColumns();
    // Rows that arrived later may need more room than those the widths were first fitted to.
    void widenColumns(int first, int count);
    // The whole text of the cell when the cell shows it cut, else "".
    QString cutCellText(const QModelIndex &index) const;

signals:
    void statusMessage(const QString &text); // for the status line; "" clears it

private:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resultChanged();

    QPointer<QTableView> m_grid;
    QPointer<TDataSource> m_source;
    std::function<bool()> m_alive;
    QPointer<TGridFind> m_find;
};

} // namespace query
