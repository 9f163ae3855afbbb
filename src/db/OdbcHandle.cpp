// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/OdbcHandle.h"

#include <QStringList>

#include <algorithm>
#include <utility>

namespace db::odbc {

// On a failed allocation the diagnostics are read from the parent, taken to be an environment for
// a connection handle and a connection otherwise; with no parent there is nowhere to read them, so
// a plain message is thrown.
Handle::Handle(SQLSMALLINT type, SQLHANDLE parent) : m_type(type)
{
    const SQLRETURN rc = SQLAllocHandle(type, parent, &m_handle);
    if (!SQL_SUCCEEDED(rc)) {
        m_handle = SQL_NULL_HANDLE;
        if (parent != SQL_NULL_HANDLE) {
            const SQLSMALLINT parentType = type == SQL_HANDLE_DBC ? SQL_HANDLE_ENV : SQL_HANDLE_DBC;
            throw errorFrom(parentType, parent, QStringLiteral("Cannot allocate an ODBC handle."));
        }
        throw DbError(QStringLiteral("Cannot allocate an ODBC handle: is unixODBC installed?"));
    }
    // Calls go to the handle itself until callDriver() points them at a driver's handle.
    m_call = m_handle;
}

// The source keeps its type and calls but no handle, so its reset() frees nothing.
Handle::Handle(Handle &&other) noexcept
    : m_type(other.m_type), m_handle(other.m_handle), m_call(other.m_call), m_calls(other.m_calls)
{
    other.m_handle = SQL_NULL_HANDLE;
    other.m_call = SQL_NULL_HANDLE;
}

Handle &Handle::operator=(Handle &&other) noexcept
{
    if (this != &other) {
        reset();
        m_type = other.m_type;
        m_handle = other.m_handle;
        m_call = other.m_call;
        m_calls = other.m_calls;
        other.m_handle = SQL_NULL_HANDLE;
        other.m_call = SQL_NULL_HANDLE;
    }
    return *this;
}

// Acts only when a handle is held; calls return to the driver manager's so a reused object never
// calls through a freed driver's table.
void Handle::reset()
{
    if (m_handle != SQL_NULL_HANDLE) {
        SQLFreeHandle(m_type, m_handle);
        m_handle = SQL_NULL_HANDLE;
        m_call = SQL_NULL_HANDLE;
        m_calls = &managerCalls();
    }
}

// Both must be non-null, else nothing changes; m_handle stays the one reset() frees.
void Handle::callDriver(const StatementCalls *calls, SQLHANDLE driverHandle)
{
    if (calls && driverHandle) {
        m_calls = calls;
        m_call = driverHandle;
    }
}

// Leading "[...]" groups are dropped: "[unixODBC][FreeTDS][SQL Server]Invalid column" gives
// "Invalid column". An unclosed '[' stops the loop and the text from it is kept; brackets after
// the first other character stay.
QString stripDriverPrefixes(const QString &message)
{
    qsizetype pos = 0;
    while (pos < message.size() && message.at(pos) == QLatin1Char('[')) {
        const qsizetype close = message.indexOf(QLatin1Char(']'), pos);
        if (close < 0)
            break;
        pos = close + 1;
    }
    return message.mid(pos).trimmed();
}

// One SQLWCHAR per UTF-16 unit plus a trailing 0, so the text can go with SQL_NTS.
std::vector<SQLWCHAR> toWide(const QString &text)
{
    std::vector<SQLWCHAR> out(static_cast<size_t>(text.size()) + 1, 0);
    std::copy(text.utf16(), text.utf16() + text.size(), out.begin());
    return out;
}

// A negative length means the text ends at its first 0, which is then counted.
QString fromWide(const SQLWCHAR *text, qsizetype length)
{
    if (length < 0) {
        length = 0;
        while (text[length])
            ++length;
    }
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(text), length);
}

namespace {

// SQL Server drivers' own diagnostic fields (FreeTDS gives the state and the line).
constexpr SQLSMALLINT DiagMessageState = -1150;
constexpr SQLSMALLINT DiagSeverity = -1151;
constexpr SQLSMALLINT DiagLine = -1154;

// Records are read from 1 until a call fails, as it does past the last. A message longer than the
// 512-unit buffer is read again with needed + 1 units.
QList<DiagRecord> readDiagnostics(const StatementCalls &calls, SQLSMALLINT type, SQLHANDLE handle)
{
    QList<DiagRecord> records;
    if (handle == SQL_NULL_HANDLE)
        return records;
    for (SQLSMALLINT i = 1;; ++i) {
        SQLWCHAR state[SQL_SQLSTATE_SIZE + 1] = {};
        SQLINTEGER native = 0;
        std::vector<SQLWCHAR> text(512);
        SQLSMALLINT needed = 0;
        SQLRETURN rc = calls.getDiagRec(type, handle, i, state, &native, text.data(),
                                        static_cast<SQLSMALLINT>(text.size()), &needed);
        if (rc == SQL_SUCCESS_WITH_INFO && needed >= static_cast<SQLSMALLINT>(text.size())) {
            text.resize(static_cast<size_t>(needed) + 1);
            rc = calls.getDiagRec(type, handle, i, state, &native, text.data(),
                                  static_cast<SQLSMALLINT>(text.size()), &needed);
        }
        if (!SQL_SUCCEEDED(rc))
            break;
        DiagRecord record{fromWide(state), static_cast<int>(native),
                          stripDriverPrefixes(fromWide(text.data()))};
        // The driver-specific fields are read only for statement records that carry a number or
        // PRINT's 01000 state.
        if (type == SQL_HANDLE_STMT && (native != 0 || record.sqlState == QLatin1String("01000"))) {
            SQLINTEGER messageState = 0;
            if (SQL_SUCCEEDED(calls.getDiagField(type, handle, i, DiagMessageState, &messageState, 0, nullptr))) {
                // Drivers with stateIsSeverity give the severity in this field, and the message's
                // state then stays unset.
                if (calls.stateIsSeverity)
                    record.level = messageState;
                else
                    record.state = messageState;
            } else if (calls.stateIsSeverity) {
                record.level = 0; // FreeTDS answers so for severity 0 only
            }
            SQLUSMALLINT line = 0;
            if (SQL_SUCCEEDED(calls.getDiagField(type, handle, i, DiagLine, &line, 0, nullptr))) {
                // FreeTDS's own library numbers its messages too, with the line -1.
                record.fromDriver = line == 0xFFFF;
                record.line = record.fromDriver ? 0 : line;
            }
            SQLINTEGER severity = -1;
            // Asked only of drivers whose state field holds the state, since for the others the
            // level is already set.
            if (!calls.stateIsSeverity
                && SQL_SUCCEEDED(calls.getDiagField(type, handle, i, DiagSeverity, &severity, 0, nullptr)))
                record.level = severity;
        }
        records.append(record);
    }
    return records;
}

} // namespace

QList<DiagRecord> diagnostics(SQLSMALLINT type, SQLHANDLE handle)
{
    return readDiagnostics(managerCalls(), type, handle);
}

QList<DiagRecord> diagnostics(const Handle &h)
{
    return readDiagnostics(h.calls(), h.type(), h.call());
}

namespace {

// Example: records "Unable to connect" (number 0) and "Login failed" (18456) give "Login failed"
// with 18456 and its state. With no numbered record every record is used and the first is primary;
// repeated messages appear once; no records give fallback.
DbError errorOf(const QList<DiagRecord> &records, const QString &fallback)
{
    // The server's own messages carry a native error number; the driver's follow-ups
    // ("Unable to connect to data source") do not and only blur the message.
    QStringList messages;
    const DiagRecord *primary = nullptr;
    for (const DiagRecord &r : records) {
        if (r.nativeError != 0) {
            if (!primary)
                primary = &r;
            if (!messages.contains(r.message))
                messages.append(r.message);
        }
    }
    if (!primary) {
        for (const DiagRecord &r : records) {
            if (!primary)
                primary = &r;
            if (!messages.contains(r.message))
                messages.append(r.message);
        }
    }
    if (!primary)
        return DbError(fallback);
    return DbError(messages.join(QLatin1Char('\n')), primary->nativeError, primary->sqlState);
}

} // namespace

DbError errorFrom(SQLSMALLINT type, SQLHANDLE handle, const QString &fallback)
{
    return errorOf(diagnostics(type, handle), fallback);
}

DbError errorFrom(const Handle &h, const QString &fallback)
{
    return errorOf(diagnostics(h), fallback);
}

// Warnings (state 01...) are dropped; nullopt when only warnings remain, so fallback is never
// used.
std::optional<DbError> errorAmongInfo(const Handle &h)
{
    QList<DiagRecord> errors = diagnostics(h);
    errors.removeIf([](const DiagRecord &r) { return r.sqlState.startsWith(QLatin1String("01")); });
    if (errors.isEmpty())
        return std::nullopt;
    return errorOf(errors, QString());
}

namespace {

bool isWarningState(const QString &sqlState)
{
    return sqlState.startsWith(QLatin1String("01"));
}

// A message of the server, not of the driver about the link or its own work: the driver's carry
// no number, or (FreeTDS's) no line or the connection's or the driver's classes of state.
bool fromServer(const DiagRecord &r)
{
    // A numbered record of state 08, HY or IM, or with the driver's line, is still the driver's
    // own.
    return r.nativeError != 0 && !r.fromDriver && !r.sqlState.startsWith(QLatin1String("08"))
            && !r.sqlState.startsWith(QLatin1String("HY")) && !r.sqlState.startsWith(QLatin1String("IM"));
}

// The severity SQL Server gives an error number, for drivers that do not pass it on.
int usualLevel(int number)
{
    // Consulted only when the driver gives no level and the state is not a warning; numbers not
    // listed get 16.
    switch (number) {
    case 102: case 105: case 156: case 170: case 319: case 1018: // syntax
        return 15;
    case 229: case 230: case 2601: case 2627: case 18456: // permission, duplicate key, login
        return 14;
    case 1205: // deadlock victim
        return 13;
    case 4060: // cannot open database
        return 11;
    default:
        return 16;
    }
}

} // namespace

ServerMessage serverMessage(const DiagRecord &record)
{
    ServerMessage message;
    message.number = record.nativeError;
    message.state = record.state;
    message.line = record.line;
    message.text = record.message;
    // Example: 2627 with no level from the driver and a non-warning state gets 14; PRINT (number
    // 0, state 01000) gets 0, and a numbered warning 10.
    if (record.level >= 0)
        message.level = record.level;
    else if (isWarningState(record.sqlState))
        message.level = record.nativeError == 0 ? 0 : 10;
    else
        message.level = usualLevel(record.nativeError);
    return message;
}

void BatchDiagnostics::tell(const BatchItem &item) const
{
    if (m_listener)
        m_listener(item);
}

// Held records are told first, keeping the order of messages. Only SQL_SUCCESS_WITH_INFO and
// SQL_ERROR carry records; the result says whether any came from the server, which decides whether
// a failed batch goes on.
bool BatchDiagnostics::take(const Handle &stmt, SQLRETURN rc)
{
    release();
    if (rc != SQL_SUCCESS_WITH_INFO && rc != SQL_ERROR)
        return false;
    const QList<DiagRecord> records = diagnostics(stmt);
    takeRecords(records, rc);
    return std::any_of(records.cbegin(), records.cend(), fromServer);
}

// Records are kept without being told; the result says whether any is not a warning.
bool BatchDiagnostics::takeLater(const Handle &stmt)
{
    const QList<DiagRecord> records = diagnostics(stmt);
    m_later += records;
    return std::any_of(records.cbegin(), records.cend(),
                       [](const DiagRecord &r) { return !isWarningState(r.sqlState); });
}

// m_later is emptied before its records are taken, and as SQL_SUCCESS_WITH_INFO, so no placeholder
// error is added.
void BatchDiagnostics::release()
{
    if (!m_later.isEmpty())
        takeRecords(std::exchange(m_later, {}), SQL_SUCCESS_WITH_INFO);
}

// Every non-warning record is kept as an error, but only the server's are told; a warning is told
// when it has a number or state 01000 and is not the driver's.
void BatchDiagnostics::takeRecords(const QList<DiagRecord> &records, SQLRETURN rc)
{
    bool anyError = false;
    for (const DiagRecord &r : records) {
        if (!isWarningState(r.sqlState)) {
            m_errors.append(r);
            anyError = true;
            if (fromServer(r)) // the driver's own (a time-out, a cancel, a lost link) the caller words
                tell({BatchItem::Kind::Message, serverMessage(r), 0, nullptr});
        } else if ((r.nativeError != 0 || r.sqlState == QLatin1String("01000")) && !r.fromDriver) {
            // The server's messages carry its message number, PRINT's is 0 with the general
            // warning state; the driver's own warnings have neither.
            tell({BatchItem::Kind::Message, serverMessage(r), 0, nullptr});
        }
    }
    // An SQL_ERROR without an error record still gets one, so failed() reports it.
    if (rc == SQL_ERROR && !anyError)
        m_errors.append({QString(), 0, QStringLiteral("The command failed.")});
}

void BatchDiagnostics::rowsAffected(qint64 rows)
{
    tell({BatchItem::Kind::RowsAffected, {}, rows, nullptr});
}

void BatchDiagnostics::resultSet(std::shared_ptr<const ResultCopy> result, bool replacesKept)
{
    tell({BatchItem::Kind::ResultSet, {}, 0, std::move(result), replacesKept});
}

// Errors still held in m_later count as well, though not yet taken.
bool BatchDiagnostics::failed() const
{
    return !m_errors.isEmpty()
            || std::any_of(m_later.cbegin(), m_later.cend(),
                           [](const DiagRecord &r) { return !isWarningState(r.sqlState); });
}

// Held errors follow the kept ones, so the primary error is still the first numbered one in order.
DbError BatchDiagnostics::error() const
{
    if (!m_later.isEmpty()) { // errors among messages not yet told
        QList<DiagRecord> all = m_errors;
        for (const DiagRecord &r : m_later)
            if (!isWarningState(r.sqlState))
                all.append(r);
        return errorOf(all, QStringLiteral("The command failed."));
    }
    return errorOf(m_errors, QStringLiteral("The command failed."));
}

// On SQL_ERROR the batch goes on only when the server gave the error, moving to the next result;
// true means the statement stands on a result to read.
bool executeBatch(const Handle &stmt, const QString &sql, BatchDiagnostics &diag)
{
    std::vector<SQLWCHAR> text = toWide(sql);
    const SQLRETURN rc = stmt.calls().execDirect(stmt.call(), text.data(), SQL_NTS);
    const bool serverSpoke = diag.take(stmt, rc);
    if (rc == SQL_ERROR) // a batch may hold further statements whose results follow the error
        return serverSpoke && nextResult(stmt, diag);
    return rc != SQL_INVALID_HANDLE;
}

// Each pass asks for one more result: true on reaching one, false at the end or on an error the
// server did not give; a server's statement error moves on. 100000 passes bound the loop.
bool nextResult(const Handle &stmt, BatchDiagnostics &diag)
{
    for (int guard = 0; guard < 100000; ++guard) {
        const SQLRETURN rc = stmt.calls().moreResults(stmt.call());
        if (rc == SQL_NO_DATA) {
            // Taken as SQL_SUCCESS_WITH_INFO so the records are read although the call returned
            // SQL_NO_DATA.
            diag.take(stmt, SQL_SUCCESS_WITH_INFO); // messages after the last result come with it
            return false;
        }
        const bool serverSpoke = diag.take(stmt, rc);
        if (SQL_SUCCEEDED(rc))
            return true;
        // A statement's error: the batch goes on. The driver's own (a lost link, a cancel) ends it.
        if (rc != SQL_ERROR || !serverSpoke)
            return false;
    }
    return false;
}

} // namespace db::odbc
