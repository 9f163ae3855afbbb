// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/BlockingCall.h"

#include <exception>
#include <sql.h>
#include <utility>

namespace db {

namespace {

BlockingRunner &installedRunner()
{
    // The function-local static is built on first use and shared by setBlockingRunner and
    // runBlocking.
    static BlockingRunner runner;
    return runner;
}

// The driver's HY008 means "cancelled"; a cancel only ever comes from a user's stop.
const QString StoppedState = QStringLiteral("HY008");

// The stop of the call whose work runs on this thread.
thread_local CallStop *currentStop = nullptr;

} // namespace

void setBlockingRunner(BlockingRunner runner)
{
    // Replaces the runner for every later call; an empty runner makes runBlocking call work in
    // place.
    installedRunner() = std::move(runner);
}

void runBlocking(const std::function<void()> &work, const std::function<void()> &cancel)
{
    const BlockingRunner &runner = installedRunner();
    if (!runner) {
        work();
        return;
    }
    std::exception_ptr failure;
    // The runner may run work on another thread, so an exception is caught there and rethrown on
    // this thread once the runner returns.
    runner(
        [&] {
            try {
                work();
            } catch (...) {
                failure = std::current_exception();
            }
        },
        cancel);
    if (failure)
        std::rethrow_exception(failure);
}

void CallStop::begin()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stop = false;
}

void CallStop::requestStop()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stop = true;
    // A stop that comes while a statement is published cancels it at once; otherwise publish
    // throws when it is called.
    if (m_statement)
        m_calls->cancel(m_statement);
}

bool CallStop::stopRequested() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_stop;
}

void CallStop::publish(const odbc::Handle &statement)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_stop)
        throw stoppedError();
    m_statement = statement.call();
    m_calls = &statement.calls();
}

void CallStop::withdraw()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Clearing the handle means a later requestStop does not cancel a statement that has been
    // withdrawn.
    m_statement = nullptr;
}

DbError stoppedError()
{
    return DbError(QStringLiteral("Stopped by the user."), 0, StoppedState);
}

bool isStopped(const DbError &error)
{
    return error.sqlState() == StoppedState;
}

void runStoppable(CallStop &stop, const std::function<void()> &work)
{
    stop.begin();
    const auto tracked = [&stop, &work] {
        // The outer stop is restored on both paths, so that nested runStoppable calls on one
        // thread see their own stop again.
        CallStop *outer = currentStop;
        currentStop = &stop;
        try {
            work();
        } catch (...) {
            currentStop = outer;
            throw;
        }
        currentStop = outer;
    };
    try {
        runBlocking(tracked, [&stop] { stop.requestStop(); });
    } catch (...) {
        // Any failure after a stop becomes stoppedError(), whatever the driver reported.
        if (stop.stopRequested())
            throw stoppedError();
        throw;
    }
}

bool currentCallStopped()
{
    return currentStop && currentStop->stopRequested();
}

} // namespace db
