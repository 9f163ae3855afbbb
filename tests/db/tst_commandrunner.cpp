// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ScratchDatabase.h"
#include "db/CommandRunner.h"
#include "db/Connection.h"
#include "db/DbError.h"

#include <QtTest>

using namespace db;

// Running commands on the test server without a data set around them: which result is read,
// how a batch's rows affected add up, and that an error anywhere in a batch is reported after
// the whole batch ran, leaving the connection usable.
class TestCommandRunner : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void firstResult_data();
    void firstResult();
    void effects_data();
    void effects();
    void batchOutput_data();
    void batchOutput();
    void messagesArriveWhileTheBatchRuns();

private:
    ScratchDatabase m_database{QStringLiteral("DalRunner")};
    Connection m_connection;
};

void TestCommandRunner::initTestCase()
{
    m_connection.setConnectionString(m_database.connectionString());
    CommandRunner runner;
    runner.runForEffects(&m_connection, QStringLiteral("CREATE TABLE dbo.Items (n int NOT NULL PRIMARY KEY)"));
    runner.runForEffects(&m_connection, QStringLiteral("INSERT INTO dbo.Items VALUES (1), (2), (3)"));
}

void TestCommandRunner::firstResult_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("field"); // of the result read; "" when none has columns
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("error"); // part of the message thrown; "" when none

    QTest::newRow("select") << "SELECT n FROM dbo.Items" << "n" << 3 << "";
    QTest::newRow("statements without rows skipped")
        << "UPDATE dbo.Items SET n = n WHERE n = 2; SELECT n AS m FROM dbo.Items WHERE n > 2" << "m" << 1 << "";
    QTest::newRow("empty result still counts") << "SELECT n AS e FROM dbo.Items WHERE n > 9; SELECT 1 AS later"
                                               << "e" << 0 << "";
    QTest::newRow("no result has columns") << "UPDATE dbo.Items SET n = n" << "" << 0 << "";
    QTest::newRow("error before the rows") << "SELECT * FROM dbo.Missing; SELECT n FROM dbo.Items" << ""
                                           << 0 << "Invalid object name 'dbo.Missing'.";
    QTest::newRow("error after the rows") << "SELECT n FROM dbo.Items; SELECT * FROM dbo.Missing" << ""
                                          << 0 << "Invalid object name 'dbo.Missing'.";
}

void TestCommandRunner::firstResult()
{
    QFETCH(QString, sql);
    QFETCH(QString, field);
    QFETCH(int, rows);
    QFETCH(QString, error);
    CommandRunner runner;
    try {
        const std::optional<ResultCopy> result = runner.readFirstResult(&m_connection, sql);
        QVERIFY2(error.isEmpty(), "the error must be thrown");
        QCOMPARE(result.has_value(), !field.isEmpty());
        if (result) {
            QCOMPARE(result->fields.size(), result->types.size());
            QCOMPARE(result->fields.first().name, field);
            QCOMPARE(result->store.rowCount(), rows);
        }
    } catch (const DbError &e) {
        QVERIFY2(!error.isEmpty() && e.message().contains(error), qPrintable(e.message()));
    }
    // Whatever happened, the batch was read to its end: the connection takes the next command.
    const std::optional<ResultCopy> next = runner.readFirstResult(&m_connection, QStringLiteral("SELECT 7 AS x"));
    QVERIFY(next);
    QCOMPARE(next->store.number(0, 0), 7);
}

void TestCommandRunner::effects_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("affected");
    QTest::newRow("one statement") << "UPDATE dbo.Items SET n = n WHERE n > 1" << 2;
    QTest::newRow("summed over the batch") << "UPDATE dbo.Items SET n = n WHERE n = 1; UPDATE dbo.Items SET n = n" << 4;
    QTest::newRow("nothing matched") << "UPDATE dbo.Items SET n = n WHERE n > 9" << 0;
    QTest::newRow("rows only: unknown") << "SELECT n FROM dbo.Items" << -1;
}

void TestCommandRunner::effects()
{
    QFETCH(QString, sql);
    QFETCH(int, affected);
    CommandRunner runner;
    QCOMPARE(runner.runForEffects(&m_connection, sql), affected);
}

namespace {

// One line per thing the batch said, in order.
QString itemText(const BatchItem &item)
{
    switch (item.kind) {
    case BatchItem::Kind::Message:
        return QStringLiteral("msg %1 L%2 line %3: %4")
                .arg(item.message.number)
                .arg(item.message.level)
                .arg(item.message.line)
                .arg(item.message.text);
    case BatchItem::Kind::RowsAffected:
        return QStringLiteral("rows %1").arg(item.rows);
    case BatchItem::Kind::ResultSet:
        if (!item.result)
            return QStringLiteral("kept here");
        return QStringLiteral("%1result %2 x%3")
                .arg(item.replacesKept ? QStringLiteral("failed batch's ") : QString(), item.result->fields.first().name)
                .arg(item.result->store.rowCount());
    }
    return QString();
}

} // namespace

// Everything a batch says reaches the listener in the server's order: results after a failed
// statement, messages after a result's rows, counts, and errors with their number, severity and
// line. A statement's error does not end the batch; a compile error ends it before it runs.
void TestCommandRunner::batchOutput_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("open"); // for the rows of the first result, else for effects
    QTest::addColumn<QStringList>("said");

    QTest::newRow("error, then the rest of the batch")
        << "SELECT 1/0 AS x\nPRINT 'second'\nSELECT 3 AS c" << true
        << QStringList{"msg 8134 L16 line 1: Divide by zero error encountered.", "msg 0 L0 line 2: second",
                       "kept here", "rows 1", "failed batch's result c x1"};
    QTest::newRow("every result set, messages between")
        << "SELECT n FROM dbo.Items; PRINT 'mid'; SELECT 2 AS b; PRINT 'after'" << true
        << QStringList{"kept here", "rows 3", "msg 0 L0 line 1: mid", "result b x1", "rows 1",
                       "msg 0 L0 line 1: after"};
    QTest::newRow("for effects, every result set is read")
        << "UPDATE dbo.Items SET n = n WHERE n < 3\nSELECT n FROM dbo.Items WHERE n = 3" << false
        << QStringList{"rows 2", "result n x1", "rows 1"};
    QTest::newRow("no counts under NOCOUNT") << "SET NOCOUNT ON; UPDATE dbo.Items SET n = n; SELECT 5 AS f" << true
                                             << QStringList{"kept here"};
    // (FreeTDS keeps no count for a statement after an error, nor for a result whose first call
    // also brought a message.)
    QTest::newRow("constraint violation ends only its statement")
        << "INSERT INTO dbo.Items VALUES (NULL)\nSELECT COUNT(*) AS k FROM dbo.Items" << false
        << QStringList{"msg 515 L16 line 1: Cannot insert the value NULL into column 'n', table "
                       "'%1.dbo.Items'; column does not allow nulls. INSERT fails.",
                       "msg 3621 L0 line 1: The statement has been terminated.", "result k x1"};
    QTest::newRow("compile error: nothing runs") << "PRINT 'never'\nSELECT * FROM WHERE" << false
                                                 << QStringList{"msg 156 L15 line 2: Incorrect syntax near the keyword 'WHERE'."};
    QTest::newRow("warning of an aggregate")
        << "SELECT SUM(v) AS s FROM (SELECT 1 AS v UNION ALL SELECT NULL) t" << true
        << QStringList{"msg 8153 L10 line 1: Warning: Null value is eliminated by an aggregate or other SET "
                       "operation.",
                       "kept here"};
}

void TestCommandRunner::batchOutput()
{
    QFETCH(QString, sql);
    QFETCH(bool, open);
    QFETCH(QStringList, said);
    said.replaceInStrings(QStringLiteral("%1"), m_database.name());
    CommandRunner runner;
    QStringList heard;
    runner.setListener([&heard](const BatchItem &item) { heard.append(itemText(item)); });
    try {
        if (open)
            runner.readFirstResult(&m_connection, sql);
        else
            runner.runForEffects(&m_connection, sql);
    } catch (const DbError &) {
        // the batch's errors, told above already
    }
    QCOMPARE(heard.join(QLatin1Char(10)), said.join(QLatin1Char(10)));
}

// A message the server sends at once reaches the listener while the batch still runs.
void TestCommandRunner::messagesArriveWhileTheBatchRuns()
{
    CommandRunner runner;
    QElapsedTimer clock;
    QList<qint64> heardAt;
    runner.setListener([&](const BatchItem &item) {
        if (item.kind == BatchItem::Kind::Message)
            heardAt.append(clock.elapsed());
    });
    clock.start();
    runner.runForEffects(&m_connection,
                         QStringLiteral("DECLARE @i int = 0\nWHILE @i < 3\nBEGIN\n"
                                        "RAISERROR('step %d', 0, 1, @i) WITH NOWAIT\n"
                                        "WAITFOR DELAY '00:00:00.600'\nSET @i += 1\nEND"));
    const qint64 total = clock.elapsed();
    QCOMPARE(heardAt.size(), 3);
    QVERIFY2(heardAt.first() < total - 900, qPrintable(QStringLiteral("first at %1 of %2 ms").arg(heardAt.first()).arg(total)));
}

QTEST_MAIN(TestCommandRunner)
#include "tst_commandrunner.moc"
