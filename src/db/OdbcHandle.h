// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "db/BatchOutput.h"
#include "db/DbError.h"
#include "db/DriverCalls.h"

#include <QList>
#include <QString>
#include <optional>
#include <sql.h>
#include <sqlext.h>
#include <vector>

// Thin RAII layer over the ODBC C API: move-only handles, wide-string conversion and one
// diagnostic reader shared by every handle kind.
namespace db::odbc {

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the driver manager must use UTF-16 SQLWCHAR");

class Handle
{
public:
    Handle() = default;
    Handle(SQLSMALLINT type, SQLHANDLE parent); // throws DbError
    ~Handle() { reset(); }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    Handle(Handle &&other) noexcept;
    Handle &operator=(Handle &&other) noexcept;

    // The driver manager's handle: what allocates and frees it, and the connection-level calls.
    SQLHANDLE get() const { return m_handle; }
    SQLSMALLINT type() const { return m_type; }
    explicit operator bool() const { return m_handle != SQL_NULL_HANDLE; }
    void reset();

    // A statement's calls and the handle they take: the driver manager's, or the driver's own
    // (see DriverCalls.h).
    const StatementCalls &calls() const { return *m_calls; }
    SQLHANDLE call() const { return m_call; }
    void callDriver(const StatementCalls *calls, SQLHANDLE driverHandle);

private:
    SQLSMALLINT m_type = 0;
    SQLHANDLE m_handle = SQL_NULL_HANDLE;
    SQLHANDLE m_call = SQL_NULL_HANDLE;
    const StatementCalls *m_calls = &managerCalls();
};

struct DiagRecord
{
    QString sqlState;
    int nativeError = 0;
    QString message; // without the driver's "[vendor][component]" prefixes
    int state = -1;  // the server's message state, line in the batch and severity, where the
    int line = 0;    // driver gives them (-1, 0 and -1 when not)
    int level = -1;
    bool fromDriver = false; // a numbered message of the driver's own library, not the server
};

QList<DiagRecord> diagnostics(const Handle &h);
QList<DiagRecord> diagnostics(SQLSMALLINT type, SQLHANDLE handle); // through the driver manager
DbError errorFrom(SQLSMALLINT type, SQLHANDLE handle, const QString &fallback);
DbError errorFrom(const Handle &h, const QString &fallback);

// Throws the handle's diagnostics as DbError unless rc is a success code.
inline void check(SQLRETURN rc, const Handle &h, const char *what)
{
    if (!SQL_SUCCEEDED(rc))
        throw errorFrom(h, QString::fromLatin1(what) + QLatin1String(" failed"));
}

// The errors among the diagnostics of a call that returned "success with info": records whose
// SQLSTATE is not a warning (class 01). The driver reports an error the server sent after some
// rows this way, together with the block of rows it ends; such a result is not complete.
std::optional<DbError> errorAmongInfo(const Handle &h);

// check(), and for "success with info" also the errors hidden among the diagnostics.
inline void checkAll(SQLRETURN rc, const Handle &h, const char *what)
{
    check(rc, h, what);
    if (rc == SQL_SUCCESS_WITH_INFO)
        if (std::optional<DbError> error = errorAmongInfo(h))
            throw *error;
}

// What the server said while a batch ran, besides its rows: every error, in the order the calls
// reported them, and the messages that are no errors (PRINT, RAISERROR below severity 11,
// warnings such as "Null value is eliminated by an aggregate"). The driver's own warnings about
// its work (a value cut into pieces, an option changed) are left out. A listener is told each
// message, and each count of rows, as the batch is read.
class BatchDiagnostics
{
public:
    void setListener(BatchListener listener) { m_listener = std::move(listener); }
    // Takes the diagnostics of a call on stmt that returned rc (success with info or error).
    // True when the server said something (a record with its message number).
    bool take(const Handle &stmt, SQLRETURN rc);
    // The messages of a fetch that found the end of a result: the driver has read on to the next
    // statements' messages, which the caller tells after the result's count (release()).
    // True when they hold an error.
    bool takeLater(const Handle &stmt);
    void release();
    void rowsAffected(qint64 rows);
    void resultSet(std::shared_ptr<const ResultCopy> result, bool replacesKept = false);
    bool failed() const;
    // All errors in one: their messages line by line, the first one's number and state.
    DbError error() const;

private:
    void tell(const BatchItem &item) const;
    void takeRecords(const QList<DiagRecord> &records, SQLRETURN rc);

    QList<DiagRecord> m_errors;
    QList<DiagRecord> m_later;
    BatchListener m_listener;
};

// A diagnostic record as the server's message: the severity where the driver gives none is
// 0 for PRINT, 10 for other messages that are no errors, and for errors the usual severity of
// the error's number (16 for most).
ServerMessage serverMessage(const DiagRecord &record);

// Runs a batch with SQLExecDirect. An error of its first statement is taken into diag and the
// batch goes on to its next result, as the server goes on with the batch. False when no result
// follows.
bool executeBatch(const Handle &stmt, const QString &sql, BatchDiagnostics &diag);

// Moves to the next result of a batch. Errors and messages go into diag, and the rest of the
// batch still runs, as the server does. False when there are no more results.
bool nextResult(const Handle &stmt, BatchDiagnostics &diag);

// "[FreeTDS][SQL Server]Invalid object name 'x'." -> "Invalid object name 'x'."
QString stripDriverPrefixes(const QString &message);

std::vector<SQLWCHAR> toWide(const QString &text); // NUL-terminated
QString fromWide(const SQLWCHAR *text, qsizetype length = -1);

} // namespace db::odbc
