// SPDX-License-Identifier: GPL-3.0-or-later
#include "scripting/TableScript.h"

#include <QStringList>

namespace scripting {

namespace {

const QString Indent = QStringLiteral("    ");

QString quotedList(const QStringList &names)
{
    QStringList out;
    for (const QString &name : names)
        out.append(quotedName(name));
    return out.join(QLatin1String(", "));
}

// Every key gets an explicit ASC or DESC, e.g. a quoted "a ASC, b DESC".
QString keyList(const QList<IndexColumn> &columns)
{
    QStringList out;
    for (const IndexColumn &column : columns)
        out.append(quotedName(column.name) + (column.descending ? QLatin1String(" DESC") : QLatin1String(" ASC")));
    return out.join(QLatin1String(", "));
}

QString checkText(const CheckDefinition &check)
{
    // NOT FOR REPLICATION goes between CHECK and the expression, which is used as the server
    // returned it.
    return QStringLiteral("CONSTRAINT %1 CHECK %2%3")
        .arg(quotedName(check.name), check.notForReplication ? QStringLiteral("NOT FOR REPLICATION ") : QString(),
             check.definition);
}

QString columnText(const TableDefinition &table, const ColumnDefinition &c)
{
    QString text = Indent + quotedName(c.name) + QLatin1Char(' ');
    // A computed column takes only its expression and PERSISTED; type, collation, identity,
    // default and inline checks are not written for it, and NOT NULL appears only with PERSISTED.
    if (c.computed) {
        text += QLatin1String("AS ") + c.computedDefinition;
        if (c.persisted)
            text += c.nullable ? QLatin1String(" PERSISTED") : QLatin1String(" PERSISTED NOT NULL");
        return text;
    }
    text += c.type.text();
    // The collation is written only when it differs from the database's, so columns using the
    // default collation stay short.
    if (!c.collation.isEmpty() && c.collation != table.databaseCollation)
        text += QLatin1String(" COLLATE ") + c.collation;
    if (c.sparse)
        text += QLatin1String(" SPARSE");
    if (c.identity)
        text += QStringLiteral(" IDENTITY(%1, %2)").arg(c.identitySeed, c.identityIncrement);
    if (c.rowGuid)
        text += QLatin1String(" ROWGUIDCOL");
    text += c.nullable ? QLatin1String(" NULL") : QLatin1String(" NOT NULL");
    if (!c.defaultDefinition.isEmpty())
        text += QStringLiteral(" CONSTRAINT %1 DEFAULT %2").arg(quotedName(c.defaultName), c.defaultDefinition);
    // Checks recorded against this column are written inline here; createTableText adds only those
    // with an empty column, so no check is written twice.
    for (const CheckDefinition &check : table.checks)
        if (check.column == c.name)
            text += QLatin1Char(' ') + checkText(check);
    return text;
}

QString switchedOff(const ObjectName &table, const QString &constraint)
{
    // Used after a constraint has been created, to leave it disabled as it was on the server.
    return batch(QStringLiteral("ALTER TABLE %1 NOCHECK CONSTRAINT %2").arg(table.quoted(), quotedName(constraint)));
}

QString action(const QString &verb, const QString &word)
{
    // NO_ACTION is the default, so it and an empty word add nothing; other words lose their
    // underscores, e.g. SET_NULL gives " ON DELETE SET NULL".
    if (word.isEmpty() || word == QLatin1String("NO_ACTION"))
        return QString();
    return QStringLiteral(" ON %1 %2").arg(verb, QString(word).replace(QLatin1Char('_'), QLatin1Char(' ')));
}

} // namespace

QString batch(const QString &statement)
{
    // The statement gets a semicolon, then GO on its own line: "X" becomes "X;\nGO\n".
    return statement + QLatin1String(";\nGO\n");
}

QString createTableText(const TableDefinition &table)
{
    // The body lists columns first, then PRIMARY KEY and UNIQUE constraints, then table-level
    // checks, joined with ",\n" inside the parentheses.
    QStringList lines;
    for (const ColumnDefinition &column : table.columns)
        lines.append(columnText(table, column));
    for (const IndexDefinition &index : table.indexes) {
        // Plain indexes are left to indexesText, so the two functions together cover each index
        // once.
        if (!index.isConstraint())
            continue;
        lines.append(Indent + QStringLiteral("CONSTRAINT %1 %2 %3 (%4)")
                                  .arg(quotedName(index.name),
                                       index.primaryKey ? QStringLiteral("PRIMARY KEY") : QStringLiteral("UNIQUE"),
                                       index.clustered ? QStringLiteral("CLUSTERED") : QStringLiteral("NONCLUSTERED"),
                                       keyList(index.keys)));
    }
    for (const CheckDefinition &check : table.checks)
        if (check.column.isEmpty())
            lines.append(Indent + checkText(check));
    QString text = batch(QStringLiteral("CREATE TABLE %1 (\n%2\n)").arg(table.name.quoted(),
                                                                         lines.join(QLatin1String(",\n"))));
    // Disabled checks, column-level ones included, are created enabled inside CREATE TABLE and
    // switched off in later batches, which need the table to exist.
    for (const CheckDefinition &check : table.checks)
        if (check.disabled)
            text += switchedOff(table.name, check.name);
    return text;
}

QString indexesText(const TableDefinition &table)
{
    QString text;
    for (const IndexDefinition &index : table.indexes) {
        // Constraint indexes were written by createTableText and are skipped here.
        if (index.isConstraint())
            continue;
        QString statement = QStringLiteral("CREATE %1%2 INDEX %3 ON %4 (%5)")
                                .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(),
                                     index.clustered ? QStringLiteral("CLUSTERED") : QStringLiteral("NONCLUSTERED"),
                                     quotedName(index.name), table.name.quoted(), keyList(index.keys));
        if (!index.included.isEmpty())
            statement += QStringLiteral(" INCLUDE (%1)").arg(quotedList(index.included));
        if (!index.filter.isEmpty())
            statement += QLatin1String(" WHERE ") + index.filter;
        text += batch(statement);
    }
    return text;
}

QString triggersText(const TableDefinition &table)
{
    QString text;
    // Trigger text is not passed through batch: no semicolon is added, only the GO line after it.
    for (const QString &trigger : table.triggers)
        text += trigger + QLatin1String("\nGO\n");
    return text;
}

QString foreignKeysText(const TableDefinition &table)
{
    QString text;
    for (const ForeignKeyDefinition &key : table.foreignKeys) {
        // A disabled key is added WITH NOCHECK so existing rows are not validated, then also
        // switched off with NOCHECK CONSTRAINT; an enabled key is added WITH CHECK.
        text += batch(QStringLiteral("ALTER TABLE %1 WITH %2 ADD CONSTRAINT %3 FOREIGN KEY (%4) REFERENCES %5 (%6)%7%8%9")
                          .arg(table.name.quoted(), key.disabled ? QStringLiteral("NOCHECK") : QStringLiteral("CHECK"),
                               quotedName(key.name), quotedList(key.columns), key.referenced.quoted(),
                               quotedList(key.referencedColumns), action(QStringLiteral("DELETE"), key.onDelete),
                               action(QStringLiteral("UPDATE"), key.onUpdate),
                               key.notForReplication ? QStringLiteral(" NOT FOR REPLICATION") : QString()));
        if (key.disabled)
            text += switchedOff(table.name, key.name);
    }
    return text;
}

} // namespace scripting
