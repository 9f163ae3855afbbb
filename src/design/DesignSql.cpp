// SPDX-License-Identifier: GPL-3.0-or-later
#include "design/DesignSql.h"

#include "design/DesignModel.h"
#include "design/SqlNames.h"

#include <QCollator>

namespace design {

namespace {

// One FROM item: the names as the first table of its kind held them.
struct FromItem
{
    QString key; // qualified name, compared without regard to case
    QString database;
    QString table;
};

class Generator
{
public:
    Generator(DesignModel &model, const SqlOptions &options) : m_model(model), m_options(options)
    {
        m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    }

    QString fromAndAliases();
    QString where() const;
    QString order();
    QString select(bool &made) const;

private:
    bool complex() const { return m_options.style == SqlOptions::Complex; }
    QString qualifiedName(const QString &database, const QString &table) const;
    int find(const QString &key) const;
    QString linkFieldRef(const Table &table, int field) const;
    QString columnRef(const Entry &entry) const;

    DesignModel &m_model;
    const SqlOptions &m_options;
    QCollator m_collator;
    QList<FromItem> m_items; // kept sorted, no two comparing equal
};

QString Generator::qualifiedName(const QString &database, const QString &table) const
{
    if (m_options.fullDatabaseName && !database.isEmpty())
        return database + QLatin1Char('.') + table;
    return table;
}

int Generator::find(const QString &key) const
{
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_collator.compare(m_items.at(i).key, key) == 0)
            return i;
    }
    return -1;
}

QString Generator::linkFieldRef(const Table &table, int field) const
{
    if (complex())
        return table.alias + QLatin1Char('.') + doubleQuoted(table.fields.at(field));
    return quoteTableName(table.name) + QLatin1Char('.') + quoteName(table.fields.at(field));
}

QString Generator::columnRef(const Entry &entry) const
{
    if (complex())
        return entry.alias + QLatin1Char('.') + doubleQuoted(entry.field);
    return quoteName(entry.field);
}

QString Generator::fromAndAliases()
{
    for (const Table &table : m_model.tables()) {
        const QString key = qualifiedName(table.database, table.name);
        if (find(key) >= 0)
            continue;
        int at = 0;
        while (at < m_items.size() && m_collator.compare(m_items.at(at).key, key) < 0)
            ++at;
        m_items.insert(at, {key, table.database, table.name});
    }

    for (const Table &table : m_model.tables())
        m_model.setAlias(table.number, aliasName(find(qualifiedName(table.database, table.name))));
    for (EntryList *list : {&m_model.report(), &m_model.sort()}) {
        for (int r = 0; r < list->size(); ++r) {
            const Entry &entry = list->at(r);
            if (entry.isEmpty())
                continue;
            // An entry whose table is not on the surface keeps the letter it had.
            const int i = find(qualifiedName(entry.database, entry.table));
            if (i >= 0)
                list->setAlias(r, aliasName(i));
        }
    }

    QStringList from;
    for (int i = 0; i < m_items.size(); ++i) {
        const FromItem &item = m_items.at(i);
        QString text = quoteTableName(item.table);
        if (m_options.fullDatabaseName && !item.database.isEmpty())
            text = quoteName(item.database) + QLatin1Char('.') + text;
        if (complex())
            text += QLatin1Char(' ') + aliasName(i);
        from.append(text);
    }
    return from.isEmpty() ? QString() : QStringLiteral("FROM ") + from.join(QStringLiteral(", "));
}

QString Generator::where() const
{
    QStringList conditions;
    for (const Table &source : m_model.tables()) {
        for (auto link = source.links.cbegin(); link != source.links.cend(); ++link) {
            const Table *target = m_model.table(link.value().table);
            if (!target)
                continue;
            conditions.append(QLatin1Char('(') + linkFieldRef(source, link.key()) + QStringLiteral(" = ")
                              + linkFieldRef(*target, link.value().field) + QLatin1Char(')'));
        }
    }
    return conditions.isEmpty() ? QString() : QStringLiteral("WHERE ") + conditions.join(QStringLiteral(" AND "));
}

QString Generator::order()
{
    QStringList columns;
    EntryList &report = m_model.report();
    for (const Entry &entry : m_model.sort().rows()) {
        if (entry.isEmpty())
            continue;
        if (!report.contains(entry.text()))
            report.append(entry);
        columns.append(columnRef(entry));
    }
    return columns.isEmpty() ? QString() : QStringLiteral("ORDER BY ") + columns.join(QStringLiteral(", "));
}

QString Generator::select(bool &made) const
{
    const EntryList &report = m_model.report();
    made = !report.at(0).isEmpty();
    if (!made)
        return QString();
    QStringList columns;
    for (const Entry &entry : report.rows()) {
        if (!entry.isEmpty())
            columns.append(columnRef(entry));
    }
    return (m_options.distinct ? QStringLiteral("SELECT DISTINCT ") : QStringLiteral("SELECT "))
           + columns.join(QStringLiteral(", "));
}

} // namespace

QString GeneratedSql::text() const
{
    return select + QLatin1Char(' ') + from + QLatin1Char(' ') + where + QLatin1Char(' ') + order;
}

GeneratedSql generateSql(DesignModel &model, const SqlOptions &options)
{
    // The alias letters come first, the others read them; the sort fields join the Report
    // Fields list before the select list is made of it.
    Generator generator(model, options);
    GeneratedSql sql;
    sql.from = generator.fromAndAliases();
    sql.where = generator.where();
    sql.order = generator.order();
    sql.select = generator.select(sql.hasSelectList);
    return sql;
}

} // namespace design
