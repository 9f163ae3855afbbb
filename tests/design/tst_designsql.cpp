// SPDX-License-Identifier: GPL-3.0-or-later
#include "design/DesignModel.h"
#include "design/DesignSql.h"
#include "design/SqlNames.h"

#include <QtTest>

using namespace design;

namespace {

// A design built as the surface builds it, from short texts.
struct Design
{
    // Table numbers come from the model, starting at 1 and counting on; removingTables checks that
    // a removed table's number is not given out again.
    DesignModel model;

    // "Shop|dbo.Customers|CustomerID,Name,City": database, table, fields; numbered 1, 2, ...
    void addTable(const QString &item)
    {
        // The text must have exactly two '|' separators, so a table name may hold dots
        // ("dbo.a.b"). A leading '|' gives an empty database, as in "|dbo.T|ID".
        const QStringList parts = item.split(QLatin1Char('|'));
        model.addTable(parts.at(0), parts.at(1), parts.at(2).split(QLatin1Char(',')));
    }

    // "2.2>1.1": field 2 of table 2 dragged onto field 1 of table 1 (fields counted from 1, as
    // the rows of their windows).
    bool addLink(const QString &item)
    {
        // Only the table numbers are passed as given. Each field number drops by one to the
        // model's 0-based index: "2.2>1.1" becomes {2, 1} onto {1, 0}. "1.0>2.1" yields index -1,
        // which the links test expects to be refused.
        const QStringList ends = item.split(QLatin1Char('>'));
        const QStringList from = ends.at(0).split(QLatin1Char('.'));
        const QStringList to = ends.at(1).split(QLatin1Char('.'));
        // The model's verdict is returned unchanged. generate ignores it, and links checks it.
        return model.link({from.at(0).toInt(), from.at(1).toInt() - 1}, {to.at(0).toInt(), to.at(1).toInt() - 1});
    }

    // "1.Name" is field Name of table 1; "" an empty row.
    Entry entry(const QString &item) const
    {
        // Only the first dot separates, so "1.x.y" names field "x.y" of table 1. This is called
        // only for non-empty items that name a table on the surface.
        const int dot = item.indexOf(QLatin1Char('.'));
        const Table *table = model.table(item.left(dot).toInt());
        // The last member is left empty. The sortFieldsJoinTheReportGrid test shows that
        // generation later sets the aliases of report entries.
        return Entry{table->database, table->name, item.mid(dot + 1), QString()};
    }

    // Entries of a fixed list from the first row down.
    void addEntries(EntryList &list, const QStringList &items) const
    {
        // The first pass appends the real rows in order.
        for (const QString &item : items) {
            if (!item.isEmpty())
                list.append(entry(item));
        }
        // The second pass inserts the empty rows at their own positions, lowest first, so each
        // index is already final. {"1.Name", "", "2.OrderID"} becomes [Name, OrderID] and then
        // [Name, "", OrderID]. rowEdits checks that the row count comes out right.
        for (int i = 0; i < items.size(); ++i) {
            if (items.at(i).isEmpty())
                list.insertAt(i, Entry());
        }
    }

    QStringList texts(const EntryList &list) const
    {
        QStringList out;
        // An empty row gives "", as the sort list in removingTables shows.
        for (const Entry &e : list.rows())
            out.append(e.text());
        return out;
    }
};

// CustomerID is field 1 of Customers and field 2 of Orders, so the link "2.2>1.1" joins the two on
// CustomerID.
const QString Customers = QStringLiteral("Shop|dbo.Customers|CustomerID,Name,City");
const QString Orders = QStringLiteral("Shop|dbo.Orders|OrderID,CustomerID,OrderDate");

} // namespace

// Generation turns the design into one statement: FROM from the tables, WHERE from the links,
// ORDER BY from the Sort list, the select list from the Report Fields list, in the simple or the
// complex style, with or without database names and DISTINCT. The model keeps itself whole.
class tst_DesignSql : public QObject
{
    Q_OBJECT
private slots:
    void generate_data();
    void generate();
    void sortFieldsJoinTheReportGrid();
    void aliasesPastTheAlphabet();
    void names_data();
    void names();
    void rowEdits_data();
    void rowEdits();
    void links();
    void removingTables();
};

// Each row builds a surface and its options, and gives the full statement text expected with the
// select-list verdict.
void tst_DesignSql::generate_data()
{
    QTest::addColumn<QStringList>("tables");
    QTest::addColumn<QStringList>("links");
    QTest::addColumn<QStringList>("report");
    QTest::addColumn<QStringList>("sort");
    // As the rows show, 0 gives the simple style (bare names) and 2 the complex one (aliases and
    // double-quoted fields).
    QTest::addColumn<int>("style");
    QTest::addColumn<bool>("fullName");
    QTest::addColumn<bool>("distinct");
    QTest::addColumn<QString>("expected");
    // When the verdict is false, the SELECT piece stays empty, but the rest of the statement is
    // still generated.
    QTest::addColumn<bool>("selected"); // false: "No report fields showing!"

    const QStringList shop{Customers, Orders};
    const QStringList link{"2.2>1.1"};
    const QStringList report{"1.Name", "2.OrderDate"};
    // In the simple style, the select and ORDER BY lists hold bare field names, while WHERE
    // qualifies each side with schema and table.
    QTest::newRow("worked example, simple")
        << shop << link << report << QStringList{"2.OrderDate"} << 0 << false << false
        << "SELECT Name, OrderDate FROM dbo.Customers, dbo.Orders WHERE (dbo.Orders.CustomerID = "
           "dbo.Customers.CustomerID) ORDER BY OrderDate"
        << true;
    // The aliases follow the sorted table order. Database names appear only in FROM, and DISTINCT
    // follows SELECT.
    QTest::newRow("worked example, complex, full name, distinct")
        << shop << link << report << QStringList{"2.OrderDate"} << 2 << true << true
        << "SELECT DISTINCT a.\"Name\", b.\"OrderDate\" FROM Shop.dbo.Customers a, Shop.dbo.Orders b "
           "WHERE (b.\"CustomerID\" = a.\"CustomerID\") ORDER BY b.\"OrderDate\""
        << true;
    // City is not reported, so generation appends it to the select list after the report fields.
    QTest::newRow("worked example, sorted by a field not reported")
        << shop << link << report << QStringList{"1.City"} << 0 << false << false
        << "SELECT Name, OrderDate, City FROM dbo.Customers, dbo.Orders WHERE (dbo.Orders.CustomerID = "
           "dbo.Customers.CustomerID) ORDER BY City"
        << true;
    // text() joins the four pieces with single blanks. An empty WHERE and an empty ORDER BY
    // therefore still leave their two joining blanks.
    QTest::newRow("no link, no sort: two blanks at the end")
        << shop << QStringList() << report << QStringList() << 0 << false << false
        << "SELECT Name, OrderDate FROM dbo.Customers, dbo.Orders  " << true;
    // Database names reach only FROM. The WHERE sides keep schema.table.
    QTest::newRow("simple style with database names")
        << shop << link << report << QStringList() << 0 << true << false
        << "SELECT Name, OrderDate FROM Shop.dbo.Customers, Shop.dbo.Orders WHERE (dbo.Orders.CustomerID = "
           "dbo.Customers.CustomerID) "
        << true;
    // Without a select list, DISTINCT is not written and the joining blank leads the text.
    QTest::newRow("no report fields: refused, distinct or not")
        << shop << link << QStringList() << QStringList() << 0 << false << true
        << " FROM dbo.Customers, dbo.Orders WHERE (dbo.Orders.CustomerID = dbo.Customers.CustomerID) "
        << false;
    // Only the first report row decides whether a select list exists.
    QTest::newRow("first report row empty: refused although a later one is not")
        << shop << QStringList() << QStringList{"", "1.Name"} << QStringList() << 0 << false << false
        << " FROM dbo.Customers, dbo.Orders  " << false;
    // With no report fields, the sort fields in their own order make the select list, and the row
    // counts as selected.
    QTest::newRow("sort fields alone make the select list")
        << shop << QStringList() << QStringList() << QStringList{"2.OrderDate", "1.Name"} << 0 << false
        << false << "SELECT OrderDate, Name FROM dbo.Customers, dbo.Orders  ORDER BY OrderDate, Name" << true;
    QTest::newRow("empty rows of both fixed grids are skipped")
        << shop << QStringList() << QStringList{"1.Name", "", "2.OrderID"} << QStringList{"", "1.City"} << 0
        << false << false << "SELECT Name, OrderID, City FROM dbo.Customers, dbo.Orders  ORDER BY City" << true;
    // Four empty pieces joined leave three blanks.
    QTest::newRow("nothing on the surface still generates")
        << QStringList() << QStringList() << QStringList() << QStringList() << 0 << false << false << "   "
        << false;
    // The tables are added as Orders and then Customers, yet FROM sorts them by name. Customers
    // gets "a" and Orders "b", whatever the window numbers.
    QTest::newRow("sorted table order, not the order added")
        << QStringList{Orders, Customers} << QStringList{"1.2>2.1"} << QStringList{"1.OrderID", "2.Name"}
        << QStringList() << 2 << false << false
        << "SELECT b.\"OrderID\", a.\"Name\" FROM dbo.Customers a, dbo.Orders b WHERE (b.\"CustomerID\" = "
           "a.\"CustomerID\") "
        << true;
    // Field 3 of window 1 (City) is linked to field 2 of window 2 (Name). Both windows collapse to
    // one FROM item, so both sides use alias a.
    QTest::newRow("two windows of one table: one item, one alias")
        << QStringList{Customers, Customers} << QStringList{"1.3>2.2"} << QStringList{"1.Name", "2.City"}
        << QStringList() << 2 << false << false
        << "SELECT a.\"Name\", a.\"City\" FROM dbo.Customers a WHERE (a.\"City\" = a.\"Name\") " << true;
    // The names match without regard to case, and the spelling of the first window added is kept.
    QTest::newRow("table names differing in case are one table")
        << QStringList{"Shop|dbo.customers|ID", "Shop|DBO.Customers|ID"} << QStringList()
        << QStringList{"2.ID"} << QStringList() << 2 << false << false << "SELECT a.\"ID\" FROM dbo.customers a  "
        << true;
    // With database names off, the database plays no part in identity, so both windows are one
    // FROM item.
    QTest::newRow("same table in two databases, no database names: one table")
        << QStringList{"Shop|dbo.Parts|ID", "VORN|dbo.Parts|ID"} << QStringList() << QStringList{"1.ID", "2.ID"}
        << QStringList() << 0 << false << false << "SELECT ID, ID FROM dbo.Parts  " << true;
    // Sorting by database puts Shop before VORN. Window 1, the VORN one, therefore gets alias b.
    QTest::newRow("same table in two databases, database names: two tables")
        << QStringList{"VORN|dbo.Parts|ID", "Shop|dbo.Parts|ID"} << QStringList() << QStringList{"1.ID", "2.ID"}
        << QStringList() << 2 << true << false
        << "SELECT b.\"ID\", a.\"ID\" FROM Shop.dbo.Parts a, VORN.dbo.Parts b  " << true;
    // An empty database adds no prefix even with database names on.
    QTest::newRow("window without a database: no prefix")
        << QStringList{"|dbo.T|ID", "Shop|dbo.U|ID"} << QStringList() << QStringList{"1.ID"} << QStringList() << 0
        << true << false << "SELECT ID FROM dbo.T, Shop.dbo.U  " << true;
    // The links are added out of order, but the conditions come out by the window of the
    // dragged-from field and then by field row. Window 1 field 1, then window 1 field 3, then
    // window 3.
    QTest::newRow("conditions in window order, then row order")
        << QStringList{"Shop|dbo.A|x,y,z", "Shop|dbo.B|p,q", "Shop|dbo.C|k"}
        << QStringList{"3.1>1.1", "1.3>2.2", "1.1>2.1"} << QStringList{"1.x"} << QStringList() << 0 << false << false
        << "SELECT x FROM dbo.A, dbo.B, dbo.C WHERE (dbo.A.x = dbo.B.p) AND (dbo.A.z = dbo.B.q) AND "
           "(dbo.C.k = dbo.A.x) "
        << true;
    // addLink refuses the link because table 7 does not exist, so no WHERE is written.
    QTest::newRow("link to a table not on the surface: refused, nothing")
        << QStringList{Customers, Orders} << QStringList{"2.2>7.1"} << QStringList{"1.Name"} << QStringList() << 0
        << false << false << "SELECT Name FROM dbo.Customers, dbo.Orders  " << true;
    // Names that are no regular identifiers are bracketed so the statement runs.
    QTest::newRow("dots in table and field names, simple")
        << QStringList{"Shop|dbo.a.b|id,x.y", "Shop|dbo.Orders|OrderID"} << QStringList{"1.1>2.1"}
        << QStringList{"1.x.y"} << QStringList{"1.x.y"} << 0 << true << false
        << "SELECT [x.y] FROM Shop.dbo.[a.b], Shop.dbo.Orders WHERE (dbo.[a.b].id = dbo.Orders.OrderID) "
           "ORDER BY [x.y]"
        << true;
    // Here the field goes in double quotes, while the table part stays bracketed.
    QTest::newRow("dots in table and field names, complex")
        << QStringList{"Shop|dbo.a.b|id,x.y"} << QStringList() << QStringList{"1.x.y"} << QStringList() << 2
        << true << false << "SELECT a.\"x.y\" FROM Shop.dbo.[a.b] a  " << true;
    // The table text splits at its first dot into schema and table. Each part is bracketed, and
    // ']' inside doubles to "]]". "Order" is reserved, "1st" starts with a digit, and "plain"
    // stays bare.
    QTest::newRow("spaces, brackets, reserved words, leading digits")
        << QStringList{"my db|sales data.we]ird|Order,1st,plain"} << QStringList() << QStringList{"1.Order", "1.1st", "1.plain"}
        << QStringList() << 0 << true << false
        << "SELECT [Order], [1st], plain FROM [my db].[sales data].[we]]ird]  " << true;
    // Inside double quotes, each '"' in the name is doubled.
    QTest::newRow("double quotes in a field, complex")
        << QStringList{"Shop|dbo.T|say \"hi\""} << QStringList() << QStringList{"1.say \"hi\""} << QStringList()
        << 2 << false << false << "SELECT a.\"say \"\"hi\"\"\" FROM dbo.T a  " << true;
}

void tst_DesignSql::generate()
{
    QFETCH(QStringList, tables);
    QFETCH(QStringList, links);
    QFETCH(QStringList, report);
    QFETCH(QStringList, sort);
    QFETCH(int, style);
    QFETCH(bool, fullName);
    QFETCH(bool, distinct);
    QFETCH(QString, expected);
    QFETCH(bool, selected);

    Design design;
    for (const QString &t : tables)
        design.addTable(t);
    for (const QString &l : links)
        design.addLink(l);
    // The report list is filled before the sort list, so the sort fields generation copies land
    // after the report rows.
    design.addEntries(design.model.report(), report);
    design.addEntries(design.model.sort(), sort);

    SqlOptions options;
    options.style = style;
    options.fullDatabaseName = fullName;
    options.distinct = distinct;
    // Twice: each piece starts from nothing, and sort fields join the report list only once.
    for (int run = 0; run < 2; ++run) {
        const GeneratedSql sql = generateSql(design.model, options);
        QCOMPARE(sql.hasSelectList, selected);
        QCOMPARE(sql.text(), expected);
        // Blanks and commas come only from the joining in text() and the list separators, never
        // from the end of a piece.
        for (const QString &piece : {sql.select, sql.from, sql.where, sql.order})
            QVERIFY(!piece.endsWith(QLatin1Char(' ')) && !piece.endsWith(QLatin1Char(',')));
    }
}

// Generation changes the model itself: the report list gains missing sort fields, and tables and
// entries get aliases.
void tst_DesignSql::sortFieldsJoinTheReportGrid()
{
    Design design;
    design.addTable(Customers);
    design.addTable(Orders);
    design.addEntries(design.model.report(), {"1.Name"});
    design.addEntries(design.model.sort(), {"2.OrderDate", "1.Name"});
    // The returned statement is discarded; only the model's side effects are checked.
    generateSql(design.model, SqlOptions());
    // The missing sort field is copied with its alias; the one already there is not repeated.
    const EntryList &report = design.model.report();
    // 1.Name is already reported and is not repeated. 2.OrderDate is appended with its database
    // and alias.
    QCOMPARE(design.texts(report), (QStringList{"dbo.Customers.Name", "dbo.Orders.OrderDate"}));
    QCOMPARE(report.at(1).database, "Shop");
    QCOMPARE(report.at(1).alias, "b");
    QCOMPARE(report.at(0).alias, "a");
    // The aliases are set even in the default (simple) style, where the statement itself shows
    // none.
    QCOMPARE(design.model.table(2)->alias, "b");
}

void tst_DesignSql::aliasesPastTheAlphabet()
{
    Design design;
    for (int i = 0; i < 60; ++i)
        design.addTable(QStringLiteral("Shop|dbo.T%1|ID").arg(i, 2, 10, QLatin1Char('0')));
    design.addEntries(design.model.report(), {"27.ID"});
    SqlOptions options;
    options.style = SqlOptions::Complex;
    const GeneratedSql sql = generateSql(design.model, options);
    QVERIFY(sql.hasSelectList);
    // Table 27 is T26, at index 26. After a–z (indexes 0–25) comes "aa".
    QCOMPARE(sql.select, "SELECT aa.\"ID\"");
    QStringList aliases;
    for (const Table &t : design.model.tables())
        aliases.append(t.alias);
    QCOMPARE(aliases.mid(24, 4), (QStringList{"y", "z", "aa", "ab"}));
    // Every alias is usable as it stands: distinct, and no reserved word ("as", "by" are skipped).
    QCOMPARE(QSet<QString>(aliases.begin(), aliases.end()).size(), 60);
    for (const QString &a : aliases)
        QVERIFY2(isRegularIdentifier(a), qPrintable(a));
    // Counting on from "aa", index 44 would be "as". Since "as" is skipped, T44 gets "at".
    QVERIFY(sql.from.contains("dbo.T44 at, "));
}

// A regular identifier stays bare: it starts with a letter or '_', goes on with letters, digits,
// '_', '@', '$' or '#', and is not a reserved word. Anything else is bracketed.
void tst_DesignSql::names_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("quoted");
    QTest::newRow("plain") << "Customers" << "Customers";
    QTest::newRow("underscore, digits, @ $ # inside") << "_a1@$#" << "_a1@$#";
    QTest::newRow("non-ASCII letters") << "Müller" << "Müller";
    QTest::newRow("space") << "my col" << "[my col]";
    QTest::newRow("dot") << "x.y" << "[x.y]";
    QTest::newRow("closing bracket doubled") << "a]b" << "[a]]b]";
    QTest::newRow("quote") << "a\"b" << "[a\"b]";
    QTest::newRow("leading digit") << "1st" << "[1st]";
    QTest::newRow("variable-like") << "@x" << "[@x]";
    QTest::newRow("temporary-table-like") << "#t" << "[#t]";
    QTest::newRow("reserved word, any case") << "order" << "[order]";
    QTest::newRow("keyword that is not reserved") << "Name" << "Name";
    // The empty name is no regular identifier and becomes empty brackets.
    QTest::newRow("empty") << "" << "[]";
}

void tst_DesignSql::names()
{
    QFETCH(QString, name);
    QFETCH(QString, quoted);
    QCOMPARE(quoteName(name), quoted);
}

// Row edits of the fixed lists. Rows are given by their field ("" = an empty row).
void tst_DesignSql::rowEdits_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("expected");
    // The "move N" edits carry the source row after "move ", and the row column is the target.
    QTest::newRow("append fills the empty spare row") << QStringList{""} << "append" << 0 << QStringList{"new"};
    QTest::newRow("append after the last row") << QStringList{"A"} << "append" << 0 << QStringList{"A", "new"};
    QTest::newRow("append reuses an empty last row") << QStringList{"A", ""} << "append" << 0
                                                     << QStringList{"A", "new"};
    QTest::newRow("insert before an existing row") << QStringList{"A", "B"} << "insert" << 1
                                                   << QStringList{"A", "new", "B"};
    QTest::newRow("insert on an empty row fills it") << QStringList{"A", "", "B"} << "insert" << 1
                                                     << QStringList{"A", "new", "B"};
    QTest::newRow("insert past the end appends") << QStringList{"A"} << "insert" << 5 << QStringList{"A", "new"};
    QTest::newRow("remove moves the rows below up") << QStringList{"A", "B", "C"} << "remove" << 0
                                                    << QStringList{"B", "C"};
    QTest::newRow("remove the last row") << QStringList{"A", "B"} << "remove" << 1 << QStringList{"A"};
    QTest::newRow("remove the only row empties it") << QStringList{"A"} << "remove" << 0 << QStringList{""};
    QTest::newRow("move down") << QStringList{"A", "B", "C"} << "move 0" << 2 << QStringList{"B", "C", "A"};
    QTest::newRow("move up") << QStringList{"A", "B", "C"} << "move 2" << 0 << QStringList{"C", "A", "B"};
    QTest::newRow("move one step") << QStringList{"A", "B", "C"} << "move 1" << 2 << QStringList{"A", "C", "B"};
    // Target row 2 lies past the last row (1), so the list stays unchanged.
    QTest::newRow("move out of range: nothing") << QStringList{"A", "B"} << "move 1" << 2 << QStringList{"A", "B"};
}

void tst_DesignSql::rowEdits()
{
    QFETCH(QStringList, rows);
    QFETCH(QString, edit);
    QFETCH(int, row);
    QFETCH(QStringList, expected);

    Design design;
    // The field named "new" exists so that the edits have an entry to add.
    design.addTable("Shop|dbo.T|A,B,C,new");
    EntryList list;
    QStringList items;
    // Each non-empty row names a field of table 1, and an empty text stays an empty row.
    for (const QString &r : rows)
        items.append(r.isEmpty() ? QString() : "1." + r);
    design.addEntries(list, items);
    // This proves that addEntries rebuilt the exact starting rows, empty ones included, before the
    // edit.
    QCOMPARE(list.size(), rows.size());
    if (edit == "append")
        list.append(design.entry("1.new"));
    else if (edit == "insert")
        list.insertAt(row, design.entry("1.new"));
    else if (edit == "remove")
        list.removeAt(row);
    else
        list.move(edit.mid(5).toInt(), row);
    QStringList actual;
    for (const Entry &e : list.rows())
        actual.append(e.field);
    QCOMPARE(actual, expected);
}

// A link belongs to the field it was dragged from: one per field, to a field of another table on
// the surface.
void tst_DesignSql::links()
{
    Design design;
    design.addTable(Customers);
    design.addTable(Orders);
    // Window 3 shows the same table as window 1.
    design.addTable(Customers);
    QVERIFY(design.addLink("2.2>1.1"));
    // A field holds only one link, so the new target replaces the old.
    QVERIFY(design.addLink("2.2>1.2")); // replaces
    QVERIFY(design.addLink("2.1>1.2")); // the same target twice
    QVERIFY(design.addLink("3.1>1.1")); // another window of the same table
    // Orders.CustomerID now points at index 1 of window 1, which is Name.
    QCOMPARE(design.model.linkOf({2, 1}), (FieldRef{1, 1}));
    // Links are stored on the source table, keyed by field. Table 2 holds two of them (fields 0
    // and 1).
    QCOMPARE(design.model.table(2)->links.size(), 2);
    // The refused cases are: the same table, a table not on the surface, source field 4 of a
    // 3-field table, target field 4, and field 0, which becomes index -1.
    const QStringList refused{"1.1>1.2", "1.1>4.1", "1.4>2.1", "1.1>2.4", "1.0>2.1"};
    for (const QString &link : refused)
        QVERIFY2(!design.addLink(link), qPrintable(link));
    QCOMPARE(design.model.table(1)->links.size(), 0);
    design.model.unlink({2, 1});
    QVERIFY(!design.model.linkOf({2, 1}));
    // The two conditions that remain are window 2's and then window 3's. Windows 1 and 3 are one
    // table, so both sides read dbo.Customers.
    QCOMPARE(generateSql(design.model, SqlOptions()).where,
             "WHERE (dbo.Orders.OrderID = dbo.Customers.Name) AND (dbo.Customers.CustomerID = dbo.Customers.CustomerID)");
}

// A table taken off takes its links along, both ways, and the entries that name it unless another
// window shows the same table; its number is not given out again.
void tst_DesignSql::removingTables()
{
    Design design;
    design.addTable(Customers);
    design.addTable(Orders);
    // This is the same table as window 1, spelled in another case.
    design.addTable("shop|DBO.CUSTOMERS|CustomerID,Name,City");
    design.addLink("2.2>1.1");
    design.addLink("1.3>2.1");
    design.addLink("2.1>3.2");
    design.addEntries(design.model.report(), {"1.Name", "2.OrderDate", "1.City"});
    design.addEntries(design.model.sort(), {"1.City"});

    // Removing table 1 drops its own link (1.3>2.1) and the link into it (field 1 of table 2). The
    // Customers entries stay, since window 3 shows that table.
    design.model.removeTable(1);
    QCOMPARE(design.model.table(2)->links.keys(), QList<int>{0});
    QCOMPARE(design.texts(design.model.report()), (QStringList{"dbo.Customers.Name", "dbo.Orders.OrderDate",
                                                                "dbo.Customers.City"}));
    // No window now shows Customers, so its entries go. The link to window 3 goes too, and the
    // one-row sort list is left as one empty row.
    design.model.removeTable(3);
    QVERIFY(design.model.table(2)->links.isEmpty());
    QCOMPARE(design.texts(design.model.report()), QStringList{"dbo.Orders.OrderDate"});
    QCOMPARE(design.texts(design.model.sort()), QStringList{""});
    QCOMPARE(generateSql(design.model, SqlOptions()).text(), "SELECT OrderDate FROM dbo.Orders  ");

    design.model.removeAllTables();
    QVERIFY(design.model.tables().isEmpty());
    // Numbers 1–3 have been used, so the next table is 4 even though the surface is empty.
    QCOMPARE(design.model.addTable("Shop", "dbo.T", {"ID"}).number, 4);
}

QTEST_GUILESS_MAIN(tst_DesignSql)
#include "tst_designsql.moc"
