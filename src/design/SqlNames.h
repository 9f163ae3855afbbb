// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// How the generated SELECT writes names. Ordinary names stay as they are, so the statement reads
// like hand-written SQL; any other name is bracketed so the statement still runs.
namespace design {

// A regular T-SQL identifier: a letter or "_" first, then letters, digits, "_", "@", "$" or
// "#", and no reserved word. A leading "@" or "#" is left out on purpose: it would name a
// variable or a temporary table.
bool isRegularIdentifier(const QString &name);
bool isReservedWord(const QString &word);

// name itself when regular, else "[name]" with "]" doubled.
QString quoteName(const QString &name);
// A table as the schema tree shows it, "schema.table", the first "." being the separator:
// "dbo.a.b" -> "dbo.[a.b]".
QString quoteTableName(const QString &treeName);
// "name" with '"' doubled: the complex style's field reference.
QString doubleQuoted(const QString &name);

// The alias of the table at position index in the sorted table list: "a" to "z", then "aa",
// "ab", ...; reserved words ("as", "by", ...) are skipped so an alias is always usable.
QString aliasName(int index);

} // namespace design
