// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/BatchStatement.h"
#include "db/DbError.h"

#include <QtTest>

using namespace db;

// The statements a batch update sends: values always as parameters, rows found by key or by
// every comparable value.
class TestBatchStatement : public QObject
{
    Q_OBJECT
private slots:
    void statements_data();
    void statements();
    void nothingChangedGivesNoUpdate();
    void nothingIdentifiesTheRow();
    void insertWithIdentityReadsItBack();
    void legacyDateTimesComparedInTheirOwnType();

};

// Builds a column whose name, label and base column are all `column`, in table dbo.T; `key` and
// `readOnly` set the two flags the statement builder reads.
static Field field(const QString &column, core::FieldType type, bool key = false, bool readOnly = false)
{
    Field f;
    f.name = f.displayLabel = column;
    f.type = type;
    f.baseColumn = column;
    f.baseSchema = QStringLiteral("dbo");
    f.baseTable = QStringLiteral("T");
    f.isKey = key;
    f.readOnly = readOnly;
    return f;
}

// Four columns: an integer id, a wide string, a float and a wide memo. Keyed, id is both key and
// read-only and keyColumns points at it; unkeyed, the builder gets no key and must fall back to
// the values.
static ResultSource source(bool keyed)
{
    ResultSource s;
    s.database = QStringLiteral("Shop");
    s.schema = QStringLiteral("dbo");
    // The closing bracket in the table name checks quoting: the expected SQL doubles it, as
    // [Odd]]Name].
    s.table = QStringLiteral("Odd]Name");
    s.fields = {field(QStringLiteral("id"), core::FieldType::ftInteger, keyed, keyed),
                field(QStringLiteral("name"), core::FieldType::ftWideString),
                field(QStringLiteral("ratio"), core::FieldType::ftFloat),
                field(QStringLiteral("memo"), core::FieldType::ftWideMemo)};
    if (keyed)
        s.keyColumns = {0};
    return s;
}

using Values = QList<QVariant>;
// Registers the list type so the QTest data columns below can hold it.
Q_DECLARE_METATYPE(Values)

void TestBatchStatement::statements_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("keyed");
    QTest::addColumn<Values>("original");
    QTest::addColumn<Values>("current");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<Values>("parameters");

    const QString table = QStringLiteral("[Shop].[dbo].[Odd]]Name]");
    const QVariant null;
    const Values row{1, QStringLiteral("a'b"), 0.5, QStringLiteral("long")};
    // Only name differs, so SET names only that column; WHERE takes the key and the changed
    // column's original. Parameters come in SQL order: new value, key, original. The quote and the
    // semicolon text travel only as parameters.
    QTest::newRow("update by key and the changed column's original")
        << "update" << true << row << Values{1, QStringLiteral("x; DROP TABLE t"), 0.5, QStringLiteral("long")}
        << "UPDATE " + table + " SET [name] = ? WHERE [id] = ? AND [name] = ?"
        << Values{QStringLiteral("x; DROP TABLE t"), 1, QStringLiteral("a'b")};
    // id changes from 1 to 2. Without a key, WHERE lists id and name but neither the float nor the
    // memo. The NULL name becomes IS NULL and binds nothing, which leaves the parameters {2, 1}.
    QTest::newRow("update without key: comparable columns, NULL as IS NULL")
        << "update" << false << Values{1, null, 0.5, QStringLiteral("m")} << Values{2, null, 0.5, QStringLiteral("m")}
        << "UPDATE " + table + " SET [id] = ? WHERE [id] = ? AND [name] IS NULL" << Values{2, 1};
    // Setting a column to NULL binds a null parameter; SET never gets a NULL literal.
    QTest::newRow("update to NULL is a bound NULL")
        << "update" << true << row << Values{1, null, 0.5, QStringLiteral("long")}
        << "UPDATE " + table + " SET [name] = ? WHERE [id] = ? AND [name] = ?"
        << Values{null, 1, QStringLiteral("a'b")};
    // id is read-only in the keyed source and ratio is NULL, so only name and memo are inserted.
    QTest::newRow("insert leaves out read-only and NULL columns")
        << "insert" << true << Values() << Values{7, QStringLiteral("n"), null, QStringLiteral("m")}
        << "INSERT INTO " + table + " ([name], [memo]) VALUES (?, ?)" << Values{QStringLiteral("n"), QStringLiteral("m")};
    // With every value NULL there is no column to list, so the insert uses DEFAULT VALUES and
    // binds nothing.
    QTest::newRow("insert of nothing") << "insert" << true << Values() << Values{null, null, null, null}
                                       << "INSERT INTO " + table + " DEFAULT VALUES" << Values();
    QTest::newRow("delete by key") << "delete" << true << row << Values()
                                   << "DELETE FROM " + table + " WHERE [id] = ?" << Values{1};
    // Keyless delete compares id and name only; ratio and memo, though set, do not appear.
    QTest::newRow("delete without key") << "delete" << false << row << Values()
                                        << "DELETE FROM " + table + " WHERE [id] = ? AND [name] = ?"
                                        << Values{1, QStringLiteral("a'b")};
}

// Picks the builder by `kind`, then checks the SQL text and that values and columns each hold
// exactly one entry per expected parameter.
void TestBatchStatement::statements()
{
    QFETCH(QString, kind);
    QFETCH(bool, keyed);
    QFETCH(Values, original);
    QFETCH(Values, current);
    const ResultSource s = source(keyed);
    BatchStatement st;
    if (kind == QLatin1String("update"))
        st = updateStatement(s, original, current);
    else if (kind == QLatin1String("insert"))
        st = insertStatement(s, current);
    else
        st = deleteStatement(s, original);
    QTEST(st.sql, "sql");
    QFETCH(Values, parameters);
    QCOMPARE(st.values.size(), parameters.size());
    QCOMPARE(st.columns.size(), parameters.size());
    for (qsizetype i = 0; i < parameters.size(); ++i)
        QVERIFY2(sameValue(st.values.at(i), parameters.at(i)), qPrintable(QString::number(i)));
}

void TestBatchStatement::nothingChangedGivesNoUpdate()
{
    const Values row{1, QStringLiteral("a"), 0.5, QStringLiteral("m")};
    // Identical original and current rows must yield an empty statement, so nothing is sent.
    QVERIFY(updateStatement(source(true), row, row).isEmpty());
}

void TestBatchStatement::nothingIdentifiesTheRow()
{
    ResultSource s = source(false);
    // Only a float and a memo column remain and there is no key, so no column can identify the row
    // and the delete must throw.
    s.fields = {field(QStringLiteral("ratio"), core::FieldType::ftFloat), field(QStringLiteral("memo"), core::FieldType::ftMemo)};
    QVERIFY_THROWS_EXCEPTION(DbError, deleteStatement(s, Values{0.5, QStringLiteral("m")}));
}

void TestBatchStatement::insertWithIdentityReadsItBack()
{
    ResultSource s = source(true);
    // Marking id as the identity column makes the insert append a read-back of the row count and
    // the new identity value.
    s.identityColumn = 0;
    const BatchStatement st = insertStatement(s, Values{QVariant(), QStringLiteral("n"), QVariant(), QVariant()});
    QCOMPARE(st.sql, QStringLiteral("INSERT INTO [Shop].[dbo].[Odd]]Name] ([name]) VALUES (?); "
                                    "SELECT @@ROWCOUNT, SCOPE_IDENTITY()"));
    QCOMPARE(st.identityColumn, 0);
    // An update never reads an identity back, so its identityColumn stays negative.
    QVERIFY(updateStatement(s, Values{1, QStringLiteral("a"), 0.5, QVariant()},
                            Values{1, QStringLiteral("b"), 0.5, QVariant()})
                .identityColumn < 0);
}

void TestBatchStatement::legacyDateTimesComparedInTheirOwnType()
{
    ResultSource s = source(false);
    // Both columns are ftDateTime and differ only in serverTypeName; the legacy "datetime" one
    // gets its parameter cast to that type, the "datetime2" one is compared bare.
    s.fields = {field(QStringLiteral("at"), core::FieldType::ftDateTime), field(QStringLiteral("at2"), core::FieldType::ftDateTime)};
    s.fields[0].serverTypeName = QStringLiteral("datetime");
    s.fields[1].serverTypeName = QStringLiteral("datetime2");
    const QDateTime t(QDate(2024, 1, 2), QTime(3, 4, 5, 997), Qt::UTC);
    const BatchStatement st = deleteStatement(s, Values{t, t});
    QCOMPARE(st.sql, QStringLiteral("DELETE FROM [Shop].[dbo].[Odd]]Name] WHERE [at] = CAST(? AS datetime) AND [at2] = ?"));
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestBatchStatement)
#include "tst_batchstatement.moc"
