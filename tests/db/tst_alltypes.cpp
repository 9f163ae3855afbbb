// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/TestServer.h"
#include "core/FineTime.h"
#include "core/ValueText.h"
#include "db/Connection.h"
#include "db/DataSet.h"

#include <QtTest>

using namespace db;

// Every column of the sample table dbo.AllTypes through the real driver: field type, data size,
// the value of the filled row in its natural type, and the typed accessors on the NULL row.
class TestAllTypes : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void column_data();
    void column();
    void nullRowReadsAsZero();

private:
    // Shared by every slot: initTestCase opens m_set once, and the later slots read from it
    // without reopening, so they depend on initTestCase having run first.
    Connection m_connection;
    // Created in initTestCase with this test object as parent, which deletes it.
    DataSet *m_set = nullptr;
};

// Ordering by id makes row 0 the filled row and row 1 the NULL row that the other slots index. The
// counts require exactly those two rows and 32 columns: the 31 listed in column_data plus id.
void TestAllTypes::initTestCase()
{
    m_connection.setConnectionString(testserver::connectionString(QStringLiteral("Shop")));
    m_set = new DataSet(&m_connection, this);
    m_set->command().setText(QStringLiteral("SELECT * FROM dbo.AllTypes ORDER BY id"));
    m_set->open();
    QCOMPARE(m_set->recordCount(), 2);
    QCOMPARE(m_set->fieldCount(), 32);
}

// Each row names one column and gives its expected field type, data size, and the filled row's
// value in the QVariant type the driver should return.
void TestAllTypes::column_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<core::FieldType>("type");
    QTest::addColumn<int>("dataSize");
    QTest::addColumn<QVariant>("value");

    using F = core::FieldType;
    // All date-time values share the sample date 2024-02-29 in UTC and differ only in time:
    // datetime keeps milliseconds, smalldatetime has none and no seconds.
    const auto dt = [](int h, int m, int s, int ms) {
        return QVariant(QDateTime(QDate(2024, 2, 29), QTime(h, m, s, ms), Qt::UTC));
    };
    const auto bytes = [](const char *hex) { return QVariant(QByteArray::fromHex(hex)); };
    const auto text = [](const char *s) { return QVariant(QString::fromUtf8(s)); };
    // For the length-bound text and byte columns the expected size is the declared length plus one
    // for narrow types and twice the length plus two for wide ones, e.g. varchar(50) 51 and
    // nvarchar(50) 102. Every max, legacy long and xml column expects 1.
    QTest::newRow("bit") << "c_bit" << F::ftBoolean << 2 << QVariant(true);
    QTest::newRow("tinyint") << "c_tinyint" << F::ftWord << 2 << QVariant(200);
    QTest::newRow("smallint") << "c_smallint" << F::ftSmallint << 3 << QVariant(-1234);
    QTest::newRow("int") << "c_int" << F::ftInteger << 5 << QVariant(123456789);
    QTest::newRow("bigint") << "c_bigint" << F::ftLargeint << 9 << QVariant(qint64(9007199254740993LL));
    QTest::newRow("real") << "c_real" << F::ftFloat << 5 << QVariant(1.5);
    QTest::newRow("float") << "c_float" << F::ftFloat << 9 << QVariant(3.14159265358979);
    QTest::newRow("decimal(18,4)") << "c_decimal" << F::ftBCD << 10 << text("12345.6789");
    QTest::newRow("numeric(28,8)") << "c_numeric" << F::ftFMTBcd << 14 << text("1234.56789012");
    QTest::newRow("money") << "c_money" << F::ftBCD << 9 << text("922337203685.4775");
    QTest::newRow("smallmoney") << "c_smallmoney" << F::ftBCD << 5 << text("214748.3647");
    QTest::newRow("date") << "c_date" << F::ftDate << 4 << QVariant(QDate(2024, 2, 29));
    // datetime2 and time keep all seven digits of the sample's 13:45:30.1234567.
    constexpr qint64 fine = 495301234567; // 100 ns since midnight
    QTest::newRow("time(7)") << "c_time" << F::ftTime << 6 << QVariant::fromValue(core::FineTime::timeOfDay(fine));
    QTest::newRow("datetime") << "c_datetime" << F::ftDateTime << 9 << dt(13, 45, 30, 123);
    QTest::newRow("smalldatetime") << "c_smalldatetime" << F::ftDateTime << 5 << dt(13, 45, 0, 0);
    QTest::newRow("datetime2(7)") << "c_datetime2" << F::ftDateTime << 9
                                  << QVariant::fromValue(core::FineTime(QDate(2024, 2, 29), fine));
    // datetimeoffset arrives as wide text with its offset, not as a date-time value.
    QTest::newRow("datetimeoffset") << "c_datetimeoffset" << F::ftWideString << 70
                                    << text("2024-02-29 13:45:30.1234567 +02:00");
    // char and nchar values keep their padding to the declared length of 10.
    QTest::newRow("char(10)") << "c_char" << F::ftFixedChar << 11 << text("char      ");
    QTest::newRow("varchar(50)") << "c_varchar" << F::ftString << 51 << text("varchar");
    QTest::newRow("varchar(max)") << "c_varcharmax" << F::ftMemo << 1 << text("varchar(max) text");
    QTest::newRow("text") << "c_text" << F::ftMemo << 1 << text("text value");
    QTest::newRow("nchar(10)") << "c_nchar" << F::ftFixedWideChar << 22 << text("nchar     ");
    QTest::newRow("nvarchar(50)") << "c_nvarchar" << F::ftWideString << 102 << text("nvarchar ☃");
    QTest::newRow("nvarchar(max)") << "c_nvarcharmax" << F::ftWideMemo << 1 << text("nvarchar(max) ☃");
    QTest::newRow("ntext") << "c_ntext" << F::ftWideMemo << 1 << text("ntext ☃");
    QTest::newRow("xml") << "c_xml" << F::ftWideMemo << 1 << text("<root><item>1</item></root>");
    QTest::newRow("binary(4)") << "c_binary" << F::ftBytes << 5 << bytes("01020304");
    QTest::newRow("varbinary(50)") << "c_varbinary" << F::ftVarBytes << 51 << bytes("CAFE");
    QTest::newRow("varbinary(max)") << "c_varbinarymax" << F::ftBlob << 1 << bytes("000102030405");
    QTest::newRow("image") << "c_image" << F::ftBlob << 1 << bytes("4749463839");
    QTest::newRow("uniqueidentifier") << "c_uniqueidentifier" << F::ftGuid << 39
                                      << text("{6F9619FF-8B86-D011-B42D-00C04FC964FF}");
}

// The type ids are compared before the values, so a value that would compare equal after
// conversion but has another QVariant type still fails. Row 1 must then be NULL and read as an
// invalid QVariant.
void TestAllTypes::column()
{
    QFETCH(QString, name);
    QFETCH(QVariant, value);
    const int index = m_set->fieldIndex(name);
    // No listed column may resolve to position 0 or below; only id sits before them.
    QVERIFY(index > 0);
    const Field &f = m_set->field(index);
    QCOMPARE(f.name, name);
    QTEST(f.type, "type");
    QTEST(f.dataSize, "dataSize");
    const QVariant actual = m_set->value(0, index);
    QCOMPARE(actual.typeId(), value.typeId());
    QCOMPARE(actual, value);
    QVERIFY(!m_set->isNull(0, index));
    QVERIFY(m_set->isNull(1, index));
    QVERIFY(!m_set->value(1, index).isValid());
}

// The last row is the NULL row with id 2. Every typed accessor must turn its NULL into that type's
// zero whatever the column type: 0, false, empty bytes, and the zero date 1899-12-30 at midnight
// UTC.
void TestAllTypes::nullRowReadsAsZero()
{
    m_set->cursor().last();
    QCOMPARE(m_set->current().asInteger(QStringLiteral("id")), 2);
    const QDateTime zero(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    // The loop starts at 1 to skip id, the only non-null column in this row.
    for (int c = 1; c < m_set->fieldCount(); ++c) {
        const QByteArray name = m_set->field(c).name.toUtf8();
        QVERIFY2(m_set->current().isNull(c), name);
        QCOMPARE(m_set->current().asInteger(c), 0);
        QCOMPARE(m_set->current().asLargeInt(c), 0);
        QCOMPARE(m_set->current().asFloat(c), 0.0);
        QCOMPARE(m_set->current().asBoolean(c), false);
        QCOMPARE(m_set->current().asDateTime(c), zero);
        QCOMPARE(m_set->current().asBytes(c), QByteArray());
    }
    // Text of NULLs follows the field type: "" for text, zeros, False, the zero date.
    const QLocale c = QLocale::c();
    const auto nullText = [&](const char *field) {
        const int i = m_set->fieldIndex(QLatin1String(field));
        return core::valueText(m_set->current().value(i), m_set->field(i).type, c);
    };
    QCOMPARE(nullText("c_nvarchar"), QString());
    QCOMPARE(nullText("c_int"), QStringLiteral("0"));
    // money is a BCD field, so its NULL prints 0 just like the integer columns.
    QCOMPARE(nullText("c_money"), QStringLiteral("0"));
    QCOMPARE(nullText("c_bit"), QStringLiteral("False"));
    QCOMPARE(nullText("c_datetime"), QStringLiteral("1899-12-30"));
    QCOMPARE(nullText("c_date"), QStringLiteral("1899-12-30"));
    // The time column's zero is midnight with seconds, not the zero date shown for the date
    // columns.
    QCOMPARE(nullText("c_time"), QStringLiteral("00:00:00"));

    // Back on the filled row, the accessors convert across types: the bit reads as integer 1,
    // money as a double, and a date as a date-time at midnight UTC.
    m_set->cursor().first();
    QCOMPARE(m_set->current().asInteger(QStringLiteral("c_bit")), 1);
    QCOMPARE(m_set->current().asLargeInt(m_set->fieldIndex(QStringLiteral("c_bigint"))), 9007199254740993LL);
    QCOMPARE(m_set->current().asFloat(m_set->fieldIndex(QStringLiteral("c_money"))), 922337203685.4775);
    QCOMPARE(m_set->current().asDateTime(m_set->fieldIndex(QStringLiteral("c_date"))),
             QDateTime(QDate(2024, 2, 29), QTime(0, 0), Qt::UTC));
}

QTEST_GUILESS_MAIN(TestAllTypes)
#include "tst_alltypes.moc"
