// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/ConnectAttempt.h"

#include "db/BlockingCall.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace db {

namespace {

// Counts threads started by start() that have not yet returned from run(). It goes up before the
// thread exists, so running() never misses one, and down again when the thread cannot be created.
std::atomic<int> runningAttempts{0};

} // namespace

ConnectAttempt::ConnectAttempt(std::shared_ptr<odbc::Handle> environment, const QString &odbcString,
                               int loginTimeout)
    : m_environment(std::move(environment)), m_in(odbc::toWide(odbcString)), m_loginTimeout(loginTimeout)
{
}

std::shared_ptr<ConnectAttempt> ConnectAttempt::start(std::shared_ptr<odbc::Handle> environment,
                                                      const QString &odbcString, int loginTimeout)
{
    // The thread's lambda holds a reference as well as the caller, so the attempt outlives a
    // caller that abandons it.
    auto attempt = std::make_shared<ConnectAttempt>(std::move(environment), odbcString, loginTimeout);
    ++runningAttempts;
    try {
        std::thread([attempt] {
            attempt->run();
            --runningAttempts;
        }).detach();
    } catch (...) {
        --runningAttempts;
        throw;
    }
    return attempt;
}

int ConnectAttempt::running()
{
    return runningAttempts;
}

void ConnectAttempt::run()
{
    odbc::Handle handle;
    std::optional<DbError> error;
    bool connected = false;
    try {
        handle = odbc::Handle(SQL_HANDLE_DBC, m_environment->get());
        SQLSetConnectAttrW(handle.get(), SQL_ATTR_LOGIN_TIMEOUT,
                           reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(m_loginTimeout)), 0);
        // The completed connection string the driver writes back is not used; the buffer only
        // satisfies the call.
        SQLWCHAR out[1024];
        SQLSMALLINT outLength = 0;
        const SQLRETURN rc = SQLDriverConnectW(handle.get(), nullptr, m_in.data(), SQL_NTS, out, 1024,
                                               &outLength, SQL_DRIVER_NOPROMPT);
        connected = SQL_SUCCEEDED(rc);
        if (!connected)
            error = odbc::errorFrom(handle, QStringLiteral("Cannot connect to the server."));
    } catch (const DbError &e) {
        error = e;
    }
    bool abandoned = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        abandoned = m_abandoned;
        // An abandoned attempt keeps its handle and error to itself, since nobody will call wait()
        // for them. Otherwise the handle moves out here and the local one is left empty, so the
        // disconnect below only ever touches an abandoned handle.
        if (!abandoned) {
            m_dbc = std::move(handle);
            m_error = std::move(error);
        }
        m_done = true;
    }
    m_finished.notify_all();
    if (abandoned && connected)
        SQLDisconnect(handle.get()); // nobody waits for it any more; the handle goes with it
}

odbc::Handle ConnectAttempt::wait(const std::function<bool()> &stopped)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // m_done is checked again after every wake, whether notified or timed out after 50 ms, so
    // stopped() is asked each round. A stop marks the attempt abandoned under the mutex, so run()
    // then discards its result.
    while (!m_done) {
        if (stopped()) {
            m_abandoned = true;
            throw stoppedError();
        }
        m_finished.wait_for(lock, std::chrono::milliseconds(50));
    }
    if (m_error)
        throw *m_error;
    return std::move(m_dbc);
}

} // namespace db
