// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "runner/RunSettings.h"

#include <functional>

class QString;
class QTextStream;

namespace db {
class DataSet;
}

namespace query {

// Runs a text the way "Execute SQL" does on the results panel, for the command-line tool: live
// mode splits at "GO" lines and opens or executes each batch by the same rule, read-only mode
// accepts one SELECT. Every result that opens is handed to rowsOpened (a live script may open
// several); refusals, the error window's blocks and uncaught errors go to err.
// Returns 0 when everything ran, 1 when something was refused or failed.
int runScript(db::DataSet &query, const QString &text, const RunSettings &settings,
              QTextStream &err, const std::function<void(db::DataSet &)> &rowsOpened);

} // namespace query
