// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/OdbcHandle.h"

#include <QStringList>

namespace db::odbc {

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
}

Handle::Handle(Handle &&other) noexcept : m_type(other.m_type), m_handle(other.m_handle)
{
    other.m_handle = SQL_NULL_HANDLE;
}

Handle &Handle::operator=(Handle &&other) noexcept
{
    if (this != &other) {
        reset();
        m_type = other.m_type;
        m_handle = other.m_handle;
        other.m_handle = SQL_NULL_HANDLE;
    }
    return *this;
}

void Handle::reset()
{
    if (m_handle != SQL_NULL_HANDLE) {
        SQLFreeHandle(m_type, m_handle);
        m_handle = SQL_NULL_HANDLE;
    }
}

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

std::vector<SQLWCHAR> toWide(const QString &text)
{
    std::vector<SQLWCHAR> out(static_cast<size_t>(text.size()) + 1, 0);
    std::copy(text.utf16(), text.utf16() + text.size(), out.begin());
    return out;
}

QString fromWide(const SQLWCHAR *text, qsizetype length)
{
    if (length < 0) {
        length = 0;
        while (text[length])
            ++length;
    }
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(text), length);
}

QList<DiagRecord> diagnostics(SQLSMALLINT type, SQLHANDLE handle)
{
    QList<DiagRecord> records;
    if (handle == SQL_NULL_HANDLE)
        return records;
    for (SQLSMALLINT i = 1;; ++i) {
        SQLWCHAR state[SQL_SQLSTATE_SIZE + 1] = {};
        SQLINTEGER native = 0;
        std::vector<SQLWCHAR> text(512);
        SQLSMALLINT needed = 0;
        SQLRETURN rc = SQLGetDiagRecW(type, handle, i, state, &native, text.data(),
                                      static_cast<SQLSMALLINT>(text.size()), &needed);
        if (rc == SQL_SUCCESS_WITH_INFO && needed >= static_cast<SQLSMALLINT>(text.size())) {
            text.resize(static_cast<size_t>(needed) + 1);
            rc = SQLGetDiagRecW(type, handle, i, state, &native, text.data(),
                                static_cast<SQLSMALLINT>(text.size()), &needed);
        }
        if (!SQL_SUCCEEDED(rc))
            break;
        records.append({fromWide(state), static_cast<int>(native),
                        stripDriverPrefixes(fromWide(text.data()))});
    }
    return records;
}

namespace {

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

std::optional<DbError> errorAmongInfo(const Handle &h)
{
    QList<DiagRecord> errors = diagnostics(h.type(), h.get());
    errors.removeIf([](const DiagRecord &r) { return r.sqlState.startsWith(QLatin1String("01")); });
    if (errors.isEmpty())
        return std::nullopt;
    return errorOf(errors, QString());
}

void BatchDiagnostics::take(const Handle &stmt, SQLRETURN rc)
{
    if (rc != SQL_SUCCESS_WITH_INFO && rc != SQL_ERROR)
        return;
    const QList<DiagRecord> records = diagnostics(stmt.type(), stmt.get());
    bool anyError = false;
    for (const DiagRecord &r : records) {
        if (!r.sqlState.startsWith(QLatin1String("01"))) {
            m_errors.append(r);
            anyError = true;
        } else if (r.nativeError != 0 || r.sqlState == QLatin1String("01000")) {
            // The server's messages carry its message number, PRINT's is 0 with the general
            // warning state; the driver's own warnings have neither.
            m_messages.append(r.message);
        }
    }
    if (rc == SQL_ERROR && !anyError)
        m_errors.append({QString(), 0, QStringLiteral("The command failed.")});
}

DbError BatchDiagnostics::error() const
{
    return errorOf(m_errors, QStringLiteral("The command failed."));
}

bool executeBatch(const Handle &stmt, const QString &sql, BatchDiagnostics &diag)
{
    std::vector<SQLWCHAR> text = toWide(sql);
    const SQLRETURN rc = SQLExecDirectW(stmt.get(), text.data(), SQL_NTS);
    diag.take(stmt, rc);
    if (rc == SQL_ERROR) // a batch may hold further statements whose results follow the error
        return nextResult(stmt, diag);
    return rc != SQL_INVALID_HANDLE;
}

bool nextResult(const Handle &stmt, BatchDiagnostics &diag)
{
    for (int guard = 0; guard < 100000; ++guard) {
        const SQLRETURN rc = SQLMoreResults(stmt.get());
        if (rc == SQL_NO_DATA)
            return false;
        diag.take(stmt, rc);
        if (SQL_SUCCEEDED(rc))
            return true;
        if (rc != SQL_ERROR)
            return false;
    }
    return false;
}

} // namespace db::odbc
