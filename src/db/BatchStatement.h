// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "db/Field.h"
#include "db/ResultSource.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace db {

// One parameterized statement of a batch update: the SQL with '?' markers and the values bound
// to them in order (with the field each value belongs to, which gives its SQL type).
struct BatchStatement
{
    QString sql;
    QList<QVariant> values;
    QList<int> columns;
    // An insert into a table with an identity column also selects the value the server chose
    // (SCOPE_IDENTITY() in the same batch, so in the same scope, with @@ROWCOUNT beside it);
    // -1 when it does not.
    int identityColumn = -1;
    bool isEmpty() const { return sql.isEmpty(); }
};

// Statement builders. original/current are the row's values by field; NULL is an invalid
// QVariant. The row is found by the source's key columns (for an update also by the original
// values of the columns it changes), or when the key is not all in the result by every comparable
// column (text, ntext, image, xml, float, real and (max) columns
// cannot be compared), with IS NULL for NULLs. Throw DbError when nothing can identify a row.
BatchStatement updateStatement(const ResultSource &source, const QList<QVariant> &original,
                               const QList<QVariant> &current); // empty when nothing changed
BatchStatement insertStatement(const ResultSource &source, const QList<QVariant> &current);
BatchStatement deleteStatement(const ResultSource &source, const QList<QVariant> &original);

bool sameValue(const QVariant &a, const QVariant &b);

} // namespace db
