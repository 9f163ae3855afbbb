// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ScratchDatabase.h"
#include "db/BlockingCall.h"
#include "db/Connection.h"
#include "db/DataSet.h"
#include "db/DbError.h"
#include "export/ExportWriter.h"
#include "export/RowSource.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

// A streamed open over the test server: the first rows come back while the server still holds
// the rest (its own switch sp_tw_pause_rows stops a result part-way, as a locked row does on a
// real server), and the rest arrive behind them through the event loop.
class tst_StreamedOpen : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void rowsArriveInOrderBehindTheFirst_data();
    void rowsArriveInOrderBehindTheFirst();
    void theConnectionWaitsForTheRest();
    void stopKeepsTheRowsRead();
    void closeEndsTheReading();
    void aSmallResultComesWhole();
    void anErrorAfterTheFirstRows();

private:
    // Opens `select` streamed, the server pausing once `pauseAfter` rows are sent.
    void openPaused(db::DataSet &q, int pauseAfter, double seconds, const QString &select);

    ScratchDatabase m_database{QStringLiteral("DalStreamed")};
    db::Connection m_connection;
    static constexpr int Rows = 20000;
};

void tst_StreamedOpen::initTestCase()
{
    m_connection.setConnectionString(m_database.connectionString());
    m_database.makeNumberedRows(Rows);
}

void tst_StreamedOpen::openPaused(db::DataSet &q, int pauseAfter, double seconds, const QString &select)
{
    // The switch holds for the session's next result, and is a statement apart, so that the
    // SELECT alone is what the server describes for writing back.
    db::DataSet pause(q.connection());
    pause.command().setText(
            QStringLiteral("EXEC sp_tw_pause_rows @after = %1, @seconds = %2").arg(pauseAfter).arg(seconds));
    pause.execute();
    q.setStreaming(true);
    q.command().setText(select);
    q.open();
}

// Every row once, in the server's order, whatever piece it came in; the count and the cursor
// follow; nothing can be changed until the last row is in, and then it can.
void tst_StreamedOpen::rowsArriveInOrderBehindTheFirst_data()
{
    QTest::addColumn<int>("pauseAfter");
    QTest::newRow("held after the first block") << 5000;
    QTest::newRow("held near the end") << 19000;
}

void tst_StreamedOpen::rowsArriveInOrderBehindTheFirst()
{
    QFETCH(int, pauseAfter);
    db::DataSet q(&m_connection);
    q.command().setLockType(db::LockType::BatchOptimistic);
    QSignalSpy arrived(&q, &db::DataSet::rowsArrived);
    QSignalSpy ended(&q, &db::DataSet::fetchEnded);
    openPaused(q, pauseAfter, 2, QStringLiteral("SELECT id, label FROM dbo.many ORDER BY id"));

    QVERIFY(q.isFetching());
    const int first = q.recordCount();
    QVERIFY(first > 0);
    QVERIFY(first < Rows);
    QVERIFY(!q.editing().canModify());
    QCOMPARE(q.editing().readOnlyReason(), db::DataSet::ArrivingText);
    QCOMPARE(q.value(0, 0).toInt(), 0);

    QVERIFY(ended.wait(20000));
    QVERIFY(!q.isFetching());
    QCOMPARE(q.fetchEnd(), db::DataSet::FetchEnd::Complete);
    QCOMPARE(q.recordCount(), Rows);
    int next = first; // each piece told right after the one before
    for (const QList<QVariant> &piece : arrived) {
        QCOMPARE(piece.at(0).toInt(), next);
        next += piece.at(1).toInt();
    }
    QCOMPARE(next, Rows);
    for (int r = 0; r < Rows; ++r) {
        QCOMPARE(q.value(r, 0).toInt(), r);
        QCOMPARE(q.value(r, 1).toString(), QStringLiteral("row %1").arg(r));
    }
    QVERIFY2(q.editing().canModify(), qPrintable(q.editing().readOnlyReason()));

    // The export over the streamed rows: every row once, in order, exactly.
    struct Collect : exporting::ByteSink
    {
        void write(const char *data, qsizetype size) override { bytes.append(data, size); }
        QByteArray bytes;
    } sink;
    exporting::ExportOptions options;
    options.format = exporting::CommaDelimited;
    {
        exporting::DataSetRowSource source(q);
        QCOMPARE(exporting::writeExport(source, options, sink).records, qint64(Rows));
    }
    const QList<QByteArray> lines = sink.bytes.split('\n');
    QCOMPARE(lines.size(), Rows + 1); // the last line's end, then nothing
    for (int r = 0; r < Rows; ++r)
        QCOMPARE(lines.at(r), QStringLiteral("%1,row %1\r").arg(r).toUtf8());
    q.cursor().last();
    QCOMPARE(q.cursor().recNo(), Rows - 1);
}

// The connection runs one statement at a time: another command on it while rows arrive waits
// for them and then runs, instead of failing on a busy connection.
void tst_StreamedOpen::theConnectionWaitsForTheRest()
{
    db::DataSet q(&m_connection);
    openPaused(q, 5000, 1, QStringLiteral("SELECT id FROM dbo.many ORDER BY id"));
    QVERIFY(q.isFetching());

    db::DataSet other(&m_connection);
    other.command().setText(QStringLiteral("SELECT COUNT(*) AS n FROM dbo.many"));
    other.open();
    QCOMPARE(other.value(0, 0).toInt(), Rows);
    QVERIFY(!q.isFetching());
    QCOMPARE(q.recordCount(), Rows);
}

void tst_StreamedOpen::stopKeepsTheRowsRead()
{
    db::DataSet q(&m_connection);
    QSignalSpy ended(&q, &db::DataSet::fetchEnded);
    QElapsedTimer clock;
    clock.start();
    openPaused(q, 5000, 90, QStringLiteral("SELECT id FROM dbo.many ORDER BY id"));
    const int shown = q.recordCount();
    q.stopFetch();
    QVERIFY(ended.wait(45000));
    QVERIFY2(clock.elapsed() < 60000, "Stop did not end the reading");
    QVERIFY2(q.fetchEnd() == db::DataSet::FetchEnd::Stopped, qPrintable(q.fetchError()));
    QVERIFY(q.isActive());
    QVERIFY(q.recordCount() >= shown);
    QVERIFY(q.recordCount() < Rows);
    for (int r = 0; r < q.recordCount(); ++r)
        QCOMPARE(q.value(r, 0).toInt(), r);

    // The connection is free again.
    db::DataSet next(&m_connection);
    next.command().setText(QStringLiteral("SELECT 7 AS x"));
    next.open();
    QCOMPARE(next.value(0, 0).toInt(), 7);
}

void tst_StreamedOpen::closeEndsTheReading()
{
    db::DataSet q(&m_connection);
    QElapsedTimer clock;
    clock.start();
    openPaused(q, 5000, 90, QStringLiteral("SELECT id FROM dbo.many ORDER BY id"));
    q.close();
    QVERIFY(!q.isFetching());
    QVERIFY2(clock.elapsed() < 60000, "closing waited for the paused rows");
    q.command().setText(QStringLiteral("SELECT 8 AS x"));
    q.open();
    QCOMPARE(q.value(0, 0).toInt(), 8);
}

// A result that ends within the first block is handed over whole: the open returns complete,
// exactly as without streaming.
void tst_StreamedOpen::aSmallResultComesWhole()
{
    db::DataSet q(&m_connection);
    q.setStreaming(true);
    q.command().setLockType(db::LockType::BatchOptimistic);
    q.command().setText(QStringLiteral("SELECT id, label FROM dbo.many WHERE id < 100 ORDER BY id"));
    q.open();
    QVERIFY(!q.isFetching());
    QCOMPARE(q.recordCount(), 100);
    QVERIFY(q.editing().canModify());
}

// The batch fails after the rows began to arrive: they stay, read-only, and the error is told.
void tst_StreamedOpen::anErrorAfterTheFirstRows()
{
    db::DataSet q(&m_connection);
    QSignalSpy ended(&q, &db::DataSet::fetchEnded);
    q.command().setLockType(db::LockType::BatchOptimistic);
    openPaused(q, 5000, 1,
               QStringLiteral("SELECT id FROM dbo.many ORDER BY id\nSELECT 1 / 0 AS broken"));
    QVERIFY(q.isFetching());
    QVERIFY(ended.wait(20000));
    QCOMPARE(q.fetchEnd(), db::DataSet::FetchEnd::Failed);
    QVERIFY2(q.fetchError().contains(QLatin1String("Divide by zero")), qPrintable(q.fetchError()));
    QCOMPARE(q.recordCount(), Rows);
    QVERIFY(!q.editing().canModify());
}

QTEST_GUILESS_MAIN(tst_StreamedOpen)
#include "tst_streamedopen.moc"
