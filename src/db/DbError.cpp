// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/DbError.h"

#include "db/ErrorText.h"

namespace db {

// The base class gets the message as a std::string, so what() carries the same text that message()
// returns.
DbError::DbError(const QString &message, int nativeError, const QString &sqlState)
    : std::runtime_error(message.toStdString()), m_message(message), m_nativeError(nativeError),
      m_sqlState(sqlState)
{
}

QString errorText(const std::exception_ptr &error)
{
    try {
        // DbError is caught before std::exception because it derives from std::runtime_error; in
        // the other order its message() would never be reached.
        std::rethrow_exception(error);
    } catch (const DbError &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

} // namespace db
