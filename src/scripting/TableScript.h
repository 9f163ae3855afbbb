// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scripting/TableDefinition.h"

namespace scripting {

// CREATE TABLE with its columns (types, collation where it differs from the database's,
// SPARSE, IDENTITY, ROWGUIDCOL, NULL / NOT NULL, named defaults and column checks, computed
// columns), its PRIMARY KEY and UNIQUE constraints and table-level checks; each batch followed
// by a GO line. Disabled checks are switched off after it.
QString createTableText(const TableDefinition &table);
// Its other indexes, one CREATE INDEX batch each.
QString indexesText(const TableDefinition &table);
// Its foreign keys as ALTER TABLE ... ADD CONSTRAINT batches (disabled ones switched off after).
QString foreignKeysText(const TableDefinition &table);

// Its triggers, each as the server keeps its text, followed by a line "GO".
QString triggersText(const TableDefinition &table);

// The statement followed by a line "GO".
QString batch(const QString &statement);

} // namespace scripting
