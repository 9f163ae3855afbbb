// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/ConnectionStrings.h"

#include "core/ConnectionStringPairs.h"

#include "core/PasswordMask.h"

namespace connection::ConnectionStrings {

bool isLocalDb(const QString &server)
{
    // The match is case-sensitive, so only a server name containing exactly "localDB" counts, and
    // it also picks the provider in providerPiece.
    return server.contains(u"localDB", Qt::CaseSensitive);
}

QString quoteValue(const QString &value)
{
    // A value passes unchanged unless it has leading or trailing whitespace, starts with '{', or
    // holds ';', '"' or '\''; then it is wrapped in double quotes with inner ones doubled: a;b
    // becomes "a;b" and say "x becomes "say ""x""".
    const bool outerBlank = !value.isEmpty() && (value.front().isSpace() || value.back().isSpace());
    // A leading '{' would be read as an opening brace.
    if (!outerBlank && !value.startsWith(u'{') && !value.contains(u';') && !value.contains(u'"')
        && !value.contains(u'\''))
        return value;
    QString quoted = value;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString dataSourcePiece(const QString &server)
{
    return QStringLiteral("Data Source=") + quoteValue(server) + u';';
}

QString catalogPiece(const QString &database)
{
    return QStringLiteral("Initial Catalog=") + quoteValue(database) + u';';
}

QString providerPiece(const QString &server)
{
    return isLocalDb(server) ? QStringLiteral("Provider=SQLNCLI11.1;")
                             : QStringLiteral("Provider=SQLOLEDB.1;");
}

QString windowsAuthPiece()
{
    return QStringLiteral("Integrated Security=SSPI;Persist Security Info=False;");
}

QString sqlLoginPiece(const QString &user, const QString &password)
{
    // User and password are quoted, so a password holding ';' stays one value.
    return QStringLiteral("User ID=") + quoteValue(user) + QStringLiteral(";PASSWORD=")
        + quoteValue(password) + QStringLiteral(";Persist Security Info=TRUE;");
}

QString catalogSuffix(const QString &database)
{
    // An empty database name still yields a catalog, Master.
    return database.isEmpty() ? QStringLiteral("Initial Catalog=Master;") : catalogPiece(database);
}

QString dialogShortConnStr(const QString &server, bool integratedSecurity, const QString &user,
                           const QString &password)
{
    QString s = dataSourcePiece(server) + providerPiece(server);
    if (integratedSecurity)
        return s + windowsAuthPiece();
    // The dialog's SQL-login form uses uid and pwd, not the User ID and PASSWORD keys that
    // sqlLoginPiece writes.
    return s + QStringLiteral("Persist Security Info=TRUE;uid=") + quoteValue(user)
        + QStringLiteral(";pwd=") + quoteValue(password) + u';';
}

QString dialogConnStr(const QString &server, const QString &database, bool integratedSecurity,
                      const QString &user, const QString &password)
{
    return dialogShortConnStr(server, integratedSecurity, user, password) + catalogSuffix(database);
}

QString withDatabase(const QString &shortConnStr, const QString &database)
{
    return shortConnStr + QStringLiteral(";Initial Catalog=") + quoteValue(database);
}

// Every password and pwd pair is cut out and the rest copied: "Data Source=s;pwd=x;uid=u" becomes
// "Data Source=s;uid=u;PASSWORD=new;" after a ';' is added and the new pair appended.
QString withPassword(const QString &connStr, const QString &password)
{
    QString out;
    qsizetype pairStart = 0; // where the pair being looked at begins: after the last ';' read
    qsizetype copied = 0;
    for (const core::ConnectionStringPair &pair : core::connectionStringPairs(connStr)) {
        // The index just past the pair's closing ';', capped at the string's end for a last pair
        // without one.
        const qsizetype next = qMin(pair.valueEnd + 1, connStr.size());
        if (pair.key == QLatin1String("password") || pair.key == QLatin1String("pwd")) {
            out += QStringView(connStr).mid(copied, pairStart - copied);
            copied = next;
        }
        pairStart = next;
    }
    out += QStringView(connStr).mid(copied);
    if (!out.isEmpty() && !out.endsWith(QLatin1Char(';')))
        out += QLatin1Char(';');
    return out + QStringLiteral("PASSWORD=") + quoteValue(password) + QLatin1Char(';');
}

QString maskPassword(const QString &connStr)
{
    return core::maskPassword(connStr);
}

QString getField(QString &astr)
{
    // Quotes are counted only when the field starts with '"'; a ';' after an even count ends the
    // field. From "\"a;b\";c" this returns "\"a;b\"" and leaves "c"; an unquoted field splits at
    // its first ';'.
    const bool quoted = astr.startsWith(u'"');
    int quotes = 0;
    for (qsizetype i = 0; i < astr.size(); ++i) {
        const QChar c = astr.at(i);
        if (c == u'"') {
            ++quotes;
        } else if (c == u';' && (!quoted || quotes % 2 == 0)) {
            const QString field = astr.left(i);
            astr.remove(0, i + 1);
            return field;
        }
    }
    // With no separating ';' left, the whole remainder is the field and astr is emptied, which
    // ends splitFields' loop.
    QString field = astr;
    astr.clear();
    return field;
}

QStringList splitFields(const QString &connStr)
{
    QStringList fields;
    QString rest = connStr;
    // A trailing ';' adds no empty field ("a;b;" gives a and b), but an empty middle one is kept
    // ("a;;b" gives a, "" and b).
    while (!rest.isEmpty())
        fields.append(getField(rest));
    return fields;
}

QString joinLines(const QString &text)
{
    QString joined = text;
    // CRLF is replaced first so each line break becomes a single ';' rather than two.
    joined.replace(QStringLiteral("\r\n"), QStringLiteral(";"));
    joined.replace(u'\r', u';');
    joined.replace(u'\n', u';');
    return joined;
}

} // namespace connection::ConnectionStrings
