// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/OdbcConnectionString.h"

#include "core/ConnectionStringPairs.h"
#include "db/DbError.h"

#include <QDir>
#include <QFileInfo>

namespace db {

namespace {

// Keys are compared exactly, case included, so only lower-case keys match the names given.
bool isOneOf(const QString &key, std::initializer_list<const char *> names)
{
    for (const char *n : names)
        if (key == QLatin1String(n))
            return true;
    return false;
}

// Case is ignored: "SSPI", "True" and "YES" give true, while "false", "no" and "1" give false.
bool isTrue(const QString &value)
{
    const QString v = value.toLower();
    return v == QLatin1String("sspi") || v == QLatin1String("true") || v == QLatin1String("yes");
}

} // namespace

// Each pair is looked up among those kept so far: "Server=a;Database=x;Server=b" gives (server,
// b), (database, x).
QList<QPair<QString, QString>> parseConnectionString(const QString &text)
{
    QList<QPair<QString, QString>> pairs;
    for (const core::ConnectionStringPair &pair : core::connectionStringPairs(text)) {
        auto it = std::find_if(pairs.begin(), pairs.end(),
                               [&](const QPair<QString, QString> &p) { return p.first == pair.key; });
        if (it != pairs.end())
            it->second = pair.value;
        else
            pairs.append({pair.key, pair.value});
    }
    return pairs;
}

// Synonyms share a field and each pair overwrites it in order, so "Server=a;Data Source=b" yields
// b; keys not listed are ignored.
ConnectionParts connectionParts(const QString &text)
{
    ConnectionParts parts;
    for (const auto &[key, value] : parseConnectionString(text)) {
        if (isOneOf(key, {"data source", "server", "address", "addr", "network address"}))
            parts.dataSource = value;
        else if (isOneOf(key, {"initial catalog", "database"}))
            parts.database = value;
        else if (isOneOf(key, {"user id", "uid", "user"}))
            parts.userId = value;
        else if (isOneOf(key, {"password", "pwd"}))
            parts.password = value;
        else if (isOneOf(key, {"integrated security", "trusted_connection"}))
            parts.integratedSecurity = isTrue(value);
        // Provider, Persist Security Info and the rest select nothing here.
    }
    return parts;
}

bool isLocalDbSource(const QString &dataSource)
{
    return dataSource.trimmed().startsWith(QLatin1String("(localdb)"), Qt::CaseInsensitive);
}

QString localDbServer(const QString &localDbTarget)
{
    const QString target = localDbTarget.trimmed();
    return target.isEmpty() ? QStringLiteral("127.0.0.1,1433") : target;
}

// Example: "tcp:db1\inst, 1444" loses "tcp:", takes port 1444 after the comma, then instance
// "inst" after the backslash, leaving host "db1". A port that is not a number reads as 0, the
// driver's default.
ServerAddress resolveDataSource(const QString &dataSource, const QString &localDbTarget)
{
    QString source = dataSource.trimmed();
    // No LocalDB on this platform: the named instance is a local server.
    if (isLocalDbSource(source))
        return resolveDataSource(localDbServer(localDbTarget), {});
    // Only the "tcp:" prefix is removed; any other prefix stays in the host.
    if (source.startsWith(QLatin1String("tcp:"), Qt::CaseInsensitive))
        source = source.mid(4);
    ServerAddress address;
    const qsizetype comma = source.indexOf(QLatin1Char(','));
    if (comma >= 0) {
        address.port = source.mid(comma + 1).trimmed().toInt();
        source = source.left(comma).trimmed();
    }
    const qsizetype slash = source.indexOf(QLatin1Char('\\'));
    if (slash >= 0) {
        address.instance = source.mid(slash + 1).trimmed();
        source = source.left(slash).trimmed();
    }
    if (source == QLatin1String(".") || source.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0
        || source.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        source = QStringLiteral("127.0.0.1");
    address.host = source;
    return address;
}

QString findFreeTdsLibrary()
{
    const QStringList folders = {QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc"),
                                 QStringLiteral("/usr/lib/aarch64-linux-gnu/odbc"),
                                 QStringLiteral("/usr/lib/odbc"), QStringLiteral("/usr/lib64"),
                                 QStringLiteral("/usr/local/lib"), QStringLiteral("/usr/lib")};
    for (const QString &folder : folders) {
        const QFileInfo lib(folder + QStringLiteral("/libtdsodbc.so"));
        if (lib.exists())
            return lib.absoluteFilePath();
    }
    // Any other multiarch folder.
    const QStringList arches = QDir(QStringLiteral("/usr/lib")).entryList({QStringLiteral("*-linux-gnu*")}, QDir::Dirs);
    for (const QString &arch : arches) {
        const QFileInfo lib(QStringLiteral("/usr/lib/%1/odbc/libtdsodbc.so").arg(arch));
        if (lib.exists())
            return lib.absoluteFilePath();
    }
    return {};
}

// A requested name without "tds" is used as given, as Microsoft's kind when it holds "ODBC Driver"
// and FreeTDS's otherwise. For an empty name or one holding "tds", a registered "FreeTDS" (in any
// case, kept as registered) comes first, then the requested name, then libraryPath, then plain
// "FreeTDS".
DriverChoice chooseDriver(const QString &requested, const QStringList &registered,
                          const QString &libraryPath)
{
    const QString wanted = requested.trimmed();
    if (!wanted.isEmpty() && !wanted.contains(QLatin1String("tds"), Qt::CaseInsensitive)) {
        const bool microsoft = wanted.contains(QLatin1String("ODBC Driver"), Qt::CaseInsensitive);
        return {wanted, microsoft ? DriverKind::Microsoft : DriverKind::FreeTds};
    }
    for (const QString &name : registered)
        if (name.compare(QLatin1String("FreeTDS"), Qt::CaseInsensitive) == 0)
            return {name, DriverKind::FreeTds};
    if (!wanted.isEmpty())
        return {wanted, DriverKind::FreeTds};
    return {libraryPath.isEmpty() ? QStringLiteral("FreeTDS") : libraryPath, DriverKind::FreeTds};
}

// Example: "a}b" becomes "{a}}b}" for Microsoft's driver and "{a}b}" for FreeTDS, while "a};b" is
// refused for FreeTDS with a DbError naming what.
QString odbcBraced(const QString &value, DriverKind kind, const char *what)
{
    QString escaped = value;
    if (kind == DriverKind::Microsoft)
        escaped.replace(QLatin1Char('}'), QLatin1String("}}"));
    else if (value.contains(QLatin1String("};")))
        throw DbError(QStringLiteral("%1 holds \"};\", which the FreeTDS driver cannot take in a "
                                     "connection string.").arg(QLatin1String(what)));
    return QLatin1Char('{') + escaped + QLatin1Char('}');
}

// Example, FreeTDS: "Data Source=db1,1444;Database=Shop;Integrated Security=SSPI" gives
// "Driver={FreeTDS};Server={db1};Port=1444;TDS_Version=7.4;ClientCharset=UTF-8;Database={Shop};Trusted_Connection=Yes;".
// Microsoft's driver takes the port in Server as "tcp:db1,1444".
QString toOdbcConnectionString(const QString &text, const DriverChoice &driver,
                               const QString &localDbTarget)
{
    const ConnectionParts parts = connectionParts(text);
    // The check uses the trimmed value, so a data source of spaces alone is refused too.
    if (parts.dataSource.trimmed().isEmpty())
        throw DbError(QStringLiteral("The connection string names no data source."));
    const ServerAddress address = resolveDataSource(parts.dataSource, localDbTarget);

    const DriverKind kind = driver.kind;
    QString out = QStringLiteral("Driver=") + odbcBraced(driver.driver, kind, "The driver name")
                  + QLatin1Char(';');
    if (driver.kind == DriverKind::Microsoft) {
        QString server = address.host;
        if (!address.instance.isEmpty())
            server += QLatin1Char('\\') + address.instance;
        if (address.port > 0)
            server = QStringLiteral("tcp:%1,%2").arg(server).arg(address.port);
        out += QStringLiteral("Server=") + odbcBraced(server, kind, "The server name") + QLatin1Char(';');
    } else {
        QString server = address.host;
        if (!address.instance.isEmpty())
            server += QLatin1Char('\\') + address.instance;
        out += QStringLiteral("Server=") + odbcBraced(server, kind, "The server name") + QLatin1Char(';');
        if (address.port > 0)
            out += QStringLiteral("Port=%1;").arg(address.port);
        // Added to every FreeTDS string, whatever the connection string holds.
        out += QStringLiteral("TDS_Version=7.4;ClientCharset=UTF-8;");
    }
    if (!parts.database.isEmpty())
        out += QStringLiteral("Database=") + odbcBraced(parts.database, kind, "The database name")
               + QLatin1Char(';');
    // Without integrated security UID and PWD are always sent, braced even when empty, as
    // "UID={};".
    if (parts.integratedSecurity) {
        out += QStringLiteral("Trusted_Connection=Yes;");
    } else {
        out += QStringLiteral("UID=") + odbcBraced(parts.userId, kind, "The user name") + QLatin1Char(';');
        out += QStringLiteral("PWD=") + odbcBraced(parts.password, kind, "The password") + QLatin1Char(';');
    }
    return out;
}

} // namespace db
