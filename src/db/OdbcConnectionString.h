// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// Translation of the program's OLE DB-style connection strings
// ("Data Source=host\inst;Initial Catalog=Shop;User ID=sa;PASSWORD=...;") into ODBC strings
// for the FreeTDS driver or Microsoft's ODBC driver. Plain functions, no ODBC calls.
namespace db {

// ';'-separated "key=value" pairs as core::connectionStringPairs reads them (keys trimmed and
// lower-cased; values trimmed unless quoted with "...", '...' or {...}, a doubled closing quote
// inside standing for one). A later duplicate key replaces the earlier one but keeps its place.
QList<QPair<QString, QString>> parseConnectionString(const QString &text);

struct ConnectionParts
{
    QString dataSource;
    QString database;
    QString userId;
    QString password;
    bool integratedSecurity = false;
};
ConnectionParts connectionParts(const QString &text);

struct ServerAddress
{
    QString host;
    QString instance; // named instance, empty for the default one
    int port = 0;     // 0: the driver's default
};
// Data Source forms: host, host\instance, host,port, tcp:host,port, (local), "." and
// (localdb)\NAME, which resolves to localDbTarget ("host,port"; empty: 127.0.0.1,1433).
bool isLocalDbSource(const QString &dataSource);
// The server a (localdb) name stands for: localDbTarget, or 127.0.0.1,1433 when that is empty.
QString localDbServer(const QString &localDbTarget);
ServerAddress resolveDataSource(const QString &dataSource, const QString &localDbTarget);

enum class DriverKind { FreeTds, Microsoft };
struct DriverChoice
{
    QString driver; // registered name or library path, as it goes into "Driver="
    DriverKind kind = DriverKind::FreeTds;
};
// requested: TARNWELL_ODBC_DRIVER (empty: FreeTDS). registered: the driver manager's driver names.
// libraryPath: FreeTDS's library, used when FreeTDS is not registered by name.
DriverChoice chooseDriver(const QString &requested, const QStringList &registered,
                          const QString &libraryPath);
QString findFreeTdsLibrary(); // "" when not found

// A value in braces, as the driver parses it back to the same text. Microsoft's driver reads
// "}}" as one '}'. FreeTDS (1.3) ends a braced value at the first "};" and takes everything
// before it as it is, so a value is braced unchanged, and one holding "};" cannot be passed
// (DbError naming what).
QString odbcBraced(const QString &value, DriverKind kind, const char *what = "A value");

// Throws DbError when the string names no data source.
QString toOdbcConnectionString(const QString &text, const DriverChoice &driver,
                               const QString &localDbTarget);

} // namespace db
