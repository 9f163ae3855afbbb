// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "about/InfoRow.h"

#include <QStringList>

namespace about {

// What the "System" page is made of. live() asks the running machine; tests fill the values
// themselves and point the file paths at fixtures. A value left empty leaves its row empty.
struct SystemSources
{
    QString computerName;
    QString userName;
    bool isRoot = false;
    QStringList groups;        // the names of the user's groups
    QString canonicalHostName; // the local resolver's name for the computer
    QString smbConfPath = QStringLiteral("/etc/samba/smb.conf");
    QString ipAddress;
    QString cpuInfoPath = QStringLiteral("/proc/cpuinfo");
    int logicalProcessors = 0;
    QString osReleasePath = QStringLiteral("/etc/os-release");
    QString kernelVersion;
    QString architecture;
    int osBitness = 0;  // 32 or 64
    int appBitness = 0; // 32 or 64

    // The bitness values come from the main window, which determined them at start-up.
    static SystemSources live(int osBitness, int appBitness);
};

InfoRows systemRows(const SystemSources &sources);

// The pieces, each answering "" when the text does not hold the value.
QString osReleaseValue(const QString &osRelease, const QString &key); // quotes and escapes removed
QString smbWorkgroup(const QString &smbConf);                          // "workgroup" of [global]
QString cpuModelName(const QString &cpuInfo);                          // the first "model name"
// The DNS domain: the canonical name without its first label ("" for a single-label name);
// without a canonical name, the same taken from the host name itself.
QString dnsDomain(const QString &hostName, const QString &canonicalName);
// Root, or a member of the groups that may administer a Debian or Red Hat style system.
bool isLocalAdmin(bool isRoot, const QStringList &groups);

} // namespace about
