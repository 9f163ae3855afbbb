// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace scripting {

// A schema-qualified object name as scripts write it.
struct ObjectName
{
    QString schema;
    QString name;

    // "[schema].[name]", each closing bracket doubled.
    QString quoted() const;
    bool operator==(const ObjectName &other) const { return schema == other.schema && name == other.name; }
};

// "[name]" with "]" doubled.
QString quotedName(const QString &name);

// Reads "schema.object", "[schema].[object]", "\"schema\".\"object\"" or a lone object name
// (schema dbo). A dot inside brackets or quotes belongs to the name. An empty name on failure.
ObjectName parseObjectName(const QString &text);

} // namespace scripting
