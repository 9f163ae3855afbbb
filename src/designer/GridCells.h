// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace designer {

// The text cells of one designer grid, addressed (column, row) from 0: row 0 is the title row,
// column 0 the current-row indicator. A cell keeps its text whether or not its column is shown,
// and a cell beyond the last row or column reads empty. The SQL generation and the row edits
// work through this interface, so they run on plain tables in tests.
class GridCells
{
public:
    virtual ~GridCells() = default;

    virtual QString Cells(int col, int row) const = 0;
    virtual void setCells(int col, int row, const QString &text) = 0;
    virtual int RowCount() const = 0;
    virtual void setRowCount(int rows) = 0;
    virtual int ColCount() const = 0;

    QStringList Rows(int row) const;
    void setRows(int row, const QStringList &cells);
};

// Cells in memory: the storage of the grid widget, and a grid of its own in tests.
class CellTable : public GridCells
{
public:
    explicit CellTable(int cols = 0, int rows = 0);

    QString Cells(int col, int row) const override;
    void setCells(int col, int row, const QString &text) override;
    int RowCount() const override { return m_rows.size(); }
    void setRowCount(int rows) override;
    int ColCount() const override { return m_cols; }
    void setColCount(int cols);

private:
    int m_cols;
    QList<QStringList> m_rows;
};

// The three kinds of grid, told apart by the markers in their title row.
inline const QString NoLink = QStringLiteral("-1");
bool isTableWindow(const GridCells &grid); // (3,0) holds the table number
bool isFixedGrid(const GridCells &grid);   // (3,0) is "-1"
bool isReportGrid(const GridCells &grid);  // fixed, (4,0) is not "-2"
bool isSortGrid(const GridCells &grid);    // fixed, (4,0) is "-2"

// Row edits of the fixed grids. A row whose cell 1 is empty counts as empty.
bool isEmptyRow(const GridCells &grid, int row);
bool HasRowText(const GridCells &grid, const QString &text);
// Reuses an empty last row, else adds one; cells 4 and 5 := "-1". Returns the row.
int AppendRow(GridCells &grid);
// Reuses row when it is empty (other cells untouched), else opens a gap there with cells 4 and
// 5 := "-1". Returns row.
int InsertRowAt(GridCells &grid, int row);
// The grid's own delete-current-row: rows below move up and the count drops by one, except that
// the only data row is emptied instead.
void DeleteRow(GridCells &grid, int row);
// Moves cells 1 to 5 of row from to row to; the rows between shift by one, the count stays.
void MoveRow(GridCells &grid, int from, int to);

} // namespace designer
