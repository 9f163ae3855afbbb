// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "schema/SchemaNode.h"

#include <QIcon>

namespace schema {

// A small pictogram per node kind (server, database, folder, table, view, user, column), drawn
// once and cached. An unknown kind gives a null icon.
QIcon nodeIcon(int kind);

} // namespace schema
