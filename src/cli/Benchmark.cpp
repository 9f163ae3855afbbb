// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Benchmark.h"

#include "core/ValueText.h"
#include "db/DataSet.h"
#include "export/ExportWriter.h"
#include "export/RowSource.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <ctime>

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

// CPU time of this thread in milliseconds: the work measured alone, whatever else the machine runs.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Counts what the writer writes and keeps none of it.
class CountingSink : public exporting::ByteSink
{
public:
    void write(const char *, qsizetype size) override { bytes += size; }
    qint64 bytes = 0;
};

} // namespace

void runBenchmark(db::DataSet &set, QTextStream &out)
{
    const qint64 before = residentKb(false);
    QElapsedTimer timer;
    timer.start();
    const double openCpuBefore = threadCpuMs();
    set.open();
    const qint64 openMs = timer.elapsed();
    const double openCpuMs = threadCpuMs() - openCpuBefore;
    const qint64 afterOpen = residentKb(false);

    timer.restart();
    qint64 characters = 0;
    const QLocale locale = QLocale::c();
    for (int row = 0; row < set.recordCount(); ++row)
        for (int c = 0; c < set.fieldCount(); ++c)
            characters += core::valueText(set.value(row, c), set.field(c).type, locale).size();
    const qint64 walkMs = timer.elapsed();

    // The window's export: the comma-separated writer over the opened rows, as the grid's menu
    // runs it (with a stop check per record).
    CountingSink sink;
    exporting::ExportOptions options;
    options.format = exporting::CommaDelimited;
    timer.restart();
    const double cpuBefore = threadCpuMs();
    qint64 written = 0;
    {
        exporting::DataSetRowSource rows(set);
        written = exporting::writeExport(rows, options, sink, [] { return false; }).records;
    }
    const double exportCpuMs = threadCpuMs() - cpuBefore;
    const qint64 exportMs = timer.elapsed();

    out << "rows\t" << set.recordCount() << '\n'
        << "fields\t" << set.fieldCount() << '\n'
        << "open ms\t" << openMs << '\n'
        << "open CPU ms\t" << qRound64(openCpuMs) << '\n'
        << "text of every value ms\t" << walkMs << " (" << characters << " characters)\n"
        << "export comma ms\t" << exportMs << " (" << written << " records, " << sink.bytes << " bytes)\n"
        << "export comma CPU ms\t" << qRound64(exportCpuMs) << '\n'
        << "export comma rows per CPU second\t"
        << (exportCpuMs > 0 ? qRound64(static_cast<double>(written) * 1000.0 / exportCpuMs) : 0) << '\n'
        << "memory gained by open kB\t" << (afterOpen - before) << '\n'
        << "peak memory kB\t" << residentKb(true) << '\n';
}

} // namespace cli
