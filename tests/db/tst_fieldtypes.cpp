// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/FieldTypeMapping.h"
#include "db/OdbcResultReader.h"
#include "db/RowStore.h"

#include <QtTest>

using namespace db;

// Server column types -> field types and data sizes; result column naming; the row store.
class TestFieldTypes : public QObject
{
    Q_OBJECT
private slots:
    void typeNames();
    void mapping_data();
    void mapping();
    void fieldNames_data();
    void fieldNames();
    void rowStoreKeepsEveryKindAndNull();
    void decimalText_data();
    void decimalText();
    void timeOfDay_data();
    void timeOfDay();
};

void TestFieldTypes::typeNames()
{
    QCOMPARE(core::fieldTypeText(core::FieldType::ftUnknown), QStringLiteral("ftUnknown"));
    QCOMPARE(core::fieldTypeText(core::FieldType::ftWideString), QStringLiteral("ftWideString"));
    // The integer overload maps an ordinal to the same text as the enum does. Ordinals outside the
    // enum, such as 42 or -1, give an empty QString.
    QCOMPARE(core::fieldTypeText(24), QStringLiteral("ftWideString"));
    QCOMPARE(core::fieldTypeText(core::FieldType::ftOraInterval), QStringLiteral("ftOraInterval"));
    QCOMPARE(core::fieldTypeText(41), QStringLiteral("ftOraInterval"));
    QCOMPARE(core::fieldTypeText(42), QString());
    QCOMPARE(core::fieldTypeText(-1), QString());
}

// Each row gives the length, precision and scale as the server reports them. The expected data
// size follows from these, not from the type name alone.
void TestFieldTypes::mapping_data()
{
    QTest::addColumn<QString>("typeName");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("precision");
    QTest::addColumn<int>("scale");
    QTest::addColumn<core::FieldType>("type");
    QTest::addColumn<int>("dataSize");
    QTest::addColumn<bool>("isLong");

    using F = core::FieldType;
    // Fixed-size types map to fixed data sizes, and none of them counts as long.
    QTest::newRow("bit") << "bit" << 1 << 1 << 0 << F::ftBoolean << 2 << false;
    QTest::newRow("tinyint") << "tinyint" << 3 << 3 << 0 << F::ftWord << 2 << false;
    QTest::newRow("smallint") << "smallint" << 5 << 5 << 0 << F::ftSmallint << 3 << false;
    QTest::newRow("int") << "int" << 10 << 10 << 0 << F::ftInteger << 5 << false;
    QTest::newRow("int identity") << "int identity" << 10 << 10 << 0 << F::ftInteger << 5 << false;
    QTest::newRow("bigint") << "bigint" << 19 << 19 << 0 << F::ftLargeint << 9 << false;
    QTest::newRow("real") << "real" << 24 << 24 << 0 << F::ftFloat << 5 << false;
    QTest::newRow("float") << "float" << 53 << 53 << 0 << F::ftFloat << 9 << false;
    QTest::newRow("money") << "money" << 19 << 19 << 4 << F::ftBCD << 9 << false;
    QTest::newRow("smallmoney") << "smallmoney" << 10 << 10 << 4 << F::ftBCD << 5 << false;
    // A type name of "money" with precision 10 and scale 4 is sized 5, like smallmoney, not 9. The
    // precision decides.
    QTest::newRow("smallmoney named money") << "money" << 10 << 10 << 4 << F::ftBCD << 5 << false;
    // Up to precision 19 and scale 4, a decimal maps to ftBCD with size 10. Precision 20, or scale
    // 5, moves it to ftFMTBcd (next two rows).
    QTest::newRow("decimal(10,2)") << "decimal" << 10 << 10 << 2 << F::ftBCD << 10 << false;
    QTest::newRow("decimal(19,4)") << "decimal" << 19 << 19 << 4 << F::ftBCD << 10 << false;
    QTest::newRow("decimal(20,2): precision 20") << "decimal" << 20 << 20 << 2 << F::ftFMTBcd << 14 << false;
    // The type name matches without regard to case.
    QTest::newRow("numeric(10,5): scale 5") << "NUMERIC" << 10 << 10 << 5 << F::ftFMTBcd << 10 << false;
    QTest::newRow("date") << "date" << 10 << 10 << 0 << F::ftDate << 4 << false;
    QTest::newRow("time") << "time" << 16 << 16 << 7 << F::ftTime << 6 << false;
    QTest::newRow("datetime") << "datetime" << 23 << 23 << 3 << F::ftDateTime << 9 << false;
    QTest::newRow("smalldatetime") << "smalldatetime" << 16 << 16 << 0 << F::ftDateTime << 5 << false;
    // A "datetime" reported with length 16 is sized 5, like smalldatetime, rather than 9.
    QTest::newRow("smalldatetime named datetime") << "datetime" << 16 << 0 << 0 << F::ftDateTime << 5 << false;
    QTest::newRow("datetime2") << "datetime2" << 27 << 27 << 7 << F::ftDateTime << 9 << false;
    // datetimeoffset is read as wide text. Its length of 34 characters gives 70, two bytes per
    // character plus two.
    QTest::newRow("datetimeoffset as text") << "datetimeoffset" << 34 << 34 << 7 << F::ftWideString << 70 << false;
    // Narrow strings take their length plus one: 10 gives 11 and 50 gives 51.
    QTest::newRow("char(10)") << "char" << 10 << 0 << 0 << F::ftFixedChar << 11 << false;
    QTest::newRow("varchar(50)") << "varchar" << 50 << 0 << 0 << F::ftString << 51 << false;
    // varchar(max) can be reported with length 0 or with length 2147483647. Both lengths map to
    // ftMemo, with size 1 and the long flag set.
    QTest::newRow("varchar(max) as 0") << "varchar" << 0 << 0 << 0 << F::ftMemo << 1 << true;
    QTest::newRow("varchar(max) as 2^31-1") << "varchar" << 2147483647 << 0 << 0 << F::ftMemo << 1 << true;
    QTest::newRow("text") << "text" << 2147483647 << 0 << 0 << F::ftMemo << 1 << true;
    // Wide strings take two bytes per character plus two: nchar(10) gives 22 and nvarchar(4000)
    // gives 8002.
    QTest::newRow("nchar(10)") << "nchar" << 10 << 0 << 0 << F::ftFixedWideChar << 22 << false;
    QTest::newRow("nvarchar(40)") << "nvarchar" << 40 << 0 << 0 << F::ftWideString << 82 << false;
    QTest::newRow("nvarchar(4000)") << "nvarchar" << 4000 << 0 << 0 << F::ftWideString << 8002 << false;
    // nvarchar(max) arrives with length 1073741823. That length makes it a long wide memo instead
    // of a wide string.
    QTest::newRow("nvarchar(max)") << "nvarchar" << 1073741823 << 0 << 0 << F::ftWideMemo << 1 << true;
    QTest::newRow("ntext") << "ntext" << 1073741823 << 0 << 0 << F::ftWideMemo << 1 << true;
    QTest::newRow("xml") << "xml" << 0 << 0 << 0 << F::ftWideMemo << 1 << true;
    // Binary types take their length plus one: 16 gives 17, and a timestamp of 8 gives 9.
    QTest::newRow("binary(16)") << "binary" << 16 << 0 << 0 << F::ftBytes << 17 << false;
    QTest::newRow("timestamp") << "timestamp" << 8 << 0 << 0 << F::ftBytes << 9 << false;
    QTest::newRow("varbinary(100)") << "varbinary" << 100 << 0 << 0 << F::ftVarBytes << 101 << false;
    QTest::newRow("varbinary(max)") << "varbinary" << 0 << 0 << 0 << F::ftBlob << 1 << true;
    QTest::newRow("image") << "image" << 2147483647 << 0 << 0 << F::ftBlob << 1 << true;
    QTest::newRow("uniqueidentifier") << "uniqueidentifier" << 36 << 0 << 0 << F::ftGuid << 39 << false;
    // sql_variant keeps a size of its length plus one, yet is flagged long.
    QTest::newRow("sql_variant") << "sql_variant" << 8016 << 0 << 0 << F::ftVariant << 8017 << true;
    // A type name the mapping does not know gives ftUnknown, with size 1 and the long flag set.
    QTest::newRow("anything else") << "geography" << 0 << 0 << 0 << F::ftUnknown << 1 << true;
}

void TestFieldTypes::mapping()
{
    QFETCH(QString, typeName);
    QFETCH(int, length);
    QFETCH(int, precision);
    QFETCH(int, scale);
    const ColumnType t = mapColumnType(typeName, length, precision, scale);
    QTEST(t.type, "type");
    QTEST(t.dataSize, "dataSize");
    QTEST(t.isLong, "isLong");
    QVERIFY(t.dataSize >= 1); // the schema tree shows size - 1: never negative
}

// Each row pairs the column names as reported with the names the fields must get, position by
// position.
void TestFieldTypes::fieldNames_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("unique");
    QTest::newRow("distinct names stay") << QStringList{"Id", "Name"} << QStringList{"Id", "Name"};
    // Unnamed columns become COLUMN1, COLUMN2 and so on, numbered in order of appearance among the
    // unnamed ones.
    QTest::newRow("unnamed columns") << QStringList{"", "Id", ""} << QStringList{"COLUMN1", "Id", "COLUMN2"};
    // A real column already called COLUMN1 makes the first unnamed column skip to COLUMN2.
    QTest::newRow("unnamed skips a taken number") << QStringList{"", "COLUMN1"} << QStringList{"COLUMN2", "COLUMN1"};
    QTest::newRow("repeats get _n") << QStringList{"Name", "Name", "Name"} << QStringList{"Name", "Name_1", "Name_2"};
    // "ID" repeats "id" when case is ignored. Its suffix would be _1, but id_1 is taken by a later
    // column, so it becomes ID_2 and keeps its own spelling.
    QTest::newRow("repeat ignores case, skips taken") << QStringList{"id", "ID", "id_1"}
                                                     << QStringList{"id", "ID_2", "id_1"};
}

void TestFieldTypes::fieldNames()
{
    QFETCH(QStringList, names);
    QTEST(uniqueFieldNames(names), "unique");
}

void TestFieldTypes::rowStoreKeepsEveryKindAndNull()
{
    // The store is given the kind of each column up front, here one of each of the four kinds.
    RowStore store({RowStore::Kind::Number, RowStore::Kind::Float, RowStore::Kind::Text, RowStore::Kind::Bytes});
    const QString text = QStringLiteral("Grüße €");
    for (int r = 0; r < 3; ++r) {
        if (r == 1) { // a row of NULLs between values: offsets must stay right
            // Row 1 gets no setter calls before finishRow(), so all four of its columns are NULL.
            store.finishRow();
            continue;
        }
        // Row 2 stores -9007199254740993 + 2 = -9007199254740991, which number() must return as
        // that exact 64-bit integer.
        store.setNumber(0, -9007199254740993LL + r);
        // Row 2 stores 0.1 * 2, which toFloat() must return as 0.2.
        store.setFloat(1, 0.1 * r);
        // Each row shortens the text by r UTF-16 units, so row 2 keeps all but the last two
        // characters.
        store.setText(2, reinterpret_cast<const char16_t *>(text.utf16()), text.size() - r);
        // Row 2 keeps only the single zero byte. That byte must still read as a value, not as
        // NULL.
        store.setBytes(3, "\0\1\2", 3 - r);
        store.finishRow();
    }
    QCOMPARE(store.rowCount(), 3);
    for (int c = 0; c < 4; ++c)
        QVERIFY(store.isNull(1, c));
    QCOMPARE(store.number(2, 0), -9007199254740991LL);
    QCOMPARE(store.toFloat(2, 1), 0.2);
    QCOMPARE(store.text(0, 2), text);
    QCOMPARE(store.text(2, 2), text.left(text.size() - 2));
    QCOMPARE(store.bytes(0, 3), QByteArray("\0\1\2", 3));
    QCOMPARE(store.bytes(2, 3), QByteArray("\0", 1));
    QVERIFY(!store.isNull(2, 3));
}

// A places value of 0 or more pads the fraction to that many digits. A value of -1 keeps the
// fraction as the driver gave it.
void TestFieldTypes::decimalText_data()
{
    QTest::addColumn<QString>("driverText");
    QTest::addColumn<int>("places");
    QTest::addColumn<QString>("stored");
    QTest::newRow("fixed point padded") << "12.5" << 4 << "12.5000";
    QTest::newRow("fixed point from integer") << "7" << 4 << "7.0000";
    // A missing integer part gains a leading zero, including after a minus sign.
    QTest::newRow("leading point") << ".5" << 4 << "0.5000";
    QTest::newRow("negative leading point") << "-.25" << 4 << "-0.2500";
    // A value that is zero comes back without its minus sign.
    QTest::newRow("negative zero loses its sign") << "-0.0000" << 4 << "0.0000";
    QTest::newRow("leading zeros dropped") << "007.10" << -1 << "7.10";
    // All 26 significant digits come back unchanged, more than a double could hold.
    QTest::newRow("exact digits kept") << "12345678901234567890.123456" << -1 << "12345678901234567890.123456";
    QTest::newRow("blanks trimmed") << "  -3.5 " << -1 << "-3.5";
}

void TestFieldTypes::decimalText()
{
    QFETCH(QString, driverText);
    QFETCH(int, places);
    QTEST(normalizedDecimal(driverText, places), "stored");
}

void TestFieldTypes::timeOfDay_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("ticks"); // 100 ns
    // 13:45:30 is 49530 seconds, which at ten million ticks a second gives 495300000000.
    QTest::newRow("seconds") << "13:45:30" << qint64(495300000000);
    QTest::newRow("seven places") << "13:45:30.1234567" << qint64(495301234567);
    QTest::newRow("one place") << "00:00:01.5" << qint64(15000000);
    // 86399.9999999 seconds gives 863999999999 ticks, one tick short of a full day.
    QTest::newRow("last step of the day") << "23:59:59.9999999" << qint64(863999999999);
    // Text that does not parse as a time gives 0 ticks instead of failing.
    QTest::newRow("garbage") << "x" << qint64(0);
}

void TestFieldTypes::timeOfDay()
{
    QFETCH(QString, text);
    QTEST(timeOfDayTicks(text), "ticks");
}

QTEST_GUILESS_MAIN(TestFieldTypes)
#include "tst_fieldtypes.moc"
