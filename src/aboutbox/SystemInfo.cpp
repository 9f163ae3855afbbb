// SPDX-License-Identifier: GPL-3.0-or-later
#include "aboutbox/SystemInfo.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <QRegularExpression>
#include <QSysInfo>
#include <QThread>

#include <grp.h>
#include <netdb.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace about {

namespace {

QString loginName()
{
    const passwd *pw = getpwuid(geteuid());
    return pw ? QString::fromLocal8Bit(pw->pw_name) : QString();
}

QStringList groupNames()
{
    const int count = getgroups(0, nullptr);
    std::vector<gid_t> ids(count > 0 ? count : 0);
    if (count > 0 && getgroups(count, ids.data()) < 0)
        ids.clear();
    ids.push_back(getegid());
    QStringList names;
    for (const gid_t id : ids) {
        if (const group *g = getgrgid(id))
            names.append(QString::fromLocal8Bit(g->gr_name));
    }
    names.removeDuplicates();
    return names;
}

// Asks only the local resolver (hosts file, nsswitch); an unknown name gives "".
QString canonicalName(const QString &hostName)
{
    if (hostName.isEmpty())
        return {};
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_flags = AI_CANONNAME;
    addrinfo *result = nullptr;
    if (getaddrinfo(hostName.toLocal8Bit().constData(), nullptr, &hints, &result) != 0)
        return {};
    const QString name = result && result->ai_canonname ? QString::fromLocal8Bit(result->ai_canonname)
                                                        : QString();
    freeaddrinfo(result);
    return name;
}

QString firstIPv4Address()
{
    const auto addresses = QNetworkInterface::allAddresses();
    for (const QHostAddress &address : addresses) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
            return address.toString();
    }
    return {};
}

QString joinNonEmpty(const QStringList &parts, const QString &separator)
{
    QStringList kept;
    for (const QString &part : parts) {
        if (!part.isEmpty())
            kept.append(part);
    }
    return kept.join(separator);
}

} // namespace

SystemSources SystemSources::live(int osBitness, int appBitness)
{
    SystemSources s;
    s.computerName = QSysInfo::machineHostName();
    s.userName = loginName();
    s.isRoot = geteuid() == 0;
    s.groups = groupNames();
    s.canonicalHostName = canonicalName(s.computerName);
    s.ipAddress = firstIPv4Address();
    s.logicalProcessors = QThread::idealThreadCount();
    s.kernelVersion = QSysInfo::kernelVersion();
    s.architecture = QSysInfo::currentCpuArchitecture();
    s.osBitness = osBitness;
    s.appBitness = appBitness;
    return s;
}

QString osReleaseValue(const QString &osRelease, const QString &key)
{
    const QStringList lines = osRelease.split(u'\n');
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (!line.startsWith(key + u'='))
            continue;
        const QString value = line.mid(key.size() + 1);
        if (value.size() >= 2 && value.front() == u'\'' && value.back() == u'\'')
            return value.mid(1, value.size() - 2);
        if (value.size() >= 2 && value.front() == u'"' && value.back() == u'"') {
            // Shell double quotes: a backslash escapes the next character.
            QString out;
            const QString inner = value.mid(1, value.size() - 2);
            for (qsizetype i = 0; i < inner.size(); ++i) {
                if (inner.at(i) == u'\\' && i + 1 < inner.size())
                    ++i;
                out += inner.at(i);
            }
            return out;
        }
        return value;
    }
    return {};
}

QString smbWorkgroup(const QString &smbConf)
{
    // Names of sections and parameters ignore case and blanks; ';' and '#' start comments.
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    bool inGlobal = false;
    const QStringList lines = smbConf.split(u'\n');
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            QString section = line.mid(1, line.indexOf(u']') - 1);
            inGlobal = section.remove(blanks).compare(QLatin1String("global"), Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (!inGlobal || eq < 0)
            continue;
        QString name = line.left(eq);
        if (name.remove(blanks).compare(QLatin1String("workgroup"), Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1).trimmed();
    }
    return {};
}

QString cpuModelName(const QString &cpuInfo)
{
    const QStringList lines = cpuInfo.split(u'\n');
    for (const QString &line : lines) {
        const qsizetype colon = line.indexOf(u':');
        if (colon > 0 && line.left(colon).trimmed() == QLatin1String("model name"))
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

QString dnsDomain(const QString &hostName, const QString &canonicalName)
{
    QString name = canonicalName.isEmpty() ? hostName : canonicalName;
    if (name.endsWith(u'.'))
        name.chop(1);
    const qsizetype dot = name.indexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1);
}

bool isLocalAdmin(bool isRoot, const QStringList &groups)
{
    return isRoot || groups.contains(QLatin1String("sudo")) || groups.contains(QLatin1String("wheel"));
}

InfoRows systemRows(const SystemSources &s)
{
    const QString osRelease = readTextFile(s.osReleasePath);
    const QString yes = QStringLiteral("Yes"), no = QStringLiteral("No");
    const auto bitness = [](int bits, const QString &suffix) {
        return bits > 0 ? QStringLiteral("%1 Bit%2").arg(bits).arg(suffix) : QString();
    };
    return {
        {QStringLiteral("Computername"), s.computerName},
        {QStringLiteral("Current User"), s.userName},
        {QStringLiteral("Is a Local Admin"), isLocalAdmin(s.isRoot, s.groups) ? yes : no},
        {QStringLiteral("Domain"), dnsDomain(s.computerName, s.canonicalHostName)},
        {QStringLiteral("Local Workgroup"), smbWorkgroup(readTextFile(s.smbConfPath))},
        {QStringLiteral("Current IP Address"), s.ipAddress},
        {QStringLiteral("Processor-Type"), cpuModelName(readTextFile(s.cpuInfoPath))},
        {QStringLiteral("Processors (Cores)"),
         s.logicalProcessors > 0 ? QString::number(s.logicalProcessors) : QString()},
        {QStringLiteral("Operating System"), osReleaseValue(osRelease, QStringLiteral("PRETTY_NAME"))},
        {QStringLiteral("- Version"), osReleaseValue(osRelease, QStringLiteral("VERSION_ID"))},
        {QStringLiteral("- Build Number"), joinNonEmpty({s.kernelVersion, s.architecture}, QStringLiteral("  "))},
        {QStringLiteral("- OS Bitness"), bitness(s.osBitness, QStringLiteral(" Operating System"))},
        {QStringLiteral("Software Contact"),
         joinNonEmpty({osReleaseValue(osRelease, QStringLiteral("NAME")),
                       osReleaseValue(osRelease, QStringLiteral("HOME_URL"))},
                      QStringLiteral("  "))},
        {QStringLiteral("This Application Bitness"), bitness(s.appBitness, QString())},
    };
}

} // namespace about
