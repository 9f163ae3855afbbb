// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scripting/ObjectName.h"

#include <QList>
#include <QString>

namespace db {
class Connection;
}

namespace scripting {

struct CatalogObject;

// The forms an object can be scripted as ("Script as" in the schema tree, --as in
// tarnwell-query).
enum class ScriptForm { Create, Drop, DropCreate, Alter, CreateOrAlter, Select, Insert, Update, Delete, Execute };

// The command-line word of a form ("create", "drop-create", ...) and back; false when unknown.
QString formWord(ScriptForm form);
bool formFromWord(const QString &word, ScriptForm *form);
// The menu text of a form: "CREATE", "DROP And CREATE", "CREATE OR ALTER", ...
QString formCaption(ScriptForm form);

// The forms an object of that kind has, in menu order.
QList<ScriptForm> formsFor(const CatalogObject &object);

// The script of one object, read from the connection's current database. Throws db::DbError
// when there is no such table, view, procedure or function ("Unknown object ..."), when the
// object has no such form, or when the server refuses a catalog query.
QString scriptObject(db::Connection *connection, const ObjectName &name, ScriptForm form);
QString scriptObject(db::Connection *connection, const CatalogObject &object, ScriptForm form);

} // namespace scripting
