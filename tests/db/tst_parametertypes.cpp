// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ScratchDatabase.h"
#include "common/TestServer.h"
#include "core/FineTime.h"
#include "db/Connection.h"
#include "db/ConnectionImpl.h"
#include "db/DataSet.h"
#include "db/OdbcResultReader.h"
#include "db/ParameterBinder.h"

#include <QtTest>

using namespace db;

// The write-back binds every value with its column's own SQL type: what the server receives is
// seen by selecting the parameter back (its result column has the parameter's declared type) on
// the test server over the real driver. A varchar key must arrive as varchar, or the server would
// convert the column of every row to compare it.
class TestParameterTypes : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void boundAsTheColumnsOwnType_data();
    void boundAsTheColumnsOwnType();

private:
    ScratchDatabase m_database{QStringLiteral("DalParams")};
    Connection m_connection;
    QList<Field> m_fields;
};

void TestParameterTypes::initTestCase()
{
    m_connection.setConnectionString(m_database.connectionString());
    DataSet q(&m_connection);
    q.command().setText(QStringLiteral(
        "CREATE TABLE dbo.Typed (v varchar(10), n nvarchar(10), c char(3), i int, ti tinyint, si smallint, "
        "bi bigint, d38 decimal(38,0), d102 numeric(10,2), r real, f float, d7 datetime2(7), dt datetime, "
        "d date, b bit, vb varbinary(4), t7 time(7), t2 time(2), o7 datetimeoffset(7), g uniqueidentifier)"));
    q.execute();
    q.command().setText(QStringLiteral("SELECT * FROM dbo.Typed WHERE 1 = 0"));
    q.open();
    m_fields = q.fields();
}

void TestParameterTypes::boundAsTheColumnsOwnType_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("type");      // of the parameter, as the server describes it
    QTest::addColumn<QString>("valueText"); // what comes back
    QTest::newRow("varchar") << "v" << QVariant(QStringLiteral("key")) << "varchar" << "key";
    QTest::newRow("nvarchar") << "n" << QVariant(QStringLiteral("clé")) << "nvarchar" << "clé";
    QTest::newRow("char") << "c" << QVariant(QStringLiteral("ab ")) << "char" << "ab ";
    QTest::newRow("int") << "i" << QVariant(-2147483647 - 1) << "int" << "-2147483648";
    QTest::newRow("tinyint") << "ti" << QVariant(255) << "tinyint" << "255";
    QTest::newRow("smallint") << "si" << QVariant(-32768) << "smallint" << "-32768";
    QTest::newRow("bigint") << "bi" << QVariant(qint64(9223372036854775807LL)) << "bigint" << "9223372036854775807";
    QTest::newRow("decimal(38,0)") << "d38" << QVariant(QString(38, QLatin1Char('9'))) << "decimal(38,0)"
                                   << QString(38, QLatin1Char('9'));
    QTest::newRow("numeric(10,2)") << "d102" << QVariant(QStringLiteral("-12345678.9000")) << "numeric(10,2)"
                                   << "-12345678.9000"; // read back as a fixed-point field: four places
    QTest::newRow("real") << "r" << QVariant(double(0.1f)) << "real" << QString::number(double(0.1f), 'g', 17);
    QTest::newRow("float") << "f" << QVariant(0.30000000000000004) << "float" << "0.30000000000000004";
    QTest::newRow("datetime2(7), all digits")
        << "d7" << QVariant::fromValue(core::FineTime(QDate(9999, 12, 31), core::FineTime::ticksPerDay - 1))
        << "datetime2(7)" << "9999-12-31 23:59:59.9999999";
    QTest::newRow("datetime2(7), below a millisecond")
        << "d7" << QVariant::fromValue(core::FineTime(QDate(2024, 5, 6), 255'291'234'567)) << "datetime2(7)"
        << "2024-05-06 07:05:29.1234567";
    QTest::newRow("datetime2(7) from a QDateTime")
        << "d7" << QVariant(QDateTime(QDate(1601, 1, 1), QTime(0, 0, 0, 1), Qt::UTC)) << "datetime2(7)"
        << "1601-01-01 00:00:00.0010000";
    // The driver counts the days of dates before 1601 wrongly (0001-01-01 becomes a day the server
    // cannot read): they go as ISO text, which the server converts to the column's type.
    QTest::newRow("datetime2(7), year 1")
        << "d7" << QVariant::fromValue(core::FineTime(QDate(1, 1, 1), 1)) << "nvarchar" << "0001-01-01 00:00:00.0000001";
    QTest::newRow("date") << "d" << QVariant(QDate(2024, 2, 29)) << "date" << "2024-02-29";
    QTest::newRow("date, year 1") << "d" << QVariant(QDate(1, 1, 1)) << "nvarchar" << "0001-01-01";
    QTest::newRow("date, last before 1601") << "d" << QVariant(QDate(1600, 12, 31)) << "nvarchar" << "1600-12-31";
    QTest::newRow("date, 1601") << "d" << QVariant(QDate(1601, 1, 1)) << "date" << "1601-01-01";
    QTest::newRow("time(7), all digits") << "t7" << QVariant::fromValue(core::FineTime::timeOfDay(core::FineTime::ticksPerDay - 1))
                                         << "time(7)" << "23:59:59.9999999";
    QTest::newRow("time(7), one step") << "t7" << QVariant::fromValue(core::FineTime::timeOfDay(1)) << "time(7)"
                                       << "00:00:00.0000001";
    // The driver sends every time with seven digits (as every timestamp as datetime2(7)).
    QTest::newRow("time(2)") << "t2" << QVariant::fromValue(core::FineTime::timeOfDay(123'400'000)) << "time(7)"
                             << "00:00:12.3400000";
    // The driver sends a datetimeoffset text without its offset and takes no datetimeoffset
    // structure: the value goes as its text, which the server converts exactly.
    QTest::newRow("datetimeoffset(7)") << "o7" << QVariant(QStringLiteral("0001-01-01 00:00:00.0000001 -14:00"))
                                       << "nvarchar" << "0001-01-01 00:00:00.0000001 -14:00";
    QTest::newRow("datetimeoffset(7), late") << "o7" << QVariant(QStringLiteral("9999-12-31 23:59:59.9999999 +14:00"))
                                             << "nvarchar" << "9999-12-31 23:59:59.9999999 +14:00";
    QTest::newRow("uniqueidentifier") << "g" << QVariant(QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}"))
                                      << "uniqueidentifier" << "{6F9619FF-8B86-D011-B42D-00C04FC964FF}";
    QTest::newRow("bit") << "b" << QVariant(true) << "bit" << "true";
    QTest::newRow("varbinary") << "vb" << QVariant(QByteArray("\x01\x02", 2)) << "varbinary" << "\x01\x02";
}

void TestParameterTypes::boundAsTheColumnsOwnType()
{
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QFETCH(QString, type);
    QFETCH(QString, valueText);
    const auto field = std::find_if(m_fields.begin(), m_fields.end(), [&](const Field &f) { return f.name == column; });
    QVERIFY(field != m_fields.end());

    m_connection.open();
    odbc::Handle stmt = m_connection.impl()->newStatement();
    ParameterBinder binder(stmt);
    std::vector<SQLWCHAR> sql = odbc::toWide(QStringLiteral("SELECT ? AS p"));
    try {
        binder.bind(1, value, *field);
        odbc::check(SQLExecDirectW(stmt.get(), sql.data(), SQL_NTS), stmt, "Selecting the parameter");
    } catch (const DbError &e) {
        QFAIL(qPrintable(e.message()));
    }
    OdbcResultReader reader(stmt);
    QList<Field> fields;
    QList<ColumnType> types;
    reader.describe(fields, types);
    QCOMPARE(fields.size(), 1);
    const Field &p = fields.first();
    QString described = p.serverTypeName;
    if (described == QLatin1String("decimal") || described == QLatin1String("numeric"))
        described += QStringLiteral("(%1,%2)").arg(p.precision).arg(p.scale);
    else if (described == QLatin1String("datetime2") || described == QLatin1String("time")
             || described == QLatin1String("datetimeoffset"))
        described += QStringLiteral("(%1)").arg(p.scale);
    QCOMPARE(described, type);
    RowStore store(QList<RowStore::Kind>{OdbcResultReader::storeKind(types.first().form)});
    reader.fetchAll(types, store);
    QCOMPARE(store.rowCount(), 1);
    const QVariant back = storedCellValue(store, 0, 0, types.first());
    const QString text = back.typeId() == QMetaType::QByteArray ? QString::fromLatin1(back.toByteArray())
                         : back.typeId() == QMetaType::Double   ? QString::number(back.toDouble(), 'g', 17)
                                                                  : back.toString();
    QCOMPARE(text, valueText);
}

QTEST_GUILESS_MAIN(TestParameterTypes)
#include "tst_parametertypes.moc"
