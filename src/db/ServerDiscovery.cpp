// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/ServerDiscovery.h"

#include <QSet>

namespace db {

DiscoveryOptions DiscoveryOptions::fromSettings(const QString &browserHosts,
                                                const QString &browserBroadcast,
                                                const QString &configHosts)
{
    DiscoveryOptions options;
    for (const QString &host : browserHosts.split(u',', Qt::SkipEmptyParts)) {
        const QString trimmed = host.trimmed();
        if (!trimmed.isEmpty())
            options.extraHosts.append(trimmed);
    }
    options.broadcast = browserBroadcast == QLatin1String("YES");
    options.readConfigFiles = configHosts == QLatin1String("YES");
    return options;
}

namespace sqlbrowser {

QByteArray unicastRequest()
{
    return QByteArray(1, '\x03');
}

QByteArray broadcastRequest()
{
    return QByteArray(1, '\x02');
}

// SVR_RESP: 0x05, a little-endian 16-bit length, then that many bytes of
// "Key;Value;...;;" records, one per instance.
QList<BrowserInstance> parseResponse(const QByteArray &datagram)
{
    QList<BrowserInstance> instances;
    if (datagram.size() < 3 || static_cast<unsigned char>(datagram.at(0)) != 0x05)
        return instances;
    const int declared = static_cast<unsigned char>(datagram.at(1))
        | (static_cast<unsigned char>(datagram.at(2)) << 8);
    const QByteArray payload = datagram.mid(3, declared);
    if (payload.size() != declared)
        return instances; // truncated: trust nothing in it
    const QString text = QString::fromLatin1(payload);

    for (const QString &record : text.split(QStringLiteral(";;"), Qt::SkipEmptyParts)) {
        const QStringList parts = record.split(u';');
        BrowserInstance instance;
        for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
            const QString key = parts.at(i).trimmed();
            const QString value = parts.at(i + 1).trimmed();
            if (key.compare(u"ServerName", Qt::CaseInsensitive) == 0)
                instance.serverName = value;
            else if (key.compare(u"InstanceName", Qt::CaseInsensitive) == 0)
                instance.instanceName = value;
            else if (key.compare(u"IsClustered", Qt::CaseInsensitive) == 0)
                instance.isClustered = value;
            else if (key.compare(u"Version", Qt::CaseInsensitive) == 0)
                instance.version = value;
            else if (key.compare(u"tcp", Qt::CaseInsensitive) == 0)
                instance.tcpPort = value;
        }
        if (!instance.serverName.isEmpty())
            instances.append(instance);
    }
    return instances;
}

QString dataSourceName(const QString &host, const QString &instanceName)
{
    if (instanceName.isEmpty() || instanceName.compare(u"MSSQLSERVER", Qt::CaseInsensitive) == 0)
        return host;
    return host + u'\\' + instanceName;
}

} // namespace sqlbrowser

void appendDataSourceNames(QStringList &names, const QList<DataSourceRow> &rows)
{
    QSet<QString> seen;
    for (const QString &name : std::as_const(names))
        seen.insert(name.toCaseFolded());
    for (const DataSourceRow &row : rows) {
        if (row.type != 1 || row.name.isEmpty())
            continue;
        const QString key = row.name.toCaseFolded();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        names.append(row.name);
    }
    names.append(QString::fromLatin1(LocalDbEntry));
}

void listAvailableSqlServers(QStringList &names, const DiscoveryOptions &options)
{
    appendDataSourceNames(names, discoverDataSources(options));
}

} // namespace db
