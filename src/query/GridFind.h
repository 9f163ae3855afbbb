// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QPoint>
#include <QPointer>

class QCheckBox;
class QLineEdit;
class QTableView;
class TDataSource;

namespace db {
class DataSet;
}

namespace query {

// The next cell after (row, column), reading row by row, whose text contains text; x is the
// column, y the row, (-1, -1) when there is none. Cells are compared by the text the grid shows;
// NULL cells never match. Start at (-1, ...) or (row, -1) to include the first row or cell.
QPoint findNextCell(const db::DataSet *ds, const QString &text, int row, int column, bool matchCase);

// The grid's find dialog (Ctrl+F): modeless, finds the next cell from the grid's current cell on
// and makes it current, which moves the record too.
class TGridFind : public QDialog
{
    Q_OBJECT
public:
    TGridFind(QTableView *grid, TDataSource *source, QWidget *parent = nullptr);

    bool FindNext(); // true when a cell was found

private:
    QPointer<QTableView> m_grid;
    QPointer<TDataSource> m_source;
    QLineEdit *m_text;
    QCheckBox *m_matchCase;
};

} // namespace query
