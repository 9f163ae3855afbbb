// SPDX-License-Identifier: GPL-3.0-or-later
// A connection string typed or pasted into the connection-string editor: the editor's field
// split, the masking for display, and the translation into the driver's ODBC string.

#include "FuzzSupport.h"

#include "core/PasswordMask.h"
#include "db/DbError.h"
#include "db/OdbcConnectionString.h"
#include "settings/ConnectionStrings.h"

#include <QRegularExpression>

#include <optional>

namespace cs = connection::ConnectionStrings;
using fuzz::check;
using fuzz::shown;

namespace {

using Pairs = QList<QPair<QString, QString>>;

bool isPasswordKey(const QString &key)
{
    return key == QLatin1String("password") || key == QLatin1String("pwd");
}

Pairs withoutPasswords(const Pairs &pairs)
{
    Pairs rest;
    for (const auto &pair : pairs) {
        if (!isPasswordKey(pair.first))
            rest.append(pair);
    }
    return rest;
}

// How the driver reads a connection string: key=value pairs ended by ';'. A value that opens with
// '{' runs, for Microsoft's driver, to the '}' that is not doubled ("}}" is one '}'); FreeTDS
// takes everything up to the first "};" (or the closing '}' at the end) unchanged. Nothing when
// the string does not read cleanly.
std::optional<Pairs> readOdbc(const QString &s, bool freeTds)
{
    Pairs pairs;
    qsizetype pos = 0;
    while (pos < s.size()) {
        const qsizetype eq = s.indexOf(u'=', pos);
        if (eq < 0)
            return std::nullopt;
        const QString key = s.mid(pos, eq - pos);
        if (key.isEmpty() || key.contains(u';') || key.contains(u'{') || key.contains(u'}'))
            return std::nullopt;
        pos = eq + 1;
        QString value;
        if (pos < s.size() && s.at(pos) == u'{' && freeTds) {
            ++pos;
            qsizetype close = s.indexOf(QLatin1String("};"), pos);
            if (close < 0) {
                if (!s.endsWith(u'}') || s.size() - 1 < pos)
                    return std::nullopt;
                close = s.size() - 1;
            }
            value = s.mid(pos, close - pos);
            pos = close + 1;
        } else if (pos < s.size() && s.at(pos) == u'{') {
            ++pos;
            bool closed = false;
            while (pos < s.size()) {
                const QChar c = s.at(pos++);
                if (c == u'}') {
                    if (pos < s.size() && s.at(pos) == u'}') {
                        value += c;
                        ++pos;
                        continue;
                    }
                    closed = true;
                    break;
                }
                value += c;
            }
            if (!closed || (pos < s.size() && s.at(pos) != u';'))
                return std::nullopt;
        } else {
            const qsizetype end = s.indexOf(u';', pos);
            value = s.mid(pos, (end < 0 ? s.size() : end) - pos);
            if (value.contains(u'{') || value.contains(u'}'))
                return std::nullopt;
            pos = end < 0 ? s.size() : end;
        }
        pairs.append({key, value});
        ++pos; // the ';'
    }
    return pairs;
}

void checkOdbc(const QString &text, const db::DriverChoice &driver)
{
    QString odbc;
    try {
        odbc = db::toOdbcConnectionString(text, driver, QString());
    } catch (const db::DbError &) {
        return; // no data source: refused, nothing built
    }
    const std::optional<Pairs> pairs = readOdbc(odbc, driver.kind == db::DriverKind::FreeTds);
    check(pairs.has_value(), "the ODBC string does not read cleanly", shown(odbc));

    // Exactly the keywords the input asked for, each once, with the input's values.
    const db::ConnectionParts parts = db::connectionParts(text);
    const db::ServerAddress address = db::resolveDataSource(parts.dataSource, QString());
    QStringList expected = {QStringLiteral("Driver"), QStringLiteral("Server")};
    if (driver.kind == db::DriverKind::FreeTds) {
        if (address.port > 0)
            expected << QStringLiteral("Port");
        expected << QStringLiteral("TDS_Version") << QStringLiteral("ClientCharset");
    }
    if (!parts.database.isEmpty())
        expected << QStringLiteral("Database");
    if (parts.integratedSecurity)
        expected << QStringLiteral("Trusted_Connection");
    else
        expected << QStringLiteral("UID") << QStringLiteral("PWD");
    QStringList keys;
    for (const auto &pair : *pairs)
        keys << pair.first;
    check(keys == expected, "the ODBC string's keywords differ from the input's",
          shown(text) + u' ' + shown(odbc));

    for (const auto &[key, value] : *pairs) {
        if (key == QLatin1String("Driver"))
            check(value == driver.driver, "the driver reads back changed", shown(odbc));
        else if (key == QLatin1String("Database"))
            check(value == parts.database, "the database reads back changed", shown(odbc));
        else if (key == QLatin1String("UID"))
            check(value == parts.userId, "the user reads back changed", shown(odbc));
        else if (key == QLatin1String("PWD"))
            check(value == parts.password, "the password reads back changed", shown(odbc));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = fuzz::textOf(data, size);

    // The editor shows one field a line and joins the lines back with ';': the fields joined
    // give the text again (a final ';' ends the last field and makes none of its own).
    const QStringList fields = cs::splitFields(text);
    const QString joined = fields.join(u';');
    check(joined == text || joined + u';' == text, "the fields do not join back to the text",
          shown(text) + u' ' + shown(joined));
    bool multiLine = false;
    for (const QString &field : fields)
        multiLine = multiLine || field.contains(u'\n') || field.contains(u'\r');
    if (!multiLine)
        check(cs::joinLines(fields.join(u'\n')) == joined, "the editor's lines join differently",
              shown(text));

    // Masked, no password the driver would read is left to see, and nothing else changes.
    const QString masked = cs::maskPassword(text);
    const Pairs before = db::parseConnectionString(text);
    const Pairs after = db::parseConnectionString(masked);
    for (const auto &[key, value] : after) {
        if (isPasswordKey(key))
            check(value == QStringView(core::MaskedPassword).toString(), "a password is left after masking",
                  shown(text) + u' ' + shown(masked));
    }
    check(withoutPasswords(before) == withoutPasswords(after), "masking changed other keys",
          shown(text) + u' ' + shown(masked));
    const QString password = db::connectionParts(text).password;
    // Only where the password stands as written (unquoted) in its own pair and nowhere else: a
    // quoted password's value differs from its text and may occur inside another pair's value.
    const QRegularExpression ownPair(
        QStringLiteral("(^|;)\\s*(pwd|password)\\s*=\\s*") + QRegularExpression::escape(password)
            + QStringLiteral("\\s*(;|$)"),
        QRegularExpression::CaseInsensitiveOption);
    if (password.size() >= 4 && text.count(password) == 1
        && !QString(password).remove(u'*').isEmpty() && ownPair.match(text).hasMatch())
        check(!masked.contains(password), "the password shows in the masked string",
              shown(text) + u' ' + shown(masked));

    checkOdbc(text, {QStringLiteral("FreeTDS"), db::DriverKind::FreeTds});
    checkOdbc(text, {QStringLiteral("ODBC Driver 18 for SQL Server"), db::DriverKind::Microsoft});
    return 0;
}
