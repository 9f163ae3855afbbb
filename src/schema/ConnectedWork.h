// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "db/Connection.h"

#include <QScopeGuard>

namespace schema {

// Connects for the length of a piece of work and disconnects after it, unless the connection is
// held open: the runs' kept session, which a look at the schema must not end.
inline auto openForWork(db::Connection *connection)
{
    connection->open();
    return qScopeGuard([connection] {
        if (!connection->heldOpen())
            connection->close();
    });
}

} // namespace schema
