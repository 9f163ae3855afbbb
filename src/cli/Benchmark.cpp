#include "cli/Benchmark.h"

#include "core/ValueText.h"
#include "db/DataSet.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLocale>

namespace cli {

namespace {

// Resident memory of this process in kB (Linux), 0 when unknown. peak: the high-water mark.
qint64 residentKb(bool peak)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray key = peak ? QByteArrayLiteral("VmHWM:") : QByteArrayLiteral("VmRSS:");
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

} // namespace

void runBenchmark(db::DataSet &set, QTextStream &out)
{
    const qint64 before = residentKb(false);
    QElapsedTimer timer;
    timer.start();
    set.open();
    const qint64 openMs = timer.elapsed();
    const qint64 afterOpen = residentKb(false);

    timer.restart();
    qint64 characters = 0;
    const QLocale locale = QLocale::c();
    for (int row = 0; row < set.recordCount(); ++row)
        for (int c = 0; c < set.fieldCount(); ++c)
            characters += core::valueText(set.value(row, c), set.field(c).type, locale).size();
    const qint64 walkMs = timer.elapsed();

    out << "rows\t" << set.recordCount() << '\n'
        << "fields\t" << set.fieldCount() << '\n'
        << "open ms\t" << openMs << '\n'
        << "text of every value ms\t" << walkMs << " (" << characters << " characters)\n"
        << "memory gained by open kB\t" << (afterOpen - before) << '\n'
        << "peak memory kB\t" << residentKb(true) << '\n';
}

} // namespace cli
