// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

namespace completion {

// T-SQL's keywords as the tokenizer knows them, upper case and sorted.
const QStringList &sqlKeywordList();
// The built-in functions and the @@ values completion offers, upper case and sorted.
const QStringList &builtInFunctions();

} // namespace completion
