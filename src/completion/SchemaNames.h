// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace completion {

// One table, view or stored procedure of a database, with a table's or view's columns in order.
struct SchemaObject
{
    enum Kind { Table, View, Procedure };
    QString schema;
    QString name;
    Kind kind = Table;
    QStringList columns;
};

// The names of one database that completion offers, as read from its catalog.
class SchemaNames
{
public:
    QString database;
    QStringList databases; // of the server
    QStringList schemas;
    QList<SchemaObject> objects;

    // Builds the lookup by name; call once the lists are filled.
    void index();
    // The object named so (any case); schema empty: dbo's first, else the first of any schema.
    const SchemaObject *find(const QString &schema, const QString &name) const;
    bool hasSchema(const QString &name) const;

private:
    QHash<QString, QList<int>> m_byName; // lower-case name -> objects
};

// A name as it must be written: bracketed (a "]" doubled) when it is no regular identifier or
// is a reserved word, else as it is.
QString writtenName(const QString &name);

} // namespace completion
