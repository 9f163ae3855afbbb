// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/PasswordMask.h"

#include "core/ConnectionStringPairs.h"

namespace core {

QString maskPassword(const QString &connStr)
{
    QString out;
    qsizetype copied = 0;
    for (const ConnectionStringPair &pair : connectionStringPairs(connStr)) {
        if (pair.key != QLatin1String("password") && pair.key != QLatin1String("pwd"))
            continue;
        // Copies connStr unchanged from the end of the last replaced value up to this value's
        // start; the mask then stands in for the span from valueStart to valueEnd.
        out += QStringView(connStr).mid(copied, pair.valueStart - copied);
        out += QStringView(MaskedPassword);
        copied = pair.valueEnd;
    }
    // With no password or pwd pair, copied stays 0 and the whole string comes back as it was.
    out += QStringView(connStr).mid(copied);
    return out;
}

} // namespace core
