// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Finding SQL Server instances: the SQL Server Resolution Protocol (the SQL Browser service on
// UDP 1434) asked host by host, over plain POSIX sockets. Blocking: after the configuration files
// are read, name look-ups and answers together take at most DiscoveryOptions::timeoutMs (less
// once every host has answered or refused).
namespace db {

inline constexpr char LocalDbEntry[] = "(localdb)\\ObellocalDB";

struct DiscoveryOptions
{
    quint16 port = 1434;  // the browser's UDP port (tests use a free one)
    int timeoutMs = 1000; // total wait for answers

    // Where the hosts come from, in this order. Empty paths mean "find them": freetds.conf from
    // $FREETDSCONF, ~/.freetds.conf and the system file (tsql -C, else /etc/freetds/freetds.conf);
    // odbc.ini from odbcinst -j (else /etc/odbc.ini) and $ODBCINI or ~/.odbc.ini.
    bool askLocalHost = true;      // 127.0.0.1
    // Off unless the settings key SQLBrowserConfigHosts is "YES": the system's freetds.conf
    // names sample hosts out of the box, which a start-up must not probe unasked.
    bool readConfigFiles = false;  // freetds.conf and odbc.ini
    QStringList freetdsConfFiles;  // overrides the search when not empty
    QStringList odbcIniFiles;      // system file(s) first, then the user's
    QStringList extraHosts;        // the settings key SQLBrowserHosts

    // Off unless the settings key SQLBrowserBroadcast is "YES": a broadcast reaches every
    // machine on the local network.
    bool broadcast = false;

    // From the settings keys SQLBrowserHosts (comma-separated), SQLBrowserBroadcast and
    // SQLBrowserConfigHosts ("YES", exact case, switches each on).
    static DiscoveryOptions fromSettings(const QString &browserHosts, const QString &browserBroadcast,
                                         const QString &configHosts = QString());
};

// One row of the sources rowset: a name and its kind (1 = data source).
struct DataSourceRow
{
    QString name;
    int type = 1;
};

// One instance as described in a browser answer.
struct BrowserInstance
{
    QString serverName;
    QString instanceName;
    QString isClustered;
    QString version;
    QString tcpPort;
};

namespace sqlbrowser {

QByteArray unicastRequest();   // CLNT_UCAST_EX
QByteArray broadcastRequest(); // CLNT_BCAST_EX

// Parses one SVR_RESP datagram ("ServerName;H;InstanceName;I;...;tcp;PORT;;" records). Returns
// no instances when the datagram is not a well-formed answer.
QList<BrowserInstance> parseResponse(const QByteArray &datagram);

// "HOST\INSTANCE", or "HOST" for the default instance MSSQLSERVER (or no instance name).
QString dataSourceName(const QString &host, const QString &instanceName);

} // namespace sqlbrowser

// The hosts to ask, de-duplicated (case ignored) in source order: 127.0.0.1, freetds.conf `host`
// lines, `Server` of odbc.ini data sources whose driver is a SQL Server driver, extra hosts.
QStringList discoveryHosts(const DiscoveryOptions &options);
// Parsing of the configuration files (missing files give nothing).
QStringList freetdsConfHosts(const QString &path);
QStringList odbcIniHosts(const QString &path);
// The host part of a server given as host, host\instance, host,port or tcp:host,port.
QString serverHost(const QString &server);

// Asks every host and, when enabled, the broadcast address; answers become data-source rows named
// after the host that was asked (the name the user configured, which is known to resolve), or
// after the answer's ServerName for a broadcast answer. Rows follow the host order.
QList<DataSourceRow> discoverDataSources(const DiscoveryOptions &options);

// Appends to names every row of type 1 with a non-empty name that is not already listed (case
// ignored), then LocalDbEntry, always, as the last entry.
void appendDataSourceNames(QStringList &names, const QList<DataSourceRow> &rows);

// discoverDataSources + appendDataSourceNames.
void listAvailableSqlServers(QStringList &names, const DiscoveryOptions &options = {});

} // namespace db
