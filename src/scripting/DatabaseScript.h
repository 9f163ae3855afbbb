// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>

namespace db {
class Connection;
}

namespace scripting {

// Told after each object with how many are done of how many; answers false to stop.
using ScriptProgress = std::function<bool(int done, int total)>;

// One script of the connection's current database: its schemas, then every table (those a table
// refers to before it, each with its indexes, its triggers, and its foreign keys right after it
// unless they refer to a table still to come, which are added after the last table), then the functions,
// views and procedures in the order they were made. Throws db::DbError when the server refuses
// a catalog query, and db::stoppedError() when progress answers false.
QString scriptDatabase(db::Connection *connection, const ScriptProgress &progress = {});

} // namespace scripting
