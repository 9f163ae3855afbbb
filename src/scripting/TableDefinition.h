// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scripting/ObjectName.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace scripting {

// What scripting knows of an object: its catalog id, name and kind.
enum class ObjectKind { Table, View, Procedure, ScalarFunction, InlineFunction, TableFunction, Other };

struct CatalogObject
{
    int id = 0;
    ObjectName name;
    ObjectKind kind = ObjectKind::Other;

    bool isFunction() const
    {
        return kind == ObjectKind::ScalarFunction || kind == ObjectKind::InlineFunction
               || kind == ObjectKind::TableFunction;
    }
    bool isModule() const { return kind == ObjectKind::View || kind == ObjectKind::Procedure || isFunction(); }
};

// A column's declared type as sys.columns and sys.parameters tell it.
struct DeclaredType
{
    QString name; // sys.types name
    int maxLength = 0; // bytes; -1 for (max)
    int precision = 0;
    int scale = 0;

    QString text() const; // "nvarchar(40)", "decimal(10, 2)", "varchar(max)", "int"
};

struct ColumnDefinition
{
    QString name;
    DeclaredType type;
    QString collation; // "" when the type has none
    bool nullable = true;
    bool sparse = false;
    bool rowGuid = false;
    bool identity = false;
    QString identitySeed, identityIncrement;
    bool computed = false;
    QString computedDefinition;
    bool persisted = false;
    QString defaultName, defaultDefinition; // "" when the column has no default
    bool rowVersion() const { return type.name == QLatin1String("timestamp"); }
    bool writable() const { return !identity && !computed && !rowVersion(); }
};

struct IndexColumn
{
    QString name;
    bool descending = false;
};

// An index, also the one behind a PRIMARY KEY or UNIQUE constraint.
struct IndexDefinition
{
    QString name;
    bool primaryKey = false;
    bool uniqueConstraint = false;
    bool unique = false;
    bool clustered = false;
    QList<IndexColumn> keys;
    QStringList included;
    QString filter; // "" without one

    bool isConstraint() const { return primaryKey || uniqueConstraint; }
};

struct ForeignKeyDefinition
{
    QString name;
    ObjectName referenced;
    QStringList columns, referencedColumns;
    QString onDelete, onUpdate; // sys.foreign_keys' words: NO_ACTION, CASCADE, SET_NULL, SET_DEFAULT
    bool notForReplication = false;
    bool disabled = false;
};

struct CheckDefinition
{
    QString name;
    QString definition;
    QString column; // the column it was declared with, "" for a table-level check
    bool notForReplication = false;
    bool disabled = false;
};

struct TableDefinition
{
    ObjectName name;
    QString databaseCollation;
    QList<ColumnDefinition> columns;
    QList<IndexDefinition> indexes;
    QList<ForeignKeyDefinition> foreignKeys;
    QList<CheckDefinition> checks;
    QStringList triggers; // their definitions, as the server keeps them

    // The primary key's columns, or else the first unique constraint's; empty for neither.
    QStringList keyColumns() const;
};

struct ParameterDefinition
{
    QString name; // with its @
    DeclaredType type;
    bool output = false;
};

} // namespace scripting
