// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "design/EntryList.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace design {

// A field of a table on the surface: the table's number and the field's position (from 0).
struct FieldRef
{
    int table = 0;
    int field = -1;
    bool operator==(const FieldRef &other) const { return table == other.table && field == other.field; }
    bool operator!=(const FieldRef &other) const { return !(*this == other); }
};

// A table (or view) dropped on the surface. The same table may be on the surface twice, each time
// with a number of its own.
struct Table
{
    int number = 0;
    QString database; // the tree's database node above the table
    QString name;     // as the tree shows it: "dbo.Orders"
    QStringList fields;
    QMap<int, FieldRef> links; // field position -> the field it was dragged onto
    QString alias;             // given by the last generation
};

// What the visual query designer holds: the tables on the surface in the order they came, the
// links between their fields, and the Report Fields and Sort lists. Every change keeps it whole:
// a link always joins two fields of tables on the surface, and an entry of the fixed lists names
// a table on the surface (or its window was cleared away with File New).
class DesignModel
{
public:
    // A new table, numbered one past the last number ever given out.
    const Table &addTable(const QString &database, const QString &name, const QStringList &fields);
    // A table that could not be added still uses up its number: numbers count the drops.
    void skipNumber() { ++m_lastNumber; }
    // Takes the table off with every link into or out of it and the entries that name it.
    void removeTable(int number);
    // Takes every table off; the numbers given out are not given again.
    void removeAllTables();

    const QList<Table> &tables() const { return m_tables; }
    const Table *table(int number) const;

    // Joins from to to; a field has one link at most, so a new one replaces the old. False (and
    // nothing done) when either field is not on the surface or both are in one table.
    bool link(FieldRef from, FieldRef to);
    void unlink(FieldRef from);
    std::optional<FieldRef> linkOf(FieldRef from) const;

    EntryList &report() { return m_report; }
    const EntryList &report() const { return m_report; }
    EntryList &sort() { return m_sort; }
    const EntryList &sort() const { return m_sort; }

    // The entry for a field of a table on the surface, as a drop on a fixed list makes it.
    Entry entryFor(FieldRef field) const;

    // Generation writes the alias letters here.
    void setAlias(int number, const QString &alias);

private:
    Table *tableRef(int number);

    QList<Table> m_tables;
    int m_lastNumber = 0;
    EntryList m_report;
    EntryList m_sort;
};

} // namespace design
