// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ScratchDatabase.h"
#include "db/BlockValues.h"
#include "db/ColumnBlock.h"
#include "db/ConnectionImpl.h"
#include "db/DataSet.h"
#include "db/DbError.h"
#include "db/ForwardQuery.h"
#include "db/OdbcResultReader.h"

#include <QtTest>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <future>
#include <thread>

using namespace db;

// The block fetch (ColumnBlock, as tarnwell-query takes it) and the data set's reader over it
// (OdbcResultReader, into a RowStore) under values that do not fit what the driver declared, and
// column types whose piecewise reads the driver answers oddly (sql_variant).
class TestResultReaders : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void valuesLongerThanDeclared_data();
    void valuesLongerThanDeclared();
    void variantValues_data();
    void variantValues();
    void piecewiseReadEndsWithoutProgress_data();
    void piecewiseReadEndsWithoutProgress();
    void everyFractionDigitIsRead_data();
    void everyFractionDigitIsRead();

private:
    void exec(const QString &sql);
    odbc::Handle execute(const QString &sql);
    ScratchDatabase m_database{QStringLiteral("DalReaders")};
    Connection m_connection;
};

namespace {

// The readers are told the text column holds 3 characters and the binary one 2 bytes, as a
// driver that reports a type short would; the short rows fit that, the long ones do not.
constexpr int ShortText = 3;
constexpr int ShortBytes = 2;
constexpr int Rows = 1003;
constexpr int FirstLong = 1000; // the last row of the first block of 1,000

QString longText(int id)
{
    return QStringLiteral("a value much longer than declared, #%1").arg(id);
}

QByteArray longBytes(int id)
{
    return QByteArray::number(id).repeated(6);
}

QString expectedRow(int id)
{
    if (id == 500)
        return QStringLiteral("500|NULL|NULL");
    if (id < FirstLong)
        return QStringLiteral("%1|ab|0102").arg(id);
    return QStringLiteral("%1|%2|%3").arg(id).arg(longText(id), QString::fromLatin1(longBytes(id).toHex()));
}

// Runs work on a thread of its own and gives it 20 seconds: a reader that spins must fail the
// test at once instead of holding the suite until its time-out. A thread still spinning cannot
// be stopped, so the process ends there.
template<class Result>
Result withinTwentySeconds(std::function<Result()> work)
{
    auto task = std::make_shared<std::packaged_task<Result()>>(std::move(work));
    std::future<Result> done = task->get_future();
    std::thread([task] { (*task)(); }).detach();
    if (done.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        qCritical("FAIL: the reader did not finish within 20 seconds");
        std::_Exit(3);
    }
    return done.get();
}

QString cellText(const QVariant &v)
{
    if (!v.isValid())
        return QStringLiteral("NULL");
    if (v.typeId() == QMetaType::QByteArray)
        return QString::fromLatin1(v.toByteArray().toHex());
    return v.toString();
}

QString blockText(const ColumnBlock &block, int c, int row)
{
    if (block.isNull(c, row))
        return QStringLiteral("NULL");
    const char *data = block.data(c, row);
    const SQLLEN length = block.length(c, row);
    switch (block.column(c).cType) {
    case SQL_C_WCHAR:
        return QString::fromUtf16(reinterpret_cast<const char16_t *>(data), length / 2);
    case SQL_C_BINARY:
        return QString::fromLatin1(QByteArray(data, length).toHex());
    case SQL_C_SBIGINT: {
        qint64 v;
        std::memcpy(&v, data, sizeof v);
        return QString::number(v);
    }
    default:
        return QString::fromLatin1(data, length);
    }
}

} // namespace

void TestResultReaders::exec(const QString &sql)
{
    DataSet q(&m_connection);
    q.command().setText(sql);
    q.execute();
}

odbc::Handle TestResultReaders::execute(const QString &sql)
{
    odbc::Handle stmt = m_connection.impl()->newStatement();
    std::vector<SQLWCHAR> text = odbc::toWide(sql);
    odbc::check(SQLExecDirectW(stmt.get(), text.data(), SQL_NTS), stmt, "Running the query");
    return stmt;
}

void TestResultReaders::initTestCase()
{
    m_connection.setConnectionString(m_database.connectionString());
    exec(QStringLiteral("CREATE TABLE dbo.Digits (d int NOT NULL PRIMARY KEY)"));
    exec(QStringLiteral("INSERT INTO dbo.Digits VALUES (0), (1), (2), (3), (4), (5), (6), (7), (8), (9)"));
    exec(QStringLiteral("CREATE TABLE dbo.Words (id int NOT NULL PRIMARY KEY, w nvarchar(40) NULL, "
                        "b varbinary(40) NULL)"));
    exec(QStringLiteral("INSERT INTO dbo.Words (id, w, b) SELECT a.d * 100 + b.d * 10 + c.d + 1, N'ab', 0x0102 "
                        "FROM dbo.Digits a, dbo.Digits b, dbo.Digits c WHERE a.d * 100 + b.d * 10 + c.d + 1 < %1")
                 .arg(FirstLong));
    exec(QStringLiteral("UPDATE dbo.Words SET w = NULL, b = NULL WHERE id = 500"));
    for (int id = FirstLong; id <= Rows; ++id)
        exec(QStringLiteral("INSERT INTO dbo.Words VALUES (%1, N'%2', 0x%3)")
                     .arg(id)
                     .arg(longText(id), QString::fromLatin1(longBytes(id).toHex())));
}

// A value longer than declared in the block's last row is read whole, and so is every one after
// it (the reader then fetches one row at a time). One in an earlier row of a block is gone once
// the block is fetched (the driver keeps only its current row): a clear error, never a cut value.
void TestResultReaders::valuesLongerThanDeclared_data()
{
    QTest::addColumn<bool>("blocks");
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("error");
    const QString cut = QStringLiteral("A value of column 2 is longer than the server declared and cannot be read whole.");
    QTest::newRow("data set reader, long values from the block's last row on") << false << "ASC" << QString();
    QTest::newRow("column blocks, long values from the block's last row on") << true << "ASC" << QString();
    QTest::newRow("data set reader, long value inside a block") << false << "DESC" << cut;
    QTest::newRow("column blocks, long value inside a block") << true << "DESC" << cut;
}

void TestResultReaders::valuesLongerThanDeclared()
{
    QFETCH(bool, blocks);
    QFETCH(QString, order);
    QFETCH(QString, error);
    odbc::Handle stmt = execute(QStringLiteral("SELECT id, w, b FROM dbo.Words ORDER BY id %1").arg(order));
    OdbcResultReader reader(stmt);
    QList<Field> fields;
    QList<ColumnType> types;
    reader.describe(fields, types);
    QCOMPARE(types.at(1).fetchLength, 40);
    types[1].fetchLength = ShortText;
    types[2].fetchLength = ShortBytes;

    QStringList rows;
    try {
        if (blocks) {
            ColumnBlock block;
            block.attach(stmt, types, FirstLong);
            while (block.fetch())
                for (int r = 0; r < block.rowCount(); ++r)
                    rows << QStringList{blockText(block, 0, r), blockText(block, 1, r), blockText(block, 2, r)}
                                    .join(QLatin1Char('|'));
        } else {
            QList<RowStore::Kind> kinds;
            for (const ColumnType &t : types)
                kinds.append(OdbcResultReader::storeKind(t.form));
            RowStore store(kinds);
            reader.fetchAll(types, store, FirstLong);
            for (int r = 0; r < store.rowCount(); ++r)
                rows << QStringList{cellText(storedCellValue(store, r, 0, types.at(0))),
                                    cellText(storedCellValue(store, r, 1, types.at(1))),
                                    cellText(storedCellValue(store, r, 2, types.at(2)))}
                                .join(QLatin1Char('|'));
        }
        QVERIFY2(error.isEmpty(), "a value that could not be read whole went unnoticed");
    } catch (const DbError &e) {
        QCOMPARE(e.message(), error);
        return;
    }
    QCOMPARE(rows.size(), Rows);
    for (int i = 0; i < Rows; ++i)
        QCOMPARE(rows.at(i), expectedRow(i + 1));
}

// A sql_variant is read as the value it holds, through either reader, in bounded time.
void TestResultReaders::variantValues_data()
{
    QTest::addColumn<bool>("blocks");
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("text");
    const struct
    {
        const char *name;
        const char *expression;
        const char *text;
    } cases[] = {
        {"int", "CAST(5 AS sql_variant)", "5"},
        {"nvarchar", "CAST(N'Grüße, world' AS sql_variant)", "Grüße, world"},
        {"varchar", "CAST('abc' AS sql_variant)", "abc"},
        {"decimal", "CAST(CAST(-12345.678 AS decimal(12,3)) AS sql_variant)", "-12345.678"},
        {"datetime", "CAST(CAST('2024-02-29 13:45:30.123' AS datetime) AS sql_variant)", "2024-02-29 13:45:30.123"},
        {"date", "CAST(CAST('2024-02-29' AS date) AS sql_variant)", "2024-02-29"},
        {"NULL", "CAST(NULL AS sql_variant)", "NULL"},
    };
    for (const auto &c : cases) {
        QTest::addRow("data set, %s", c.name) << false << c.expression << c.text;
        QTest::addRow("column blocks, %s", c.name) << true << c.expression << c.text;
    }
}

void TestResultReaders::variantValues()
{
    QFETCH(bool, blocks);
    QFETCH(QString, expression);
    const QString sql = QStringLiteral("SELECT 1 AS n, %1 AS v UNION ALL SELECT 2, %1").arg(expression);
    const QString cs = m_database.connectionString();
    const QStringList rows = withinTwentySeconds<QStringList>([&]() {
        Connection connection;
        connection.setConnectionString(cs);
        QStringList out;
        if (blocks) {
            ForwardQuery query(connection);
            if (!query.open(sql))
                return out;
            while (const ColumnBlock *block = query.fetchColumns())
                for (int r = 0; r < block->rowCount(); ++r)
                    out << blockText(*block, 0, r) + QLatin1Char('|') + blockText(*block, 1, r);
            query.close();
        } else {
            DataSet q(&connection);
            q.command().setText(sql);
            q.open();
            for (int r = 0; r < q.recordCount(); ++r)
                out << cellText(q.value(r, 0)) + QLatin1Char('|') + cellText(q.value(r, 1));
        }
        return out;
    });
    QFETCH(QString, text);
    QCOMPARE(rows, QStringList({"1|" + text, "2|" + text}));
}

// Read in small pieces, a value comes whole when the driver hands over a little more with every
// call; a driver that says "more to come" but hands over the same again (as for a sql_variant
// holding a datetime) ends the read with a clear error instead of spinning.
void TestResultReaders::piecewiseReadEndsWithoutProgress_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("text");
    QTest::newRow("nvarchar(max) in many pieces")
        << "CAST(N'many small pieces make a value' AS nvarchar(max))" << "many small pieces make a value";
    QTest::newRow("variant text in many pieces") << "CAST(N'hello world long' AS sql_variant)"
                                                 << "hello world long";
    QTest::newRow("variant int, one piece") << "CAST(5 AS sql_variant)" << "5";
    QTest::newRow("NULL") << "CAST(NULL AS nvarchar(max))" << "NULL";
    QTest::newRow("variant datetime, the driver repeats itself")
        << "CAST(CAST('2024-01-02 03:04:05' AS datetime) AS sql_variant)"
        << "Reading column 1 stopped: the driver says more of the value follows but hands over nothing new.";
}

void TestResultReaders::piecewiseReadEndsWithoutProgress()
{
    QFETCH(QString, expression);
    odbc::Handle stmt = execute(QStringLiteral("SELECT %1 AS v").arg(expression));
    QCOMPARE(SQLFetch(stmt.get()), SQLRETURN(SQL_SUCCESS));
    const QString text = withinTwentySeconds<QString>([&stmt]() {
        std::vector<char> value;
        try {
            if (!readPieces(stmt, 1, SQL_C_WCHAR, value, 8))
                return QStringLiteral("NULL");
        } catch (const DbError &e) {
            return e.message();
        }
        return QString::fromUtf16(reinterpret_cast<const char16_t *>(value.data()),
                                  static_cast<qsizetype>(value.size() / 2));
    });
    QTEST(text, "text");
}

// datetime2(n), time(n) and datetimeoffset(n) keep every fraction digit (100 ns) through both
// readers, in bound blocks and value by value (a long column in the result), as the same value.
void TestResultReaders::everyFractionDigitIsRead_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("text"); // the value's text (FineTime's ISO form for datetime2 and time)
    QTest::newRow("datetime2(7)") << "CAST('2024-05-06 07:08:09.1234567' AS datetime2(7))"
                                  << "2024-05-06 07:08:09.1234567";
    QTest::newRow("datetime2(7), first step") << "CAST('0001-01-01 00:00:00.0000001' AS datetime2(7))"
                                              << "0001-01-01 00:00:00.0000001";
    QTest::newRow("datetime2(7), last step") << "CAST('9999-12-31 23:59:59.9999999' AS datetime2(7))"
                                             << "9999-12-31 23:59:59.9999999";
    QTest::newRow("datetime2(4)") << "CAST('2024-05-06 07:08:09.1234' AS datetime2(4))" << "2024-05-06 07:08:09.1234000";
    QTest::newRow("time(7), last step") << "CAST('23:59:59.9999999' AS time(7))" << "23:59:59.9999999";
    QTest::newRow("time(5)") << "CAST('00:00:00.00001' AS time(5))" << "00:00:00.0000100";
    QTest::newRow("datetimeoffset(7)") << "CAST('0001-01-01 00:00:00.0000001 -14:00' AS datetimeoffset(7))"
                                       << "0001-01-01 00:00:00.0000001 -14:00";
    QTest::newRow("datetime, 1/300 s") << "CAST('2024-02-29 13:45:30.997' AS datetime)" << "2024-02-29T13:45:30.997Z";
}

void TestResultReaders::everyFractionDigitIsRead()
{
    QFETCH(QString, expression);
    QFETCH(QString, text);
    for (const bool valueByValue : {false, true}) {
        const QString sql = QStringLiteral("SELECT %1 AS v%2").arg(expression, valueByValue ? QStringLiteral(", CAST(N'x' AS nvarchar(max)) AS longText") : QString());
        DataSet q(&m_connection);
        q.command().setText(sql);
        q.open();
        QCOMPARE(q.recordCount(), 1);
        QCOMPARE(q.value(0, 0).toString(), text);

        ForwardQuery query(m_connection);
        QVERIFY(query.open(sql));
        const ColumnBlock *block = query.fetchColumns();
        QVERIFY(block);
        QCOMPARE(block->rowCount(), 1);
        const BlockForm form = blockFormOf(query.fields().first(), query.types().first());
        const QVariant value = blockValue(*block, 0, 0, query.types().first(), form);
        QCOMPARE(value.toString(), text);
        QCOMPARE(value, q.value(0, 0)); // the same value, of the same type
        query.close();
    }
}

QTEST_GUILESS_MAIN(TestResultReaders)
#include "tst_resultreaders.moc"
