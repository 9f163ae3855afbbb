// SPDX-License-Identifier: GPL-3.0-or-later
#include "design/DesignModel.h"

namespace design {

const Table &DesignModel::addTable(const QString &database, const QString &name, const QStringList &fields)
{
    Table table;
    table.number = ++m_lastNumber;
    table.database = database;
    table.name = name;
    table.fields = fields;
    m_tables.append(table);
    return m_tables.last();
}

const Table *DesignModel::table(int number) const
{
    for (const Table &t : m_tables) {
        if (t.number == number)
            return &t;
    }
    return nullptr;
}

Table *DesignModel::tableRef(int number)
{
    return const_cast<Table *>(std::as_const(*this).table(number));
}

void DesignModel::removeTable(int number)
{
    const Table *gone = table(number);
    if (!gone)
        return;
    const QString database = gone->database;
    const QString name = gone->name;
    m_tables.removeIf([number](const Table &t) { return t.number == number; });
    for (Table &t : m_tables)
        t.links.removeIf([number](const auto &link) { return link.value().table == number; });

    // An entry whose table has left the surface would name a table the statement no longer has;
    // another window of the same table keeps it.
    const bool stillShown = std::any_of(m_tables.cbegin(), m_tables.cend(), [&](const Table &t) {
        return t.name.compare(name, Qt::CaseInsensitive) == 0 && t.database.compare(database, Qt::CaseInsensitive) == 0;
    });
    if (stillShown)
        return;
    const auto orphan = [&](const Entry &e) {
        return e.table.compare(name, Qt::CaseInsensitive) == 0 && e.database.compare(database, Qt::CaseInsensitive) == 0;
    };
    m_report.removeIf(orphan);
    m_sort.removeIf(orphan);
}

void DesignModel::removeAllTables()
{
    m_tables.clear();
}

bool DesignModel::link(FieldRef from, FieldRef to)
{
    Table *source = tableRef(from.table);
    const Table *target = table(to.table);
    if (!source || !target || from.table == to.table)
        return false;
    if (from.field < 0 || from.field >= source->fields.size() || to.field < 0 || to.field >= target->fields.size())
        return false;
    source->links.insert(from.field, to);
    return true;
}

void DesignModel::unlink(FieldRef from)
{
    if (Table *source = tableRef(from.table))
        source->links.remove(from.field);
}

std::optional<FieldRef> DesignModel::linkOf(FieldRef from) const
{
    const Table *source = table(from.table);
    if (!source || !source->links.contains(from.field))
        return std::nullopt;
    return source->links.value(from.field);
}

Entry DesignModel::entryFor(FieldRef field) const
{
    const Table *source = table(field.table);
    if (!source || field.field < 0 || field.field >= source->fields.size())
        return Entry();
    return Entry{source->database, source->name, source->fields.at(field.field), QString()};
}

void DesignModel::setAlias(int number, const QString &alias)
{
    if (Table *t = tableRef(number))
        t->alias = alias;
}

} // namespace design
