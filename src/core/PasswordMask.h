// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace core {

inline constexpr char16_t MaskedPassword[] = u"*****";

// The connection string with the value of every PASSWORD / pwd key (any case) replaced by
// "*****", quoted values included, the pairs read exactly as the connection reads them
// (connectionStringPairs). Use it wherever a connection string or an error that may carry one is
// shown; the connection keeps the real one.
QString maskPassword(const QString &connStr);

} // namespace core
