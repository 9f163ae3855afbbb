// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/CliOptions.h"

#include <QTextStream>

namespace cli {

// --profiles, --save-profile and --delete-profile, on the user's profile file and keyring. Exit
// status as run's.
int runProfileAction(const CliOptions &options, QTextStream &out, QTextStream &err);

// The full connection string of --profile NAME, with the password given (options.password) or
// else the keyring's; throws db::DbError when the profile or its password cannot be had.
QString profileConnStr(const CliOptions &options);

} // namespace cli
