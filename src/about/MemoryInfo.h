// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

namespace about {

// Where the memory figures come from; tests point the paths at fixtures.
struct MemorySources
{
    QString memInfoPath = QStringLiteral("/proc/meminfo");
    QString statusPath = QStringLiteral("/proc/self/status");
    quint64 addressSpace = 0; // bytes a process may map

    // The address-space limit when one is set, else the user part of the address space.
    static MemorySources live();
};

// The figures in bytes; a figure whose source is missing is 0.
struct MemoryStatus
{
    quint64 totalPhysical = 0;
    quint64 availablePhysical = 0;
    quint64 totalVirtual = 0;
    quint64 usedVirtual = 0;
    quint64 workingSet = 0;
};

MemoryStatus readMemoryStatus(const MemorySources &sources);

// One row of the "Memory" page: the bar runs from 0 to maximum, both in whole MiB.
struct MemoryBar
{
    QString caption;
    qint64 position = 0;
    qint64 maximum = 0;
    QString text; // "1024 / 8192 MBytes ( 12% )"; empty when the maximum is unknown
};

QList<MemoryBar> memoryBars(const MemoryStatus &status);

// Whole mebibytes, the remainder dropped.
qint64 wholeMiB(quint64 bytes);
// part / whole as a whole percentage, halves going to the even neighbour (12.5 -> 12, 13.5 -> 14);
// 0 when whole is 0.
qint64 percentHalfEven(qint64 part, qint64 whole);
QString memoryText(qint64 part, qint64 whole);

} // namespace about
