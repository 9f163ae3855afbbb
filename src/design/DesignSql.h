// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace design {

class DesignModel;

struct SqlOptions
{
    enum Style
    {
        Simple = 0,
        Complex = 2 // table aliases and double-quoted field names
    };
    int style = Simple;
    bool fullDatabaseName = false; // database name in front of each table in FROM
    bool distinct = false;
};

// The four pieces of a generated SELECT. Each is empty or starts with its keyword.
struct GeneratedSql
{
    QString select;
    QString from;
    QString where;
    QString order;
    bool hasSelectList = false; // false: nothing to report, select stays empty

    // The pieces always joined with single blanks, also where a piece is empty.
    QString text() const;
};

// The design as one SELECT statement: FROM lists every distinct table once in sorted order, WHERE
// has one condition per link (dragged-from field = dropped-on field), ORDER BY comes from the
// Sort list and the select list from the Report Fields list. The design keeps two changes: every
// table and entry gets its table's alias letter, and sort fields missing from the Report Fields
// list are appended to it, where the user sees them. Generating twice gives the same text.
GeneratedSql generateSql(DesignModel &model, const SqlOptions &options);

} // namespace design
