// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <exception>

namespace db {

// What to tell the user about a caught exception: a DbError's message, another exception's
// what(), "Unknown error" for anything else.
QString errorText(const std::exception_ptr &error);

} // namespace db
