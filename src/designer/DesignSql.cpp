// SPDX-License-Identifier: GPL-3.0-or-later
#include "designer/DesignSql.h"

#include "designer/SqlNames.h"

#include <QCollator>

namespace designer {

namespace {

// One FROM item: the names as the first table window showed them.
struct TableItem
{
    QString key; // qualified name, compared without regard to case
    QString database;
    QString table;
};

} // namespace

// The key that tells FROM items apart: with FullDBName and a database it is "database.table", else
// the table alone, so without FullDBName the same table name in two databases counts as one item.
// Nothing is quoted here; quoting happens only when FROM is written.
QString DesignSql::qualifiedName(const QString &database, const QString &table) const
{
    if (FullDBName && !database.isEmpty())
        return database + QLatin1Char('.') + table;
    return table;
}

// One side of a link condition, read from a table window. Row 0 holds the table name in cell 1
// and, after CreateAliasNames, its alias in cell 5; the field row holds the field name in cell 1.
// Complex style gives alias."field", the others quoted table.field.
QString DesignSql::linkFieldRef(const GridCells &table, int row) const
{
    if (ServerType == Complex)
        return table.Cells(5, 0) + QLatin1Char('.') + doubleQuoted(table.Cells(1, row));
    return quoteTableName(table.Cells(1, 0)) + QLatin1Char('.') + quoteName(table.Cells(1, row));
}

// A column of a fixed grid: cell 4 holds the field and cell 5 the alias CreateAliasNames wrote for
// that row. Only Complex style uses the alias; the others give the quoted field alone.
QString DesignSql::columnRef(const GridCells &grid, int row) const
{
    if (ServerType == Complex)
        return grid.Cells(5, row) + QLatin1Char('.') + doubleQuoted(grid.Cells(4, row));
    return quoteName(grid.Cells(4, row));
}

GridCells *DesignSql::sortGrid(const QList<GridCells *> &grids)
{
    // Searching from the back returns the last matching grid; the result is nullptr when none
    // matches.
    for (auto it = grids.crbegin(); it != grids.crend(); ++it) {
        if (isSortGrid(**it))
            return *it;
    }
    return nullptr;
}

GridCells *DesignSql::reportGrid(const QList<GridCells *> &grids)
{
    for (auto it = grids.crbegin(); it != grids.crend(); ++it) {
        if (isReportGrid(**it))
            return *it;
    }
    return nullptr;
}

void DesignSql::CreateAliasNames(const QList<GridCells *> &grids)
{
    // Emptied first, so with no table window DataFrom stays empty.
    DataFrom.clear();
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // items is built by insertion in collator order, and find searches it linearly with the same
    // case-insensitive collator, so "Orders" and "orders" are one item. An item's index is the
    // number passed to aliasName.
    QList<TableItem> items; // kept sorted, no two comparing equal
    const auto find = [&](const QString &key) {
        for (int i = 0; i < items.size(); ++i) {
            if (collator.compare(items.at(i).key, key) == 0)
                return i;
        }
        return -1;
    };

    for (const GridCells *grid : grids) {
        if (!isTableWindow(*grid))
            continue;
        const QString database = grid->Cells(2, 0);
        const QString table = grid->Cells(1, 0);
        const QString key = qualifiedName(database, table);
        // Example: windows Orders, customers and ORDERS, in that order, give items customers (0)
        // and Orders (1); ORDERS is dropped as a duplicate, and both Orders windows later get
        // alias 1.
        if (find(key) >= 0)
            continue;
        int at = 0;
        while (at < items.size() && collator.compare(items.at(at).key, key) < 0)
            ++at;
        items.insert(at, {key, database, table});
    }

    // Second pass, once the order is final. A table window's title row is looked up by its cells 2
    // and 1; a fixed grid row by its database in cell 2 and table in cell 3. A row naming no table
    // window keeps whatever cell 5 held.
    for (GridCells *grid : grids) {
        if (isTableWindow(*grid)) {
            const int i = find(qualifiedName(grid->Cells(2, 0), grid->Cells(1, 0)));
            if (i >= 0)
                grid->setCells(5, 0, aliasName(i));
            continue;
        }
        for (int r = 1; r < grid->RowCount(); ++r) {
            if (isEmptyRow(*grid, r))
                continue;
            const int i = find(qualifiedName(grid->Cells(2, r), grid->Cells(3, r)));
            if (i >= 0)
                grid->setCells(5, r, aliasName(i));
        }
    }

    // Each item becomes the quoted table, prefixed by the quoted database under FullDBName and
    // followed by its alias in Complex style; items keep the sorted order, which is the alias
    // order.
    QStringList from;
    for (int i = 0; i < items.size(); ++i) {
        const TableItem &item = items.at(i);
        QString text = quoteTableName(item.table);
        if (FullDBName && !item.database.isEmpty())
            text = quoteName(item.database) + QLatin1Char('.') + text;
        if (ServerType == Complex)
            text += QLatin1Char(' ') + aliasName(i);
        from.append(text);
    }
    if (!from.isEmpty())
        DataFrom = QStringLiteral("FROM ") + from.join(QStringLiteral(", "));
}

void DesignSql::ProduceTableLinkSQL(const QList<GridCells *> &grids)
{
    // Cell 4 of a table window's field row holds the number of the table it links to (NoLink or
    // empty for none), and cell 5 the target's row. The target is found by the number in cell 3 of
    // its title row; fixed grids carry NoLink there, and NoLink sources are skipped, so they never
    // match.
    DataWhere.clear();
    for (const GridCells *source : grids) {
        if (!isTableWindow(*source))
            continue;
        for (int r = 1; r < source->RowCount(); ++r) {
            const QString targetNumber = source->Cells(4, r);
            if (targetNumber == NoLink || targetNumber.isEmpty())
                continue;
            for (const GridCells *target : grids) {
                if (target->Cells(3, 0) != targetNumber)
                    continue;
                // Example: cell 4 "3" and cell 5 "2" on source row 1 pair that field with row 2 of
                // window number 3. A non-numeric cell 5 reads as 0 and is dropped by the check
                // below.
                const int targetRow = source->Cells(5, r).toInt();
                // A field row removed from under its link would leave half a condition.
                if (source->Cells(1, r).isEmpty() || targetRow < 1 || target->Cells(1, targetRow).isEmpty())
                    break;
                // Conditions are joined with AND under one WHERE; only the first window with the
                // number is used.
                DataWhere += DataWhere.isEmpty() ? QStringLiteral("WHERE ") : QStringLiteral(" AND ");
                DataWhere += QLatin1Char('(') + linkFieldRef(*source, r) + QStringLiteral(" = ")
                             + linkFieldRef(*target, targetRow) + QLatin1Char(')');
                break;
            }
        }
    }
}

void DesignSql::ProduceOrderSQl(const QList<GridCells *> &grids)
{
    // Without both a sort grid and a report grid nothing is produced, and DataOrder stays empty.
    DataOrder.clear();
    GridCells *sort = sortGrid(grids);
    GridCells *report = reportGrid(grids);
    if (!sort || !report)
        return;
    for (int r = 1; r < sort->RowCount(); ++r) {
        if (isEmptyRow(*sort, r))
            continue;
        // A sort field missing from the report grid (matched on the text of cell 1) is copied
        // there whole, alias included, into an empty last data row or a new one, as AppendRow
        // picks it, but without resetting cells 4 and 5.
        if (!HasRowText(*report, sort->Cells(1, r))) {
            int last = report->RowCount() - 1;
            if (last < 1 || !isEmptyRow(*report, last)) {
                last = qMax(report->RowCount(), 1);
                report->setRowCount(last + 1);
            }
            report->setRows(last, sort->Rows(r));
        }
        // Every non-empty sort row is ordered on, whether it was already listed or just copied.
        DataOrder += DataOrder.isEmpty() ? QStringLiteral("ORDER BY ") : QStringLiteral(", ");
        DataOrder += columnRef(*sort, r);
    }
}

bool DesignSql::ProduceSelectSQL(const QList<GridCells *> &grids)
{
    DataSelect.clear();
    const GridCells *report = reportGrid(grids);
    if (!report)
        return false;
    // Only row 1 decides emptiness: with it empty the result is false even when later rows hold
    // fields.
    if (report->RowCount() < 2 || isEmptyRow(*report, 1))
        return false;
    for (int r = 1; r < report->RowCount(); ++r) {
        if (isEmptyRow(*report, r))
            continue;
        // The DISTINCT choice is made once, with the first column.
        if (DataSelect.isEmpty())
            DataSelect = Distinct ? QStringLiteral("SELECT DISTINCT ") : QStringLiteral("SELECT ");
        else
            DataSelect += QStringLiteral(", ");
        DataSelect += columnRef(*report, r);
    }
    return true;
}

QString DesignSql::statement() const
{
    return DataSelect + QLatin1Char(' ') + DataFrom + QLatin1Char(' ') + DataWhere + QLatin1Char(' ') + DataOrder;
}

} // namespace designer
