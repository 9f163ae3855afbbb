// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "db/DbError.h"
#include "db/OdbcHandle.h"

#include <QString>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace db {

// One connect (SQLDriverConnect) on a thread of its own. ODBC cannot cancel a connect, and a
// server that does not answer holds it for the whole login time-out; so a user's Stop abandons
// the attempt instead of waiting for it. The thread then finishes the attempt on its own and
// frees its handles; it keeps the environment they came from alive until then.
class ConnectAttempt
{
public:
    // Starts connecting with a connection string in ODBC's form.
    static std::shared_ptr<ConnectAttempt> start(std::shared_ptr<odbc::Handle> environment,
                                                 const QString &odbcString, int loginTimeout);

    // Waits for the connect, asking `stopped` every few milliseconds. Returns the connected
    // handle; throws the driver's error, or stoppedError() when `stopped` said so first (the
    // attempt is then abandoned).
    odbc::Handle wait(const std::function<bool()> &stopped);

    // Attempts whose thread still runs, abandoned ones included.
    static int running();

    ConnectAttempt(std::shared_ptr<odbc::Handle> environment, const QString &odbcString, int loginTimeout);

private:
    void run();

    std::shared_ptr<odbc::Handle> m_environment;
    std::vector<SQLWCHAR> m_in;
    int m_loginTimeout;
    std::mutex m_mutex;
    std::condition_variable m_finished;
    bool m_done = false;
    bool m_abandoned = false;
    odbc::Handle m_dbc;
    std::optional<DbError> m_error;
};

} // namespace db
