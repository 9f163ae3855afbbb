// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/CliOptions.h"

#include <QTextStream>

namespace cli {

// --export: streams the rows of one SELECT from the server into the output file, block by
// block, so memory stays flat at any row count. A progress line goes to standard error when it
// is a terminal. Exit status: 0 done, 1 a failure or an interruption (the output file is then
// left as it was), 2 when a script has no table to name.
int runExport(const CliOptions &options, const QString &connectionString, const QString &sql,
              QTextStream &err);

} // namespace cli
