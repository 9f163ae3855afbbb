// SPDX-License-Identifier: GPL-3.0-or-later
// tarnwell-open-bench CONNECTION_STRING SQL
// Opens SQL into the result grid the way the window runs a query: the program's wait (the server
// call on a worker thread while the event loop turns, the "Please wait" dialog after a moment),
// the rows streaming into a grid (offscreen) behind the first block. Then scrolls to the last row
// and runs the window's comma-separated export writer over the rows. Prints one line:
//   FIRST_PAINT_MS COMPLETE_S LONGEST_GAP_MS ROWS MEMORY_GAINED_KB SCROLL_MS EXPORT_S
// first paint: from the start of the open to the grid's first paint with rows; complete: to the
// last row in; the longest time between two turns of the event loop meanwhile (a timer asks for
// a turn every 10 ms); the resident memory the open gained.
#include "app/QueryWait.h"
#include "db/Connection.h"
#include "db/DataSet.h"
#include "db/DbError.h"
#include "export/ExportWriter.h"
#include "export/RowSource.h"
#include "query/DataSetModel.h"
#include "query/DataSource.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTableView>
#include <QTextStream>
#include <QTimer>

namespace {

qint64 residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return 0;
}

class CountingSink : public exporting::ByteSink
{
public:
    void write(const char *, qsizetype size) override { bytes += size; }
    qint64 bytes = 0;
};

// Tells the first paint of the grid's cells once rows are there.
class PaintWatch : public QObject
{
public:
    PaintWatch(QTableView *view, QElapsedTimer *clock) : m_view(view), m_clock(clock)
    {
        view->viewport()->installEventFilter(this);
    }
    qint64 firstPaintMs = -1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && firstPaintMs < 0 && m_view->model()->rowCount() > 0)
            firstPaintMs = m_clock->elapsed();
        return QObject::eventFilter(watched, event);
    }

private:
    QTableView *m_view;
    QElapsedTimer *m_clock;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        err << "usage: tarnwell-open-bench CONNECTION_STRING SQL\n";
        return 2;
    }
    db::Connection connection;
    connection.setConnectionString(args.at(1));
    connection.setLoginPrompt(false);
    db::DataSet set(&connection);
    set.setStreaming(true); // as the window's result query
    set.command().setText(args.at(2));
    set.command().setLockType(db::LockType::ReadOnly); // as the window runs a query unless "live"
    TDataSource source;
    source.SetDataSet(&set);
    QTableView grid;
    grid.setModel(new DataSetModel(&source, &grid));
    grid.resize(1000, 700);
    grid.show();
    app::installQueryWait();

    QElapsedTimer clock;
    PaintWatch paints(&grid, &clock);
    QElapsedTimer sinceTurn;
    qint64 longestGap = 0;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] { longestGap = qMax(longestGap, sinceTurn.restart()); });
    try {
        connection.open(); // logged in beforehand, as in the program
        QApplication::processEvents();
        const qint64 before = residentKb();
        clock.start();
        sinceTurn.start();
        ticker.start();
        set.open();
        if (set.isFetching()) {
            QEventLoop loop;
            QObject::connect(&set, &db::DataSet::fetchEnded, &loop, &QEventLoop::quit);
            loop.exec();
        }
        const qint64 completeMs = clock.elapsed();
        longestGap = qMax(longestGap, sinceTurn.elapsed());
        ticker.stop();
        if (paints.firstPaintMs < 0) { // a result that came whole: painted on the next turn
            QApplication::processEvents();
            paints.firstPaintMs = clock.elapsed();
        }
        const qint64 gained = residentKb() - before;

        QElapsedTimer step;
        step.start();
        grid.scrollToBottom();
        grid.setCurrentIndex(grid.model()->index(grid.model()->rowCount() - 1, 0));
        grid.viewport()->repaint();
        const qint64 scrollMs = step.elapsed();

        step.restart();
        CountingSink sink;
        exporting::ExportOptions options;
        options.format = exporting::CommaDelimited;
        {
            exporting::DataSetRowSource rows(set);
            exporting::writeExport(rows, options, sink, [] { return false; });
        }
        const qint64 exportMs = step.elapsed();
        out << paints.firstPaintMs << ' ' << completeMs / 1000.0 << ' ' << longestGap << ' ' << set.recordCount()
            << ' ' << gained << ' ' << scrollMs << ' ' << exportMs / 1000.0 << '\n';
    } catch (const db::DbError &e) {
        err << e.message() << '\n';
        return 1;
    }
    return 0;
}
