// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The table a script's statements name.
namespace exporting {

// From the query text: the first bracketed name, with the bracketed parts joined to it by dots
// ("[dbo].[Orders]" as a whole), trimmed, its letters a-z upper-cased; the IB and FB scripts
// drop the brackets. Empty when the text brackets no name.
QString ScriptTableName(const QString &sqlText, int code);

// From the result's one base table: "[SCHEMA].[TABLE]" (brackets dropped for IB and FB),
// upper-cased the same way.
QString scriptTableNameOf(const QString &schema, const QString &table, int code);

// A name the user typed ("Orders", "dbo.Orders", "[dbo].[Orders]"), as the script writes it.
QString scriptTableNameFromUser(const QString &name, int code);

} // namespace exporting
