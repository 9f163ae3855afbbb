// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/TestServer.h"
#include "db/Connection.h"
#include "db/DataSet.h"
#include "db/DbError.h"
#include "common/ScratchDatabase.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>
#include <thread>

using namespace db;

// Read-only data sets against the test server: rows, navigation, field naming, results of
// batches, time-out and cancel.
class TestDataSet : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void navigation_data();
    void navigation();
    void moveByReportsDistance();
    void fieldNamesOfUnnamedAndRepeatedColumns();
    void nonRowCommand();
    void firstResultWithColumnsWins();
    void errorCarriesServerMessage();
    void commandTextLinesAndClose();
    void timeout();
    void cancelFromAnotherThread();
    void notificationsSuspended();

private:
    void exec(const QString &sql);
    // The scratch database supplies the connection string that initTestCase gives to m_connection.
    // All tests share that one connection.
    ScratchDatabase m_database{QStringLiteral("DalDataSet")};
    Connection m_connection;
    QString m_table;
};

// Runs a statement that returns no rows, for setup and teardown. A fresh DataSet is built each
// time and discarded on return.
void TestDataSet::exec(const QString &sql)
{
    DataSet q(&m_connection);
    q.command().setText(sql);
    q.execute();
}

// Fills the table with n = 1, 2 and 3. The label of row 2 is NULL.
void TestDataSet::initTestCase()
{
    m_connection.setConnectionString(m_database.connectionString());
    m_table = QStringLiteral("Numbers");
    exec(QStringLiteral("CREATE TABLE dbo.%1 (n int NOT NULL PRIMARY KEY, label nvarchar(20) NULL)").arg(m_table));
    exec(QStringLiteral("INSERT INTO dbo.%1 (n, label) VALUES (1, N'one')").arg(m_table));
    exec(QStringLiteral("INSERT INTO dbo.%1 (n, label) VALUES (2, NULL)").arg(m_table));
    exec(QStringLiteral("INSERT INTO dbo.%1 (n, label) VALUES (3, N'three')").arg(m_table));
}

void TestDataSet::cleanupTestCase()
{
    exec(QStringLiteral("DROP TABLE dbo.%1").arg(m_table));
}

void TestDataSet::navigation_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("count");
    // The where text is placed between the table name and ORDER BY. An empty fragment selects all
    // three rows.
    QTest::newRow("empty") << "WHERE n > 100" << 0;
    QTest::newRow("one row") << "WHERE n = 2" << 1;
    QTest::newRow("three rows") << "" << 3;
}

void TestDataSet::navigation()
{
    QFETCH(QString, where);
    QFETCH(int, count);
    DataSet q(&m_connection);
    q.command().setText(QStringLiteral("SELECT n, label FROM dbo.%1 %2 ORDER BY n").arg(m_table, where));
    q.open();
    QVERIFY(q.isActive());
    QCOMPARE(q.recordCount(), count);
    QCOMPARE(q.cursor().isEmpty(), count == 0);
    QVERIFY(q.cursor().bof());
    QCOMPARE(q.cursor().eof(), count == 0); // an empty result is at its beginning and its end at once
    QCOMPARE(q.cursor().recNo(), count == 0 ? -1 : 0);

    int seen = 0;
    // next() from the last row sets the end mark without moving, so the loop visits each row
    // exactly once.
    for (q.cursor().first(); !q.cursor().eof(); q.cursor().next()) {
        QCOMPARE(q.cursor().recNo(), seen);
        // The one-row case selects n = 2. In the other cases the rows hold 1, 2, 3 in order, so
        // row k holds k + 1.
        QCOMPARE(q.current().asInteger(0), seen + (count == 1 ? 2 : 1));
        ++seen;
    }
    QCOMPARE(seen, count);
    q.cursor().last();
    // last() sets the end mark even when it lands on an existing row.
    QVERIFY(q.cursor().eof());
    // On a single row, last() lands on row 0 yet leaves the start mark clear. Only the empty
    // result has both marks set.
    QCOMPARE(q.cursor().bof(), count == 0);
    QCOMPARE(q.cursor().recNo(), count - 1);
    q.cursor().prior();
    if (count > 1) {
        QVERIFY(!q.cursor().eof());
        QCOMPARE(q.cursor().recNo(), count - 2);
    }
    q.cursor().first();
    // prior() from the first row sets the start mark and stays on row 0. On an empty result it
    // stays on -1.
    q.cursor().prior();
    QVERIFY(q.cursor().bof());
    QCOMPARE(q.cursor().recNo(), count == 0 ? -1 : 0);
}

void TestDataSet::moveByReportsDistance()
{
    DataSet q(&m_connection);
    q.command().setText(QStringLiteral("SELECT n FROM dbo.%1 ORDER BY n").arg(m_table));
    q.open();
    // From row 0 of 3: moving by 1 reaches row 1. Moving by 5 then clamps on row 2 after 1 step
    // and sets the end mark. Moving by -10 goes back 2 steps to row 0 and sets the start mark.
    QCOMPARE(q.cursor().moveBy(1), 1);
    QVERIFY(!q.cursor().bof() && !q.cursor().eof());
    QCOMPARE(q.cursor().moveBy(5), 1);
    QVERIFY(q.cursor().eof());
    QCOMPARE(q.cursor().recNo(), 2);
    QCOMPARE(q.cursor().moveBy(-10), -2);
    QVERIFY(q.cursor().bof());
    q.cursor().setRecNo(1);
    QCOMPARE(q.current().asInteger(QStringLiteral("n")), 2);
    // Looking up a field by a name the result lacks throws a DbError rather than returning a null
    // value.
    QVERIFY_THROWS_EXCEPTION(DbError, q.current().asInteger(QStringLiteral("nosuchfield")));
}

void TestDataSet::fieldNamesOfUnnamedAndRepeatedColumns()
{
    DataSet q(&m_connection);
    // The five columns are: n, n again, an unnamed expression, label renamed to n, and a second
    // unnamed expression. That exercises both repeated and missing names.
    q.command().setText(QStringLiteral("SELECT n, n, 1 + 1, label AS n, LEN(label) FROM dbo.%1").arg(m_table));
    q.open();
    QStringList names;
    for (const Field &f : q.fields()) {
        names.append(f.name);
        QCOMPARE(f.displayLabel, f.name);
    }
    QCOMPARE(names, QStringList({"n", "n_1", "COLUMN1", "n_2", "COLUMN2"}));
    // The lookup ignores case, so "N_1" finds the renamed second column. An unknown name gives -1.
    QCOMPARE(q.fieldIndex(QStringLiteral("N_1")), 1);
    QCOMPARE(q.fieldIndex(QStringLiteral("missing")), -1);
}

void TestDataSet::nonRowCommand()
{
    DataSet q(&m_connection);
    // The statement touches the rows with n = 2 and n = 3, which is why execute() returns 2.
    q.command().setText(QStringLiteral("UPDATE dbo.%1 SET label = label WHERE n >= 2").arg(m_table));
    try {
        q.open();
        QFAIL("open of a command without rows must fail");
    } catch (const DbError &e) {
        QCOMPARE(e.message(), QStringLiteral("The command did not return a result set."));
    }
    QVERIFY(!q.isActive());
    QCOMPARE(q.execute(), 2);
    // openIfRows() reports the lack of a result set by returning false, where open() throws.
    QVERIFY(!q.openIfRows());
}

void TestDataSet::firstResultWithColumnsWins()
{
    DataSet q(&m_connection);
    // The first statement returns no result set. The second returns zero rows but has a column.
    // The third has rows.
    q.command().setText(QStringLiteral("UPDATE dbo.%1 SET label = label WHERE n = 1;\n"
                                    "SELECT n AS First FROM dbo.%1 WHERE n > 100;\n"
                                    "SELECT n AS Second FROM dbo.%1")
                         .arg(m_table));
    q.open();
    QCOMPARE(q.fieldCount(), 1);
    // An empty result with columns is still chosen over the later result that has rows.
    QCOMPARE(q.field(0).name, QStringLiteral("First")); // empty, but it has columns
    QCOMPARE(q.recordCount(), 0);

    // The connection stays usable: the later results were read to their end.
    DataSet again(&m_connection);
    again.command().setText(QStringLiteral("SELECT COUNT(*) FROM dbo.%1").arg(m_table));
    again.open();
    QCOMPARE(again.current().asInteger(0), 3);
}

void TestDataSet::errorCarriesServerMessage()
{
    DataSet q(&m_connection);
    q.command().setText(QStringLiteral("SELECT * FROM dbo.NoSuchTable"));
    try {
        q.open();
        QFAIL("must fail");
    } catch (const DbError &e) {
        QCOMPARE(e.message(), QStringLiteral("Invalid object name 'dbo.NoSuchTable'."));
        QCOMPARE(e.nativeError(), 208);
    }
    QVERIFY(!q.isActive());
}

void TestDataSet::commandTextLinesAndClose()
{
    DataSet q(&m_connection);
    // addLine() joins the lines with a newline between them and adds none at the end.
    q.command().clear();
    q.command().addLine(QStringLiteral("SELECT n"));
    q.command().addLine(QStringLiteral("FROM dbo.%1").arg(m_table));
    QCOMPARE(q.command().text(), QStringLiteral("SELECT n\nFROM dbo.%1").arg(m_table));
    q.open();
    QCOMPARE(q.recordCount(), 3);
    QSignalSpy closed(&q, &DataSet::closed);
    q.command().addLine(QStringLiteral("WHERE n = 1")); // any change of the text closes
    QVERIFY(!q.isActive());
    QCOMPARE(closed.count(), 1);
    // Closing through a change of the text also returns the editing state to Inactive.
    QCOMPARE(q.editing().state(), DataSetState::Inactive);
    q.open();
    QCOMPARE(q.recordCount(), 1);
}

void TestDataSet::timeout()
{
    DataSet q(&m_connection);
    // A new command starts with a time-out of 30 seconds.
    QCOMPARE(q.command().timeout(), 30);
    q.command().setTimeout(1);
    q.command().setText(QStringLiteral("WAITFOR DELAY '00:00:05'; SELECT 1 AS a"));
    QElapsedTimer timer;
    timer.start();
    try {
        q.open();
        QFAIL("the command must time out");
    } catch (const DbError &e) {
        QCOMPARE(e.sqlState(), QStringLiteral("HYT00"));
        QCOMPARE(e.message(), QStringLiteral("Query timeout expired: the command ran longer than 1 seconds."));
    }
    // The batch waits 5 seconds. Finishing well under that shows the 1-second time-out cut it
    // short.
    QVERIFY2(timer.elapsed() < 4500, qPrintable(QString::number(timer.elapsed())));
    // The connection recovers for the next command.
    q.command().setText(QStringLiteral("SELECT 2 AS b"));
    q.open();
    QCOMPARE(q.current().asInteger(0), 2);
}

void TestDataSet::cancelFromAnotherThread()
{
    DataSet q(&m_connection);
    q.command().setText(QStringLiteral("WAITFOR DELAY '00:00:10'; SELECT 1 AS a"));
    QElapsedTimer timer;
    timer.start();
    // The canceller captures q by reference. join() runs before q leaves scope, so the thread
    // never outlives it.
    std::thread canceller([&q] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        q.cancel();
    });
    bool failed = false;
    try {
        q.open();
    } catch (const DbError &) {
        failed = true;
    }
    canceller.join();
    QVERIFY(failed);
    // The batch waits 10 seconds. Failing in under 8 shows cancel() stopped it rather than the
    // delay running out.
    QVERIFY2(timer.elapsed() < 8000, qPrintable(QString::number(timer.elapsed())));
    q.command().setText(QStringLiteral("SELECT 3 AS c"));
    // After a cancel, the same data set and connection run the next command normally.
    q.open();
    QCOMPARE(q.current().asInteger(0), 3);
}

void TestDataSet::notificationsSuspended()
{
    DataSet q(&m_connection);
    q.command().setText(QStringLiteral("SELECT n FROM dbo.%1 ORDER BY n").arg(m_table));
    q.open();
    QSignalSpy moved(&q, &DataSet::recordMoved);
    QSignalSpy changed(&q, &DataSet::dataChanged);
    q.cursor().next();
    QCOMPARE(moved.count(), 1);
    // Disabling nests like a counter. The two calls here need two enableControls() calls before
    // notifications resume.
    q.disableControls();
    q.disableControls();
    QVERIFY(q.controlsDisabled());
    // While controls are disabled, these moves emit no recordMoved.
    q.cursor().next();
    q.cursor().first();
    q.enableControls();
    QCOMPARE(changed.count(), 0); // still suspended: nested
    q.enableControls();
    QVERIFY(!q.controlsDisabled());
    QCOMPARE(moved.count(), 1);
    // The moves made while suspended are not replayed as recordMoved. The last enableControls()
    // emits a single dataChanged instead.
    QCOMPARE(changed.count(), 1); // one catch-up notification
}

QTEST_GUILESS_MAIN(TestDataSet)
#include "tst_dataset.moc"
