// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "designer/GridCells.h"

#include <QList>
#include <QString>

namespace designer {

// Turns the designer's grids into one SELECT statement, piece by piece. The grids are given in
// the order they were created; the Sort grid and the Report Fields grid are the last of each.
// Call the four steps in this order: the alias letters must be in place before the others read
// them, and the sort fields join the Report Fields grid before the select list is made.
class DesignSql
{
public:
    enum Style
    {
        Simple = 0,
        Complex = 2 // table aliases and double-quoted field names
    };

    int ServerType = Simple;
    bool FullDBName = false; // database name in front of each table in FROM
    bool Distinct = false;

    QString DataSelect;
    QString DataFrom;
    QString DataWhere;
    QString DataOrder;

    // FROM, one item per distinct table in sorted order; writes alias letters into cell 5 of
    // the table windows' title rows and of the fixed grids' rows.
    void CreateAliasNames(const QList<GridCells *> &grids);
    // WHERE, one condition per link: dragged-from field = dropped-on field.
    void ProduceTableLinkSQL(const QList<GridCells *> &grids);
    // ORDER BY from the Sort grid; sort fields missing from the Report Fields grid are appended
    // to it.
    void ProduceOrderSQl(const QList<GridCells *> &grids);
    // The select list from the Report Fields grid. False when there is nothing to select (its
    // first data row is empty): DataSelect stays empty.
    bool ProduceSelectSQL(const QList<GridCells *> &grids);

    // The four pieces always joined with single blanks, also where a piece is empty.
    QString statement() const;

    static GridCells *sortGrid(const QList<GridCells *> &grids);
    static GridCells *reportGrid(const QList<GridCells *> &grids);

private:
    QString qualifiedName(const QString &database, const QString &table) const;
    QString linkFieldRef(const GridCells &table, int row) const;
    QString columnRef(const GridCells &grid, int row) const;
};

} // namespace designer
