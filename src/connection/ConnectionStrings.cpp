/*
 * Builds connection strings for the connection dialogs and reads them back. Each piece function
 * returns a "Key=value;" fragment with its value passed through quoteValue, and dialogShortConnStr
 * and dialogConnStr join these into a server-and-login string, with or without an Initial Catalog.
 * maskPassword walks any string pair by pair, honouring quoted values, and replaces the values of
 * password and pwd keys with MaskedPassword. getField and splitFields cut a string at semicolons
 * that lie outside a leading double-quoted value. joinLines turns multi-line text into a single
 * line of fields.
 */
#include "connection/ConnectionStrings.h"

namespace connection::ConnectionStrings {

namespace {

// The comparison ignores case; the caller trims the key first.
bool isPasswordKey(QStringView key)
{
    return key.compare(u"password", Qt::CaseInsensitive) == 0
        || key.compare(u"pwd", Qt::CaseInsensitive) == 0;
}

// Index just past a value that opens with a quote at pos (", ' or {), doubled closers being
// part of the value; the end of the text when the quote is never closed.
qsizetype skipQuoted(const QString &s, qsizetype pos)
{
    // Example: in "{a}}b}" from position 0, the doubled "}}" is skipped and the result is 6, just
    // past the last brace.
    const QChar close = s.at(pos) == u'{' ? QChar(u'}') : s.at(pos);
    qsizetype i = pos + 1;
    while (i < s.size()) {
        if (s.at(i) == close) {
            if (i + 1 < s.size() && s.at(i + 1) == close) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return s.size();
}

} // namespace

// The match is case-sensitive.
bool isLocalDb(const QString &server)
{
    return server.contains(u"localDB", Qt::CaseSensitive);
}

QString quoteValue(const QString &value)
{
    // Only leading or trailing blanks, semicolons or quotes force quoting, and an empty value is
    // returned unquoted. Example: say "hi" becomes "say ""hi""" and a;b becomes "a;b". Single
    // quotes stay as they are inside the double quotes.
    const bool outerBlank = !value.isEmpty() && (value.front().isSpace() || value.back().isSpace());
    if (!outerBlank && !value.contains(u';') && !value.contains(u'"') && !value.contains(u'\''))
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
    return QStringLiteral("User ID=") + quoteValue(user) + QStringLiteral(";PASSWORD=")
        + quoteValue(password) + QStringLiteral(";Persist Security Info=TRUE;");
}

QString catalogSuffix(const QString &database)
{
    // Without a database the string names Master.
    return database.isEmpty() ? QStringLiteral("Initial Catalog=Master;") : catalogPiece(database);
}

QString dialogShortConnStr(const QString &server, bool integratedSecurity, const QString &user,
                           const QString &password)
{
    QString s = dataSourcePiece(server) + providerPiece(server);
    if (integratedSecurity)
        return s + windowsAuthPiece();
    // The SQL-login form here uses the uid and pwd keys, while sqlLoginPiece writes User ID and
    // PASSWORD.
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

QString maskPassword(const QString &connStr)
{
    const QString &s = connStr;
    QString out;
    out.reserve(s.size());
    qsizetype i = 0;
    while (i < s.size()) {
        qsizetype eq = i;
        while (eq < s.size() && s.at(eq) != u'=' && s.at(eq) != u';')
            ++eq;
        // Text with no "=" before the next semicolon, or before the end, is copied as it stands,
        // together with its semicolon.
        if (eq == s.size() || s.at(eq) == u';') { // a pair without a value
            out += QStringView(s).mid(i, eq - i + (eq < s.size() ? 1 : 0));
            i = eq + 1;
            continue;
        }
        const QStringView key = QStringView(s).mid(i, eq - i).trimmed();
        out += QStringView(s).mid(i, eq - i + 1);

        const qsizetype valueStart = eq + 1;
        qsizetype k = valueStart;
        while (k < s.size() && s.at(k).isSpace())
            ++k;
        // A quoted value is skipped whole so its semicolons do not end the pair; the value then
        // runs to the next semicolon after the closing quote.
        if (k < s.size() && (s.at(k) == u'"' || s.at(k) == u'\'' || s.at(k) == u'{'))
            k = skipQuoted(s, k);
        qsizetype end = s.indexOf(u';', k);
        if (end < 0)
            end = s.size();

        // Example: User ID=sa;PWD="a;b";X=1 becomes User ID=sa;PWD= followed by MaskedPassword and
        // then ;X=1. Spaces around the key are ignored for the comparison but still copied.
        if (isPasswordKey(key))
            out += QStringView(MaskedPassword);
        else
            out += QStringView(s).mid(valueStart, end - valueStart);
        if (end < s.size())
            out += u';';
        i = end + 1;
    }
    return out;
}

QString getField(QString &astr)
{
    // Quotes are counted only in a field that starts with a double quote; a semicolon then ends
    // the field only after an even number of quotes. So "a;b";c yields "a;b" with its quotes and
    // leaves c.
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
    QString field = astr;
    astr.clear();
    return field;
}

QStringList splitFields(const QString &connStr)
{
    QStringList fields;
    QString rest = connStr;
    // An empty string gives an empty list. A trailing semicolon adds no empty field, while "a;;b"
    // gives "a", "" and "b".
    while (!rest.isEmpty())
        fields.append(getField(rest));
    return fields;
}

QString joinLines(const QString &text)
{
    QString joined = text;
    // CRLF is replaced first so it becomes one separator, not two.
    joined.replace(QStringLiteral("\r\n"), QStringLiteral(";"));
    joined.replace(u'\r', u';');
    joined.replace(u'\n', u';');
    return joined;
}

} // namespace connection::ConnectionStrings
