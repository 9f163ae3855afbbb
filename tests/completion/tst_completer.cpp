// SPDX-License-Identifier: GPL-3.0-or-later
// What completion offers where the caret stands, over a small schema: the columns behind an
// alias, a table, a CTE or a #temp table; a schema's tables; procedures after EXEC; names that
// need brackets bracketed; nothing inside strings or comments.
#include "completion/Completer.h"
#include "completion/SchemaNames.h"

#include <QtTest>

using completion::SchemaObject;

// Data-driven checks of completion::completionsAt over the fixed schema built by shop(), plus the
// word range it reports and its behaviour with no schema names.
class tst_Completer : public QObject
{
    Q_OBJECT
private slots:
    void offers_data();
    void offers();
    void replacesTheWordTyped();
    void withoutSchemaNamesTheTextStillCounts();
};

namespace {

// Customers exists in both dbo and sales, so an alias must resolve to the right one. "Order
// Details" needs brackets, and the column Key is a reserved word. index() runs once, after every
// object has been appended.
completion::SchemaNames shop()
{
    completion::SchemaNames names;
    names.database = "Shop";
    names.databases = {"master", "Shop"};
    names.schemas = {"dbo", "sales"};
    const auto add = [&](const char *schema, const char *name, SchemaObject::Kind kind, QStringList columns) {
        names.objects.append({schema, name, kind, columns});
    };
    add("dbo", "Customers", SchemaObject::Table, {"CustomerID", "Name", "City"});
    add("dbo", "Orders", SchemaObject::Table, {"OrderID", "CustomerID", "Total"});
    add("dbo", "Order Details", SchemaObject::Table, {"OrderID", "Line", "Key"});
    add("dbo", "BigOrders", SchemaObject::View, {"OrderID"});
    add("sales", "Customers", SchemaObject::Table, {"Region"});
    add("dbo", "usp_Refresh", SchemaObject::Procedure, {});
    add("sales", "usp_Report", SchemaObject::Procedure, {});
    names.index();
    return names;
}

// Keeps only the item texts, in the order completion returns them. QCOMPARE on lists checks that
// order too. Every expected list below is alphabetical, ignoring case and brackets.
QStringList texts(const completion::Completion &completion)
{
    QStringList out;
    for (const completion::CompletionItem &item : completion.items)
        out.append(item.text);
    return out;
}

// The text with "|" where the caret stands.
completion::Completion at(const QString &marked, const completion::SchemaNames *names)
{
    // The caret is the marker's index, and removing the marker leaves it between the characters
    // that flanked it. For example, "SEL|" gives the text "SEL" with the caret at 3.
    const int caret = int(marked.indexOf(QLatin1Char('|')));
    return completion::completionsAt(QString(marked).remove(caret, 1), caret, names);
}

} // namespace

void tst_Completer::offers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("alias: its table's columns")
        << "SELECT c.| FROM dbo.Customers c" << QStringList{"City", "CustomerID", "Name"};
    QTest::newRow("alias after AS, in a JOIN, prefix typed")
        << "SELECT * FROM dbo.Customers AS cu JOIN dbo.Orders o ON o.cu| = cu.CustomerID"
        << QStringList{"CustomerID"};
    QTest::newRow("alias of another schema's table")
        << "SELECT s.| FROM sales.Customers s" << QStringList{"Region"};
    // Key is offered as "[Key]", but it still sorts as Key, between nothing and Line.
    QTest::newRow("bracketed name's alias; a reserved word bracketed")
        << "SELECT * FROM [dbo].[Order Details] d WHERE d.|" << QStringList{"[Key]", "Line", "OrderID"};
    QTest::newRow("the table's own name") << "SELECT Orders.T| FROM dbo.Orders" << QStringList{"Total"};
    QTest::newRow("schema and table") << "SELECT [sales].[Customers].| " << QStringList{"Region"};
    QTest::newRow("CTE with its column list")
        << "WITH recent (id, total) AS (SELECT 1, 2) SELECT r.| FROM recent r" << QStringList{"id", "total"};
    // The CTE's columns come from its select list. "Total AS amount" gives the alias, "o.OrderID"
    // gives OrderID, and the unaliased COUNT(*) gives no column.
    QTest::newRow("CTE's columns from its SELECT")
        << "WITH recent AS (SELECT o.OrderID, Total AS amount, COUNT(*) FROM dbo.Orders o)\nSELECT recent.| FROM recent"
        << QStringList{"amount", "OrderID"};
    // The columns are read from a CREATE TABLE in an earlier batch, past GO. The PRIMARY KEY
    // clause is not a column, and the name with a space comes back bracketed.
    QTest::newRow("temp table created in an earlier batch")
        << "CREATE TABLE #seen (id int, [Full Name] nvarchar(50), PRIMARY KEY (id))\nGO\nSELECT s.| FROM #seen s"
        << QStringList{"[Full Name]", "id"};
    QTest::newRow("temp table from SELECT INTO")
        << "SELECT CustomerID, Name AS who INTO #copy FROM dbo.Customers\nSELECT #copy.| FROM #copy"
        << QStringList{"CustomerID", "who"};
    // The alias c belongs to the first statement. In the caret's statement only x is an alias, so
    // "c." offers nothing.
    QTest::newRow("aliases of another statement do not count")
        << "SELECT * FROM dbo.Orders c\nSELECT c.| FROM dbo.Customers x" << QStringList{};
    QTest::newRow("schema: its tables and views") << "SELECT * FROM dbo.|"
                                                   << QStringList{"BigOrders", "Customers", "[Order Details]", "Orders"};
    QTest::newRow("EXEC: procedures") << "EXEC usp_|" << QStringList{"usp_Refresh", "usp_Report"};
    // The keyword is offered in upper case, and table names keep their own case. Only "Order
    // Details" gains brackets.
    QTest::newRow("names need brackets, words as they are")
        << "SELECT * FROM Ord|" << QStringList{"ORDER", "[Order Details]", "Orders"};
    // Once "[" is typed, every table candidate is bracketed, even Orders, and the keyword ORDER
    // drops out.
    QTest::newRow("an open bracket: bracketed names only")
        << "SELECT * FROM [Ord|" << QStringList{"[Order Details]", "[Orders]"};
    QTest::newRow("statement's aliases and CTEs among the rest")
        << "WITH recent AS (SELECT 1 AS x) SELECT rec| FROM recent JOIN dbo.Orders recentOrders ON 1 = 1"
        << QStringList{"recent", "recentOrders"};
    QTest::newRow("keywords and functions") << "SEL|" << QStringList{"SELECT"};
    QTest::newRow("functions") << "SELECT DATEA|" << QStringList{"DATEADD"};
    QTest::newRow("inside a string") << "SELECT 'c.|'" << QStringList{};
    QTest::newRow("inside a line comment") << "SELECT 1 -- Cus|" << QStringList{};
    QTest::newRow("inside a block comment over lines") << "/* a\nCus| */" << QStringList{};
    // The string closes before the caret, so completion resumes. Customers appears once although
    // two schemas hold a table of that name.
    QTest::newRow("after a closed string") << "SELECT 'x' AS Cus|" << QStringList{"Customers"};
}

void tst_Completer::offers()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    const completion::SchemaNames names = shop();
    QCOMPARE(texts(at(text, &names)), expected);
}

void tst_Completer::replacesTheWordTyped()
{
    const completion::SchemaNames names = shop();
    // start 18 is where "Cus" begins, since "SELECT * FROM dbo." is 18 characters. The prefix is
    // only the part before the caret; "tomers" after it is not included.
    const completion::Completion plain = at("SELECT * FROM dbo.Cus|tomers", &names);
    QCOMPARE(plain.prefix, QString("Cus"));
    QCOMPARE(plain.start, 18);
    QVERIFY(plain.afterDot);
    // With an open bracket, the prefix includes the "[" and the space inside it. Only "[Order
    // Details]" then matches.
    const completion::Completion bracket = at("SELECT * FROM [Order D|", &names);
    QCOMPARE(bracket.prefix, QString("[Order D"));
    QCOMPARE(texts(bracket), QStringList{"[Order Details]"});
}

void tst_Completer::withoutSchemaNamesTheTextStillCounts()
{
    // With no schema names, a CTE's own column list still gives columns. Table columns and table
    // names come only from schema names, so the other two offer nothing.
    QCOMPARE(texts(at("WITH recent (id) AS (SELECT 1) SELECT r.| FROM recent r", nullptr)), QStringList{"id"});
    QCOMPARE(texts(at("SELECT c.| FROM dbo.Customers c", nullptr)), QStringList{});
    QCOMPARE(texts(at("SELECT * FROM Cus|", nullptr)), QStringList{});
}

QTEST_MAIN(tst_Completer)
#include "tst_completer.moc"
