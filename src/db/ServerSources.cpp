// SPDX-License-Identifier: GPL-3.0-or-later
// Where discovery finds the hosts to ask: the local machine, FreeTDS's and unixODBC's
// configuration files and the hosts named in the settings.
#include "db/ServerDiscovery.h"

#include "core/IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

namespace db {

namespace {

// A line "LABEL: value" of a configuration tool's report, or "" when the tool or line is missing.
QString toolReport(const QString &program, const QStringList &args, const QString &label)
{
    QProcess process;
    process.start(program, args, QIODevice::ReadOnly);
    if (!process.waitForFinished(2000)) {
        process.kill();
        process.waitForFinished(500);
        return QString();
    }
    const QString output = QString::fromLocal8Bit(process.readAllStandardOutput());
    for (const QString &line : output.split(u'\n')) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(label, Qt::CaseInsensitive))
            return trimmed.mid(label.size()).trimmed();
    }
    return QString();
}

void addUnique(QStringList &list, const QString &item)
{
    if (!item.isEmpty() && !list.contains(item, Qt::CaseInsensitive))
        list.append(item);
}

QStringList defaultFreetdsConfFiles()
{
    QStringList files;
    addUnique(files, qEnvironmentVariable("FREETDSCONF"));
    addUnique(files, QDir::home().filePath(QStringLiteral(".freetds.conf")));
    const QString dir = toolReport(QStringLiteral("tsql"), {QStringLiteral("-C")},
                                   QStringLiteral("freetds.conf directory:"));
    addUnique(files, dir.isEmpty() ? QStringLiteral("/etc/freetds/freetds.conf")
                                   : QDir(dir).filePath(QStringLiteral("freetds.conf")));
    return files;
}

QStringList defaultOdbcIniFiles()
{
    const QStringList args{QStringLiteral("-j")};
    QString system = toolReport(QStringLiteral("odbcinst"), args, QStringLiteral("SYSTEM DATA SOURCES:"));
    QString user = toolReport(QStringLiteral("odbcinst"), args, QStringLiteral("USER DATA SOURCES:"));
    if (system.isEmpty())
        system = QStringLiteral("/etc/odbc.ini");
    if (user.isEmpty()) {
        user = qEnvironmentVariable("ODBCINI");
        if (user.isEmpty())
            user = QDir::home().filePath(QStringLiteral(".odbc.ini"));
    }
    QStringList files;
    addUnique(files, system);
    addUnique(files, user);
    return files;
}

bool isSqlServerDriver(const QString &driver)
{
    static const QRegularExpression pattern(
        QStringLiteral("sql ?server|tds|msodbcsql|mssql"), QRegularExpression::CaseInsensitiveOption);
    return pattern.match(driver).hasMatch();
}

} // namespace

QString serverHost(const QString &server)
{
    QString host = server.trimmed();
    if (host.startsWith(QLatin1String("tcp:"), Qt::CaseInsensitive))
        host = host.mid(4);
    const qsizetype cut = host.indexOf(QRegularExpression(QStringLiteral("[\\\\,]")));
    if (cut >= 0)
        host.truncate(cut);
    host = host.trimmed();
    if (host == QLatin1String(".") || host.compare(u"(local)", Qt::CaseInsensitive) == 0)
        return QStringLiteral("127.0.0.1");
    return host;
}

QStringList freetdsConfHosts(const QString &path)
{
    QStringList hosts;
    const core::IniFile ini = core::IniFile::load(path);
    for (const QString &section : ini.sections()) {
        if (section.compare(u"global", Qt::CaseInsensitive) == 0)
            continue;
        // The sample entries FreeTDS installs name machines of someone else's domain, and
        // protocol versions 4.x/5.0 mean Sybase servers: no SQL Browser to ask there.
        if (section.startsWith(QLatin1String("egServer"), Qt::CaseInsensitive))
            continue;
        const QString version = ini.value(section, QStringLiteral("tds version"));
        if (version.startsWith(u'4') || version.startsWith(u'5'))
            continue;
        addUnique(hosts, serverHost(ini.value(section, QStringLiteral("host"))));
    }
    return hosts;
}

QStringList odbcIniHosts(const QString &path)
{
    QStringList hosts;
    const core::IniFile ini = core::IniFile::load(path);
    for (const QString &section : ini.sections()) {
        if (section.compare(u"ODBC Data Sources", Qt::CaseInsensitive) == 0
            || section.compare(u"ODBC", Qt::CaseInsensitive) == 0)
            continue;
        if (!isSqlServerDriver(ini.value(section, QStringLiteral("Driver"))))
            continue;
        QString server = ini.value(section, QStringLiteral("Server"));
        if (server.isEmpty())
            server = ini.value(section, QStringLiteral("Address"));
        addUnique(hosts, serverHost(server));
    }
    return hosts;
}

QStringList discoveryHosts(const DiscoveryOptions &options)
{
    QStringList hosts;
    if (options.askLocalHost)
        hosts.append(QStringLiteral("127.0.0.1"));
    if (options.readConfigFiles) {
        const QStringList freetds = options.freetdsConfFiles.isEmpty() ? defaultFreetdsConfFiles()
                                                                       : options.freetdsConfFiles;
        for (const QString &file : freetds) {
            for (const QString &host : freetdsConfHosts(file))
                addUnique(hosts, host);
        }
        const QStringList odbc = options.odbcIniFiles.isEmpty() ? defaultOdbcIniFiles()
                                                                : options.odbcIniFiles;
        for (const QString &file : odbc) {
            for (const QString &host : odbcIniHosts(file))
                addUnique(hosts, host);
        }
    }
    for (const QString &host : options.extraHosts)
        addUnique(hosts, serverHost(host));
    return hosts;
}

} // namespace db
