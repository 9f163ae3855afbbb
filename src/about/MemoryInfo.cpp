// SPDX-License-Identifier: GPL-3.0-or-later
#include "about/MemoryInfo.h"

#include "about/InfoRow.h"

#include <QStringList>

#include <optional>

#include <sys/resource.h>

namespace about {

namespace {

// A "Name:   1234 kB" line of /proc/meminfo or /proc/self/status, in bytes.
std::optional<quint64> kibField(const QString &text, QLatin1String name)
{
    const QStringList lines = text.split(u'\n');
    for (const QString &line : lines) {
        const qsizetype colon = line.indexOf(u':');
        // The name must equal the whole text before the colon, so "MemTotal" does not match
        // "MemTotalX"; the first matching line decides.
        if (colon < 0 || QStringView(line).left(colon) != name)
            continue;
        // simplified() collapses the padding, so "MemTotal:   16384 kB" gives the parts "16384"
        // and "kB".
        const QStringList parts = line.mid(colon + 1).simplified().split(u' ');
        bool ok = false;
        // The unit is not read: the number is taken as KiB and multiplied by 1024. A number that
        // does not parse ends the search with no value, even if a later line has the same name.
        const quint64 kib = parts.isEmpty() ? 0 : parts.front().toULongLong(&ok);
        if (ok)
            return kib * 1024;
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

MemorySources MemorySources::live()
{
    MemorySources s;
    rlimit limit{};
    // If getrlimit fails or the limit is RLIM_INFINITY, the size of the user address space for the
    // pointer width is used instead.
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        s.addressSpace = limit.rlim_cur;
    else if (sizeof(void *) == 8)
        s.addressSpace = quint64(1) << 47; // 128 TiB of user space on 64-bit Linux
    else
        s.addressSpace = quint64(3) << 30; // the usual 3 GiB user split on 32-bit Linux
    return s;
}

MemoryStatus readMemoryStatus(const MemorySources &sources)
{
    // A missing file reads as empty text, so every figure taken from it becomes 0.
    const QString memInfo = readTextFile(sources.memInfoPath);
    const QString status = readTextFile(sources.statusPath);
    MemoryStatus m;
    m.totalPhysical = kibField(memInfo, QLatin1String("MemTotal")).value_or(0);
    // Kernels before 3.14 have no MemAvailable; free memory is the nearest they offer.
    m.availablePhysical = kibField(memInfo, QLatin1String("MemAvailable"))
                              .value_or(kibField(memInfo, QLatin1String("MemFree")).value_or(0));
    m.totalVirtual = sources.addressSpace;
    m.usedVirtual = kibField(status, QLatin1String("VmSize")).value_or(0);
    m.workingSet = kibField(status, QLatin1String("VmRSS")).value_or(0);
    return m;
}

qint64 wholeMiB(quint64 bytes)
{
    // Integer division drops the remainder: 1.9 MiB gives 1.
    return qint64(bytes / (1024 * 1024));
}

qint64 percentHalfEven(qint64 part, qint64 whole)
{
    // A whole of zero or less gives 0 instead of a division by zero.
    if (whole <= 0)
        return 0;
    const qint64 scaled = part * 100;
    qint64 quotient = scaled / whole;
    const qint64 twiceRest = (scaled % whole) * 2;
    // The quotient is rounded up when the remainder is more than half, or exactly half with an odd
    // quotient: 1/8 gives 12 (12.5 stays even), 27/200 gives 14 (13.5 goes up).
    if (twiceRest > whole || (twiceRest == whole && quotient % 2 != 0))
        ++quotient;
    return quotient;
}

QString memoryText(qint64 part, qint64 whole)
{
    return QStringLiteral("%1 / %2 MBytes ( %3% )").arg(part).arg(whole).arg(percentHalfEven(part, whole));
}

QList<MemoryBar> memoryBars(const MemoryStatus &m)
{
    const auto bar = [](const QString &caption, quint64 usedBytes, quint64 totalBytes) {
        MemoryBar b;
        b.caption = caption;
        b.maximum = wholeMiB(totalBytes);
        b.position = wholeMiB(usedBytes);
        // A zero maximum, from a missing total or one under 1 MiB, leaves the text empty.
        if (b.maximum > 0)
            b.text = memoryText(b.position, b.maximum);
        return b;
    };
    // An available figure above the total gives 0 used instead of an unsigned wrap-around.
    const quint64 usedPhysical =
        m.availablePhysical <= m.totalPhysical ? m.totalPhysical - m.availablePhysical : 0;
    // The application's resident set is measured against total physical memory, not against the
    // virtual total.
    return {
        bar(QStringLiteral("Used physical memory"), usedPhysical, m.totalPhysical),
        bar(QStringLiteral("Used virtual memory"), m.usedVirtual, m.totalVirtual),
        bar(QStringLiteral("Memory in use by this application"), m.workingSet, m.totalPhysical),
    };
}

} // namespace about
