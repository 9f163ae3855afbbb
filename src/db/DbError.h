// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <stdexcept>

namespace db {

// Every failure of the data-access layer. message() is the server's (or driver's) own text with
// the driver's bracketed prefixes removed; nativeError() and sqlState() are kept for callers that
// must tell errors apart (and for tests).
class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString &message, int nativeError = 0, const QString &sqlState = {});

    QString message() const { return m_message; }
    int nativeError() const { return m_nativeError; }
    QString sqlState() const { return m_sqlState; }

private:
    QString m_message;
    int m_nativeError;
    QString m_sqlState;
};

} // namespace db
