// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ScratchDatabase.h"
#include "common/TestServer.h"
#include "core/FineTime.h"
#include "db/Connection.h"
#include "db/DataSet.h"
#include "db/DbError.h"

#include <QtTest>

using namespace db;

// Answers of the server that a kind one never gives: an error after some rows, values at the
// edges of their types, sql_variant values of every kind.
class TestEdgeValues : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void errorAfterRowsFailsTheCommand_data();
    void errorAfterRowsFailsTheCommand();
    void informationalMessagesAreNoFailure();
    void datesBeforeTheYear1000_data();
    void datesBeforeTheYear1000();
    void variantValuesReadAsTheValueTheyHold_data();
    void variantValuesReadAsTheValueTheyHold();
    void rowVersionTableIsEditable_data() { addSourceModes(); }
    void rowVersionTableIsEditable();

private:
    void exec(const QString &sql);
    ScratchDatabase m_database{QStringLiteral("DalEdge")};
    Connection m_connection;
};

void TestEdgeValues::exec(const QString &sql)
{
    DataSet q(&m_connection);
    q.command().setText(sql);
    q.execute();
}

void TestEdgeValues::initTestCase()
{
    m_connection.setConnectionString(m_database.connectionString());
    exec(QStringLiteral("CREATE TABLE dbo.Digits (d int NOT NULL PRIMARY KEY)"));
    exec(QStringLiteral("INSERT INTO dbo.Digits VALUES (0), (1), (2), (3), (4), (5), (6), (7), (8), (9)"));
    exec(QStringLiteral("CREATE TABLE dbo.Upto (id int NOT NULL PRIMARY KEY, note nvarchar(max) NULL)"));
    exec(QStringLiteral("INSERT INTO dbo.Upto (id) SELECT a.d * 1000 + b.d * 100 + c.d * 10 + e.d + 1 "
                        "FROM dbo.Digits a, dbo.Digits b, dbo.Digits c, dbo.Digits e WHERE a.d < 2"));
}

// Row 1,500 of 2,000 fails: the driver reports the error with the block of rows it ends, as
// "success with info". The command fails with the server's message; no partial result stays.
void TestEdgeValues::errorAfterRowsFailsTheCommand_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("open");
    const QString bound = QStringLiteral("SELECT id, 10 / (1500 - id) AS q FROM dbo.Upto ORDER BY id");
    // a (max) column makes the reader fetch row by row instead of in blocks
    const QString piecewise = QStringLiteral("SELECT id, note, 10 / (1500 - id) AS q FROM dbo.Upto ORDER BY id");
    QTest::newRow("open, blocks of rows") << bound << true;
    QTest::newRow("open, row by row") << piecewise << true;
    QTest::newRow("execute") << bound << false;
    QTest::newRow("open, error in a later statement of the batch")
        << QStringLiteral("SELECT 1 AS one; ") + bound << true;
}

void TestEdgeValues::errorAfterRowsFailsTheCommand()
{
    QFETCH(QString, sql);
    QFETCH(bool, open);
    DataSet q(&m_connection);
    q.command().setText(sql);
    try {
        if (open)
            q.open();
        else
            q.execute();
        QFAIL("the error after the rows was not reported");
    } catch (const DbError &e) {
        QCOMPARE(e.message(), QStringLiteral("Divide by zero error encountered."));
        QCOMPARE(e.nativeError(), 8134);
    }
    QVERIFY(!q.isActive());
    QCOMPARE(q.recordCount(), 0);
}

void TestEdgeValues::informationalMessagesAreNoFailure()
{
    DataSet q(&m_connection);
    q.command().setText(QStringLiteral("PRINT 'before'; SELECT id FROM dbo.Upto WHERE id <= 3 ORDER BY id; "
                                    "RAISERROR('after', 10, 1)"));
    q.open();
    QCOMPARE(q.recordCount(), 3);
}

// Every date type shows four-digit years, datetimeoffset (read as the driver's text) included.
void TestEdgeValues::datesBeforeTheYear1000_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("datetimeoffset, year 1")
        << "CAST('0001-01-01 00:00:00 +00:00' AS datetimeoffset)"
        << QVariant(QStringLiteral("0001-01-01 00:00:00.0000000 +00:00"));
    QTest::newRow("datetimeoffset, year 999")
        << "CAST('0999-12-31 23:59:59.1234567 -05:30' AS datetimeoffset)"
        << QVariant(QStringLiteral("0999-12-31 23:59:59.1234567 -05:30"));
    QTest::newRow("datetimeoffset, year 2024")
        << "CAST('2024-02-29 13:45:30.5 +02:00' AS datetimeoffset)"
        << QVariant(QStringLiteral("2024-02-29 13:45:30.5000000 +02:00"));
    QTest::newRow("date, year 1") << "CAST('0001-01-01' AS date)" << QVariant(QDate(1, 1, 1));
    QTest::newRow("datetime2, year 999")
        << "CAST('0999-12-31 23:59:59.9999999' AS datetime2)"
        << QVariant::fromValue(core::FineTime(QDate(999, 12, 31), core::FineTime::ticksPerDay - 1));
}

void TestEdgeValues::datesBeforeTheYear1000()
{
    QFETCH(QString, expression);
    QFETCH(QVariant, value);
    DataSet q(&m_connection);
    q.command().setText(QStringLiteral("SELECT %1 AS v").arg(expression));
    q.open();
    QCOMPARE(q.value(0, 0), value);
}

// A sql_variant arrives as its base type; the reader keeps the value it holds, as text.
void TestEdgeValues::variantValuesReadAsTheValueTheyHold_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("text");
    QTest::newRow("int") << "CAST(5 AS sql_variant)" << "5";
    QTest::newRow("bigint") << "CAST(CAST(-5000000000 AS bigint) AS sql_variant)" << "-5000000000";
    QTest::newRow("decimal") << "CAST(CAST(12.5 AS decimal(5,2)) AS sql_variant)" << "12.50";
    QTest::newRow("varchar") << "CAST('abc' AS sql_variant)" << "abc";
    QTest::newRow("nvarchar") << "CAST(N'Grüße' AS sql_variant)" << "Grüße";
    QTest::newRow("date") << "CAST(CAST('2024-02-29' AS date) AS sql_variant)" << "2024-02-29";
    QTest::newRow("NULL") << "CAST(NULL AS sql_variant)" << "";
}

void TestEdgeValues::variantValuesReadAsTheValueTheyHold()
{
    QFETCH(QString, expression);
    DataSet q(&m_connection);
    q.command().setText(QStringLiteral("SELECT %1 AS v").arg(expression));
    q.open();
    QCOMPARE(q.recordCount(), 1);
    QTEST(q.value(0, 0).toString(), "text");
}

// A rowversion column is filled by the server and changes with every update: the grid's
// changes to the other columns go through, and the column itself is never sent, whether the
// server names the result's source columns or the catalog tells which column it is.
void TestEdgeValues::rowVersionTableIsEditable()
{
    QFETCH(bool, sourcesNamed);
    m_database.describeSources(sourcesNamed);
    exec(QStringLiteral("IF OBJECT_ID('dbo.Versioned') IS NOT NULL DROP TABLE dbo.Versioned"));
    exec(QStringLiteral("CREATE TABLE dbo.Versioned (id int NOT NULL PRIMARY KEY, v nvarchar(10) NULL, "
                        "rv rowversion)"));
    exec(QStringLiteral("INSERT INTO dbo.Versioned (id, v) VALUES (1, N'one')"));
    DataSet set(&m_connection);
    set.command().setLockType(LockType::BatchOptimistic);
    set.command().setText(QStringLiteral("SELECT id, v, rv FROM dbo.Versioned"));
    set.open();
    QCOMPARE(set.field(2).type, core::FieldType::ftBytes);
    const QByteArray before = set.value(0, 2).toByteArray();
    QCOMPARE(before.size(), 8);
    set.editing().edit();
    set.editing().setValue(1, QStringLiteral("uno"));
    set.editing().post();
    set.editing().append();
    set.editing().setValue(0, 2);
    set.editing().setValue(1, QStringLiteral("two"));
    set.editing().post();
    set.editing().updateBatch();
    QCOMPARE(queryRows(m_connection, QStringLiteral("SELECT id, v FROM dbo.Versioned ORDER BY id")),
             QStringList({"1|uno", "2|two"}));
    DataSet after(&m_connection);
    after.command().setText(QStringLiteral("SELECT rv FROM dbo.Versioned ORDER BY id"));
    after.open();
    QVERIFY(after.value(0, 0).toByteArray() > before);
    QCOMPARE(after.value(1, 0).toByteArray().size(), 8);
}

QTEST_GUILESS_MAIN(TestEdgeValues)
#include "tst_edgevalues.moc"
