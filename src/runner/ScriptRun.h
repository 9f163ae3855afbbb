// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "db/BatchOutput.h"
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
// accepts one SELECT. Every result set comes in the order the server sent it: the one a batch
// opens in the data set is handed to rowsOpened, every other one to resultRead. The server's
// messages go to err as the Messages tab shows them (errors as "Msg n, Level l, State s, Line
// k" and their text, counts as "(n rows affected)"), in order with the result sets; so do
// refusals and errors that are no server message. Returns 0 when everything ran, 1 when
// something was refused or any error was reported.
int runScript(db::DataSet &query, const QString &text, const RunSettings &settings, QTextStream &err,
              const std::function<void(db::DataSet &)> &rowsOpened,
              const std::function<void(const db::ResultCopy &)> &resultRead = {});

} // namespace query
