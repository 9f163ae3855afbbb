// SPDX-License-Identifier: GPL-3.0-or-later
#include "schema/SchemaText.h"

#include <QtTest>

using db::Field;
using core::FieldType;
// Field must be registered as a metatype to be used as a QTest data column.
Q_DECLARE_METATYPE(db::Field)

static Field field(const QString &name, FieldType type, int dataSize)
{
    // displayLabel is set to the name as well, so the expected texts hold either one.
    Field f;
    f.name = name;
    f.displayLabel = name;
    f.type = type;
    f.dataSize = dataSize;
    return f;
}

class tst_SchemaText : public QObject
{
    Q_OBJECT
private slots:
    void bracket_data();
    void bracket();
    void fieldNode_data();
    void fieldNode();
    void detailsText();
    void fieldListQuery();
};

void tst_SchemaText::bracket_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("bracketed");

    // BracketObjectName splits at the first dot only, doubles every "]" in each part and wraps
    // each part in brackets; a name without a dot becomes a single bracketed part.
    QTest::newRow("schema and table") << "dbo.Orders" << "[dbo].[Orders]";
    QTest::newRow("only the first dot splits") << "dbo.a.b" << "[dbo].[a.b]";
    QTest::newRow("spaces kept") << "sales.Order Details" << "[sales].[Order Details]";
    // "a]b" becomes "[a]]b]", so the "]" no longer closes the quoted name.
    QTest::newRow("closing bracket in the table") << "dbo.a]b" << "[dbo].[a]]b]";
    QTest::newRow("closing bracket in the schema") << "x]y.t" << "[x]]y].[t]";
    // Every "]" in the text is doubled, so the whole text stays one quoted name.
    QTest::newRow("injection attempt stays a name")
            << "dbo.t]; DROP TABLE x; --" << "[dbo].[t]]; DROP TABLE x; --]";
    // Only "]" is doubled; "[" needs no escaping inside brackets.
    QTest::newRow("opening bracket untouched") << "dbo.[t" << "[dbo].[[t]";
    QTest::newRow("no dot") << "Orders" << "[Orders]";
    QTest::newRow("empty") << "" << "[]";
}

void tst_SchemaText::bracket()
{
    QFETCH(QString, name);
    QFETCH(QString, bracketed);
    QCOMPARE(schema::BracketObjectName(name), bracketed);
}

void tst_SchemaText::fieldNode_data()
{
    QTest::addColumn<Field>("field");
    QTest::addColumn<QString>("text");

    // The tree shows dataSize minus one. For example, 41 gives 40.
    QTest::newRow("string: declared length")
            << field("Name", FieldType::ftString, 41) << "Name  ftString  40";
    // Wide strings are halved first: 22 / 2 = 11, and 11 - 1 = 10.
    QTest::newRow("wide string: halved, then minus one")
            << field("Title", FieldType::ftWideString, 22) << "Title  ftWideString  10";
    // Integer division drops the odd byte: 23 / 2 = 11, so the result is again 10.
    QTest::newRow("wide string odd size truncates")
            << field("W", FieldType::ftWideString, 23) << "W  ftWideString  10";
    QTest::newRow("integer: size minus one")
            << field("Id", FieldType::ftInteger, 4) << "Id  ftInteger  3";
    // Only ftWideString is halved: 22 - 1 = 21.
    QTest::newRow("fixed wide char is not halved")
            << field("C", FieldType::ftFixedWideChar, 22) << "C  ftFixedWideChar  21";
    // The smallest size shown: 1 - 1 = 0.
    QTest::newRow("last type of the table")
            << field("X", FieldType::ftOraInterval, 1) << "X  ftOraInterval  0";
}

void tst_SchemaText::fieldNode()
{
    QFETCH(Field, field);
    QFETCH(QString, text);
    QCOMPARE(schema::fieldNodeText(field), text);
}

void tst_SchemaText::detailsText()
{
    // A wide string of declared length 10 shows 21 here and 10 in the tree.
    const QList<Field> fields{field("Id", FieldType::ftInteger, 4),
                              field("Title", FieldType::ftWideString, 22),
                              field("Name", FieldType::ftString, 41)};
    // The details text takes dataSize minus one without halving wide strings, so Title shows 22 -
    // 1 = 21. Fields are separated by tabs, each line ends in a newline, and an empty list gives
    // an empty string.
    QCOMPARE(schema::fieldDetailsText(fields),
             QString("Id\tftInteger\t3\nTitle\tftWideString\t21\nName\tftString\t40\n"));
    QCOMPARE(schema::fieldDetailsText({}), QString());
}

void tst_SchemaText::fieldListQuery()
{
    // The name is bracketed as in BracketObjectName, and WHERE 1=0 returns the table's columns
    // with no rows.
    QCOMPARE(schema::fieldListQuery("dbo.a]b"), QString("SELECT * FROM [dbo].[a]]b] WHERE 1=0"));
}

QTEST_APPLESS_MAIN(tst_SchemaText)
#include "tst_schematext.moc"
