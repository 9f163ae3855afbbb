// SPDX-License-Identifier: GPL-3.0-or-later
#include "designer/GridCells.h"

namespace designer {

// Covers all ColCount cells, column 0 included. setRows writes the same span and clears each
// column the list is short of, so setRows(row, QStringList()) empties the row.
QStringList GridCells::Rows(int row) const
{
    QStringList cells;
    for (int c = 0; c < ColCount(); ++c)
        cells.append(Cells(c, row));
    return cells;
}

void GridCells::setRows(int row, const QStringList &cells)
{
    for (int c = 0; c < ColCount(); ++c)
        setCells(c, row, cells.value(c));
}

CellTable::CellTable(int cols, int rows) : m_cols(cols)
{
    setRowCount(rows);
}

// Out-of-range rows and negative columns read empty, and so does a column past a row's stored
// cells, since a row grows only as far as its last written cell.
QString CellTable::Cells(int col, int row) const
{
    if (row < 0 || row >= m_rows.size() || col < 0)
        return QString();
    return m_rows.at(row).value(col);
}

void CellTable::setCells(int col, int row, const QString &text)
{
    // Writes outside the rows or at or past ColCount are ignored; a short row is padded with empty
    // cells up to col.
    if (row < 0 || row >= m_rows.size() || col < 0 || col >= m_cols)
        return;
    QStringList &cells = m_rows[row];
    while (cells.size() <= col)
        cells.append(QString());
    cells[col] = text;
}

void CellTable::setRowCount(int rows)
{
    // A negative count means zero; shrinking drops rows from the end, growing adds empty ones.
    rows = qMax(rows, 0);
    while (m_rows.size() > rows)
        m_rows.removeLast();
    while (m_rows.size() < rows)
        m_rows.append(QStringList());
}

void CellTable::setColCount(int cols)
{
    // Narrowing cuts the stored cells of every row, so widening again does not bring them back.
    m_cols = qMax(cols, 0);
    for (QStringList &cells : m_rows) {
        while (cells.size() > m_cols)
            cells.removeLast();
    }
}

bool isFixedGrid(const GridCells &grid)
{
    return grid.Cells(3, 0) == NoLink;
}

bool isTableWindow(const GridCells &grid)
{
    return !isFixedGrid(grid);
}

bool isReportGrid(const GridCells &grid)
{
    // Report and sort grids differ only in (4,0): "-2" marks the sort grid, any other text a
    // report grid.
    return isFixedGrid(grid) && grid.Cells(4, 0) != QLatin1String("-2");
}

bool isSortGrid(const GridCells &grid)
{
    return isFixedGrid(grid) && grid.Cells(4, 0) == QLatin1String("-2");
}

bool isEmptyRow(const GridCells &grid, int row)
{
    return grid.Cells(1, row).isEmpty();
}

bool HasRowText(const GridCells &grid, const QString &text)
{
    for (int r = 1; r < grid.RowCount(); ++r) {
        if (grid.Cells(1, r) == text)
            return true;
    }
    return false;
}

int AppendRow(GridCells &grid)
{
    // Example: with rows 0 to 3 and row 3 empty, row 3 is reused; with row 3 filled, row 4 is
    // added. A grid with no rows gets rows 0 and 1 and returns 1.
    int row = grid.RowCount() - 1;
    if (row < 1 || !isEmptyRow(grid, row)) {
        row = qMax(grid.RowCount(), 1);
        grid.setRowCount(row + 1);
    }
    grid.setCells(4, row, NoLink);
    grid.setCells(5, row, NoLink);
    return row;
}

int InsertRowAt(GridCells &grid, int row)
{
    if (row >= grid.RowCount())
        return AppendRow(grid);
    if (isEmptyRow(grid, row))
        return row;
    // Rows shift down starting at the bottom, so none is overwritten before it is copied; the
    // opened row is then cleared in every column.
    grid.setRowCount(grid.RowCount() + 1);
    for (int r = grid.RowCount() - 1; r > row; --r)
        grid.setRows(r, grid.Rows(r - 1));
    grid.setRows(row, QStringList());
    grid.setCells(4, row, NoLink);
    grid.setCells(5, row, NoLink);
    return row;
}

void DeleteRow(GridCells &grid, int row)
{
    if (row < 1 || row >= grid.RowCount())
        return;
    // Two rows or fewer means row 1 is the only data row; it is cleared so the grid keeps one data
    // row.
    if (grid.RowCount() <= 2) {
        grid.setRows(row, QStringList());
        return;
    }
    for (int r = row; r < grid.RowCount() - 1; ++r)
        grid.setRows(r, grid.Rows(r + 1));
    grid.setRowCount(grid.RowCount() - 1);
}

void MoveRow(GridCells &grid, int from, int to)
{
    const int last = grid.RowCount() - 1;
    if (from < 1 || from > last || to < 1 || to > last || from == to)
        return;
    // Only cells 1 to 5 move; column 0 stays where it is. Example: from 2 to 4 puts row 3 in 2,
    // row 4 in 3 and the old row 2 in 4.
    QStringList kept;
    for (int c = 1; c <= 5; ++c)
        kept.append(grid.Cells(c, from));
    const int step = from < to ? 1 : -1;
    for (int r = from; r != to; r += step) {
        for (int c = 1; c <= 5; ++c)
            grid.setCells(c, r, grid.Cells(c, r + step));
    }
    for (int c = 1; c <= 5; ++c)
        grid.setCells(c, to, kept.at(c - 1));
}

} // namespace designer
