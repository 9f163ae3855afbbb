// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/BatchStatement.h"

#include "db/DbError.h"
#include "db/FieldTypeMapping.h"

#include <QStringList>

namespace db {

namespace {

bool isNullValue(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

// A column that can find its row again: not approximate (equality after a round trip is not
// guaranteed) and not a long value the server cannot compare.
bool comparable(const Field &f)
{
    if (f.baseColumn.isEmpty())
        return false;
    const core::ServerType &type = serverTypeOf(f);
    return type.form != ValueForm::Float && type.size != core::SizeRule::Long;
}

// WHERE clause that finds the row with the given original values: by its key, plus the original
// values of the columns an update changes, so that a change made meanwhile by someone else is
// not overwritten unseen; without a key by every comparable column.
QString whereClause(const ResultSource &source, const QList<QVariant> &original, BatchStatement &st,
                    const QList<int> &changed = {})
{
    QList<int> identity = source.keyColumns;
    if (!identity.isEmpty())
        for (int c : changed)
            if (!identity.contains(c) && comparable(source.fields.at(c)))
                identity.append(c);
    if (identity.isEmpty())
        for (int c = 0; c < static_cast<int>(source.fields.size()); ++c)
            if (comparable(source.fields.at(c)))
                identity.append(c);
    if (identity.isEmpty())
        throw DbError(QStringLiteral("No column of the result can identify the row in %1.")
                          .arg(qualifiedTableName(source)));
    QStringList terms;
    for (int c : identity) {
        const QString column = bracketed(source.fields.at(c).baseColumn);
        const QVariant v = original.value(c);
        if (isNullValue(v)) {
            terms.append(column + QLatin1String(" IS NULL"));
        } else if (const core::ServerType &type = serverTypeOf(source.fields.at(c));
                   type.form == ValueForm::DateTime && !type.has(core::TypeFlag::Fine)) {
            // datetime and smalldatetime round to their own steps (1/300 s, minutes); a value
            // compared in a finer type would never match the stored one.
            terms.append(column + QStringLiteral(" = CAST(? AS %1)").arg(QLatin1String(type.name)));
            st.values.append(v);
            st.columns.append(c);
        } else {
            terms.append(column + QLatin1String(" = ?"));
            st.values.append(v);
            st.columns.append(c);
        }
    }
    return QStringLiteral(" WHERE ") + terms.join(QLatin1String(" AND "));
}

bool writable(const Field &f)
{
    return !f.readOnly && !f.baseColumn.isEmpty();
}

} // namespace

bool sameValue(const QVariant &a, const QVariant &b)
{
    if (isNullValue(a) || isNullValue(b))
        return isNullValue(a) == isNullValue(b);
    return a == b;
}

BatchStatement updateStatement(const ResultSource &source, const QList<QVariant> &original,
                               const QList<QVariant> &current)
{
    BatchStatement st;
    QStringList sets;
    for (int c = 0; c < static_cast<int>(source.fields.size()); ++c) {
        const Field &f = source.fields.at(c);
        if (!writable(f) || sameValue(original.value(c), current.value(c)))
            continue;
        sets.append(bracketed(f.baseColumn) + QLatin1String(" = ?"));
        st.values.append(current.value(c));
        st.columns.append(c);
    }
    if (sets.isEmpty())
        return {};
    st.sql = QStringLiteral("UPDATE ") + qualifiedTableName(source) + QStringLiteral(" SET ")
             + sets.join(QLatin1String(", "));
    const QList<int> changed = st.columns;
    st.sql += whereClause(source, original, st, changed);
    return st;
}

BatchStatement insertStatement(const ResultSource &source, const QList<QVariant> &current)
{
    BatchStatement st;
    QStringList names;
    for (int c = 0; c < static_cast<int>(source.fields.size()); ++c) {
        const Field &f = source.fields.at(c);
        // NULLs are left out so that the table's defaults apply.
        if (!writable(f) || isNullValue(current.value(c)))
            continue;
        names.append(bracketed(f.baseColumn));
        st.values.append(current.value(c));
        st.columns.append(c);
    }
    st.sql = QStringLiteral("INSERT INTO ") + qualifiedTableName(source);
    if (names.isEmpty()) {
        st.sql += QStringLiteral(" DEFAULT VALUES");
    } else {
        QStringList marks;
        for (qsizetype i = 0; i < names.size(); ++i)
            marks.append(QStringLiteral("?"));
        st.sql += QStringLiteral(" (") + names.join(QLatin1String(", ")) + QStringLiteral(") VALUES (")
                  + marks.join(QLatin1String(", ")) + QLatin1Char(')');
    }
    if (source.identityColumn >= 0) {
        // The count comes along: the driver may pass over the insert's own count.
        st.sql += QStringLiteral("; SELECT @@ROWCOUNT, SCOPE_IDENTITY()");
        st.identityColumn = source.identityColumn;
    }
    return st;
}

BatchStatement deleteStatement(const ResultSource &source, const QList<QVariant> &original)
{
    BatchStatement st;
    st.sql = QStringLiteral("DELETE FROM ") + qualifiedTableName(source);
    st.sql += whereClause(source, original, st);
    return st;
}

} // namespace db
