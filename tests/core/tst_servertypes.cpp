// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ServerTypes.h"
#include "core/ValueText.h"

#include <QtTest>

using core::ServerType;

// The type table: what is read by field type (the grid, the exports) must be what every server
// type of that field type says, or the grid and the forward reader would disagree.
class TestServerTypes : public QObject
{
    Q_OBJECT
private slots:
    void rowsOfOneFieldTypeAgree();
    void namesFindTheirRows();
    void nullTexts_data();
    void nullTexts();
};

void TestServerTypes::rowsOfOneFieldTypeAgree()
{
    for (const ServerType *t = core::serverTypesBegin(); t != core::serverTypesEnd(); ++t) {
        const ServerType &first = core::forField(t->field);
        const QByteArray what = QByteArray(t->name) + " and " + first.name;
        QCOMPARE(first.field, t->field);
        QVERIFY2(first.text == t->text, what.constData());
        QVERIFY2(first.literal == t->literal, what.constData());
        // Fine tells datetime2 from datetime; everything else is the field type's.
        QVERIFY2((first.flags & ~core::TypeFlag::Fine) == (t->flags & ~core::TypeFlag::Fine), what.constData());
        QVERIFY2(first.isTextual() == t->isTextual(), what.constData());
    }
}

void TestServerTypes::namesFindTheirRows()
{
    // A described column (its name and field type) finds the very row its declaration chose,
    // also where one name has two rows (varchar and varchar(max), the two kinds of decimal).
    for (const ServerType *t = core::serverTypesBegin(); t != core::serverTypesEnd(); ++t)
        QVERIFY2(&core::serverType(QString::fromLatin1(t->name), t->field) == t, t->name);
    QCOMPARE(core::serverType(u"varchar", 50, 0, 0).field, core::FieldType::ftString);
    QCOMPARE(core::serverType(u"varchar", 0, 0, 0).field, core::FieldType::ftMemo);
    QCOMPARE(core::serverType(u"decimal", 0, 19, 4).field, core::FieldType::ftBCD);
    QCOMPARE(core::serverType(u"decimal", 0, 19, 5).field, core::FieldType::ftFMTBcd);
    QCOMPARE(core::serverType(u"decimal", 0, 0, 0).field, core::FieldType::ftBCD); // precision 18
    QCOMPARE(core::serverType(u"hierarchyid", 0, 0, 0).field, core::FieldType::ftUnknown);
    // A field that names no server type is read by its field type.
    QCOMPARE(&core::serverType(u"", core::FieldType::ftFloat), &core::forField(core::FieldType::ftFloat));
}

void TestServerTypes::nullTexts_data()
{
    QTest::addColumn<core::TextRule>("rule");
    QTest::addColumn<QString>("c");
    QTest::addColumn<QString>("german");
    using R = core::TextRule;
    QTest::newRow("text") << R::Text << "" << "";
    QTest::newRow("integer") << R::Integer << "0" << "0";
    QTest::newRow("boolean") << R::Boolean << "False" << "False";
    QTest::newRow("float") << R::Float << "0" << "0";
    QTest::newRow("fixed point") << R::FixedPoint << "0" << "0";
    QTest::newRow("exact decimal") << R::ExactDecimal << "" << "";
    QTest::newRow("date") << R::Date << "1899-12-30" << "30.12.1899";
    QTest::newRow("time") << R::Time << "00:00:00" << "00:00:00";
    QTest::newRow("date-time") << R::DateTime << "1899-12-30" << "30.12.1899";
    QTest::newRow("binary") << R::Binary << "" << "";
}

void TestServerTypes::nullTexts()
{
    QFETCH(core::TextRule, rule);
    // The same writer serves both locales in turn: a cached one must follow the locale.
    QTEST(core::valueText(QVariant(), rule, QLocale::c()), "c");
    QTEST(core::valueText(QVariant(), rule, QLocale(QLocale::German, QLocale::Germany)), "german");
    QTEST(core::valueText(QVariant(), rule, QLocale::c()), "c");
}

QTEST_GUILESS_MAIN(TestServerTypes)
#include "tst_servertypes.moc"
