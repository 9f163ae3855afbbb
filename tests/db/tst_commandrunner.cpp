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

QTEST_MAIN(TestCommandRunner)
#include "tst_commandrunner.moc"
