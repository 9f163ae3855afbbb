// SPDX-License-Identifier: GPL-3.0-or-later
#include "designer/DesignSql.h"
#include "designer/GridCells.h"
#include "designer/SqlNames.h"

#include <QtTest>
#include <memory>
#include <vector>

using namespace designer;

namespace {

// A design in plain cell tables, laid out as the surface lays out its grids: the Report Fields
// and Sort grids first (they exist from the start), then the table windows numbered 1, 2, ...
struct Design
{
    // Owns every grid; report and sort point into it, so they stay valid as long as the Design
    // does.
    std::vector<std::unique_ptr<CellTable>> grids;
    CellTable *report = nullptr;
    CellTable *sort = nullptr;

    Design()
    {
        // The two fixed grids are created before any table window, so all() always lists them
        // first, as the surface does.
        report = fixedGrid(QStringLiteral("Report Fields"), QStringLiteral("-1"));
        sort = fixedGrid(QStringLiteral("Sort Records By..."), QStringLiteral("-2"));
    }

    // Builds a six-column grid with a title row and one empty spare row; the two fixed grids
    // differ only in their title and cell 4 of row 0.
    CellTable *fixedGrid(const QString &title, const QString &marker)
    {
        // Cells are addressed (column, row) throughout, so this is six columns by two rows.
        auto grid = std::make_unique<CellTable>(6, 2);
        grid->setRows(0, {"", title, "", "-1", marker, "-1"});
        grid->setRows(1, {"", "", "", "-1", "-1", "-1"});
        grids.push_back(std::move(grid));
        return grids.back().get();
    }

    // "Shop|dbo.Customers|CustomerID,Name,City"
    void addTable(const QString &spec)
    {
        const QStringList parts = spec.split(QLatin1Char('|'));
        const QStringList fields = parts.at(2).split(QLatin1Char(','));
        // Seven columns and one row per field below the title row; Customers gives 4 rows.
        auto grid = std::make_unique<CellTable>(7, fields.size() + 1);
        // Row 0 holds the table name in cell 1, the database in cell 2 and the window number in
        // cell 3. The number is counted before the push, so Customers then Orders become 1 and 2;
        // the fixed grids are not counted.
        grid->setRows(0, {"", parts.at(1), parts.at(0), QString::number(tables().size() + 1), "-1", "-1"});
        for (int i = 0; i < fields.size(); ++i)
            grid->setRows(i + 1, {"", fields.at(i), "", "", "-1", "-1", "-1"});
        grids.push_back(std::move(grid));
    }

    // Keeps only the grids that isTableWindow accepts, in the order added, so index i holds window
    // number i + 1 as long as none is removed.
    QList<CellTable *> tables() const
    {
        QList<CellTable *> out;
        for (const auto &g : grids) {
            if (isTableWindow(*g))
                out.append(g.get());
        }
        return out;
    }

    // "2.2>1.1": row 2 of table 2 linked to row 1 of table 1.
    void addLink(const QString &spec)
    {
        // For "2.2>1.1", from is {2,2} and to is {1,1}: the Orders window gets "1" in cell 4 and
        // "1" in cell 5 of its row 2 (CustomerID). Only the source row records the link.
        const QStringList ends = spec.split(QLatin1Char('>'));
        const QStringList from = ends.at(0).split(QLatin1Char('.'));
        const QStringList to = ends.at(1).split(QLatin1Char('.'));
        // The target ends are stored as text and never checked, which lets a test point a link at
        // window 7 when there are only two.
        CellTable *source = tables().at(from.at(0).toInt() - 1);
        source->setCells(4, from.at(1).toInt(), to.at(0));
        source->setCells(5, from.at(1).toInt(), to.at(1));
    }

    // Entries of a fixed grid from row 1 down: "1.Name" is field Name of table 1 dropped there,
    // "" an empty row.
    void addEntries(CellTable *grid, const QStringList &specs) const
    {
        for (int i = 0; i < specs.size(); ++i) {
            const int r = i + 1;
            // The grid only grows: a fixed grid starts with two rows, so one entry fits the spare
            // row and further entries add rows.
            grid->setRowCount(qMax(grid->RowCount(), r + 1));
            // Each row is reset first, so an empty spec leaves a blank row in place rather than
            // stale cells.
            grid->setRows(r, {"", "", "", "-1", "-1", "-1"});
            if (specs.at(i).isEmpty())
                continue;
            // Splits at the first dot only, so "1.x.y" means field "x.y" of table 1.
            const int dot = specs.at(i).indexOf(QLatin1Char('.'));
            const CellTable *table = tables().at(specs.at(i).left(dot).toInt() - 1);
            const QString field = specs.at(i).mid(dot + 1);
            // For "1.Name" on Customers: cell 1 "dbo.Customers.Name", cell 2 "Shop", cell 3
            // "dbo.Customers", cell 4 "Name".
            grid->setCells(1, r, table->Cells(1, 0) + QLatin1Char('.') + field);
            grid->setCells(2, r, table->Cells(2, 0));
            grid->setCells(3, r, table->Cells(1, 0));
            grid->setCells(4, r, field);
        }
    }

    // The grids in creation order, fixed grids first, which is the list every DesignSql step is
    // handed.
    QList<GridCells *> all() const
    {
        QList<GridCells *> out;
        for (const auto &g : grids)
            out.append(g.get());
        return out;
    }
};

// Field rows of Customers are 1 CustomerID, 2 Name, 3 City; of Orders 1 OrderID, 2 CustomerID, 3
// OrderDate; link specs below use these row numbers.
const QString Customers = QStringLiteral("Shop|dbo.Customers|CustomerID,Name,City");
const QString Orders = QStringLiteral("Shop|dbo.Orders|OrderID,CustomerID,OrderDate");

} // namespace

// Generation turns the grids into one statement: FROM from the table windows, WHERE from the
// links, ORDER BY from the Sort grid, the select list from the Report Fields grid, in the simple
// or the complex style, with or without database names and DISTINCT.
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
};

void tst_DesignSql::generate_data()
{
    QTest::addColumn<QStringList>("tables");
    QTest::addColumn<QStringList>("links");
    QTest::addColumn<QStringList>("report");
    QTest::addColumn<QStringList>("sort");
    QTest::addColumn<int>("style");
    QTest::addColumn<bool>("fullName");
    QTest::addColumn<bool>("distinct");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("selected"); // false: "No report fields showing!"

    const QStringList shop{Customers, Orders};
    const QStringList link{"2.2>1.1"};
    const QStringList report{"1.Name", "2.OrderDate"};
    // Style 0 writes bare field names and unaliased tables; the link from Orders row 2 to
    // Customers row 1 becomes one condition, source side first.
    QTest::newRow("worked example, simple")
        << shop << link << report << QStringList{"2.OrderDate"} << 0 << false << false
        << "SELECT Name, OrderDate FROM dbo.Customers, dbo.Orders WHERE (dbo.Orders.CustomerID = "
           "dbo.Customers.CustomerID) ORDER BY OrderDate"
        << true;
    // Style 2 gives each table an alias (Customers a, Orders b), quotes fields in double quotes,
    // and with fullName prefixes the database in FROM.
    QTest::newRow("worked example, complex, full name, distinct")
        << shop << link << report << QStringList{"2.OrderDate"} << 2 << true << true
        << "SELECT DISTINCT a.\"Name\", b.\"OrderDate\" FROM Shop.dbo.Customers a, Shop.dbo.Orders b "
           "WHERE (b.\"CustomerID\" = a.\"CustomerID\") ORDER BY b.\"OrderDate\""
        << true;
    // City is only in the Sort grid, so ordering copies it into the report grid and it ends the
    // select list.
    QTest::newRow("worked example, sorted by a field not reported")
        << shop << link << report << QStringList{"1.City"} << 0 << false << false
        << "SELECT Name, OrderDate, City FROM dbo.Customers, dbo.Orders WHERE (dbo.Orders.CustomerID = "
           "dbo.Customers.CustomerID) ORDER BY City"
        << true;
    // With no WHERE and no ORDER BY both pieces are empty, but the blanks that separate them in
    // the statement remain.
    QTest::newRow("no link, no sort: two blanks at the end")
        << shop << QStringList() << report << QStringList() << 0 << false << false
        << "SELECT Name, OrderDate FROM dbo.Customers, dbo.Orders  " << true;
    // The database prefix goes into FROM only; the WHERE condition keeps the schema-qualified
    // names.
    QTest::newRow("simple style with database names")
        << shop << link << report << QStringList() << 0 << true << false
        << "SELECT Name, OrderDate FROM Shop.dbo.Customers, Shop.dbo.Orders WHERE (dbo.Orders.CustomerID = "
           "dbo.Customers.CustomerID) "
        << true;
    // Select generation refuses, leaving DataSelect empty, so the statement starts with the blank
    // before FROM and DISTINCT never shows.
    QTest::newRow("no report fields: refused, distinct or not")
        << shop << link << QStringList() << QStringList() << 0 << false << true
        << " FROM dbo.Customers, dbo.Orders WHERE (dbo.Orders.CustomerID = dbo.Customers.CustomerID) "
        << false;
    // Only the first report row decides whether there are report fields.
    QTest::newRow("first report row empty: refused although a later one is not")
        << shop << QStringList() << QStringList{"", "1.Name"} << QStringList() << 0 << false << false
        << " FROM dbo.Customers, dbo.Orders  " << false;
    // With an empty report grid the sort fields, copied over, make the whole select list in their
    // sort order.
    QTest::newRow("sort fields alone make the select list")
        << shop << QStringList() << QStringList() << QStringList{"2.OrderDate", "1.Name"} << 0 << false
        << false << "SELECT OrderDate, Name FROM dbo.Customers, dbo.Orders  ORDER BY OrderDate, Name" << true;
    QTest::newRow("empty rows of both fixed grids are skipped")
        << shop << QStringList() << QStringList{"1.Name", "", "2.OrderID"} << QStringList{"", "1.City"} << 0
        << false << false << "SELECT Name, OrderID, City FROM dbo.Customers, dbo.Orders  ORDER BY City" << true;
    // Four empty pieces joined by three blanks.
    QTest::newRow("nothing on the surface still generates")
        << QStringList() << QStringList() << QStringList() << QStringList() << 0 << false << false << "   "
        << false;
    // Orders is window 1 here, but FROM lists Customers first and gives it alias a, so tables are
    // ordered by name rather than by window number.
    QTest::newRow("sorted table order, not the order added")
        << QStringList{Orders, Customers} << QStringList{"1.2>2.1"} << QStringList{"1.OrderID", "2.Name"}
        << QStringList() << 2 << false << false
        << "SELECT b.\"OrderID\", a.\"Name\" FROM dbo.Customers a, dbo.Orders b WHERE (b.\"CustomerID\" = "
           "a.\"CustomerID\") "
        << true;
    // Both windows name dbo.Customers, so they share one FROM item and one alias; the link from
    // row 3 to row 2 becomes City = Name on alias a.
    QTest::newRow("two windows of one table: one item, one alias")
        << QStringList{Customers, Customers} << QStringList{"1.3>2.2"} << QStringList{"1.Name", "2.City"}
        << QStringList() << 2 << false << false
        << "SELECT a.\"Name\", a.\"City\" FROM dbo.Customers a WHERE (a.\"City\" = a.\"Name\") " << true;
    // Names are compared without case; the spelling of the first window is the one written.
    QTest::newRow("table names differing in case are one table")
        << QStringList{"Shop|dbo.customers|ID", "Shop|DBO.Customers|ID"} << QStringList()
        << QStringList{"2.ID"} << QStringList() << 2 << false << false << "SELECT a.\"ID\" FROM dbo.customers a  "
        << true;
    QTest::newRow("same table in two databases, no database names: one table")
        << QStringList{"Shop|dbo.Parts|ID", "VORN|dbo.Parts|ID"} << QStringList() << QStringList{"1.ID", "2.ID"}
        << QStringList() << 0 << false << false << "SELECT ID, ID FROM dbo.Parts  " << true;
    // With database names the two Parts tables stay apart, ordered Shop before VORN, so window 1
    // (VORN) gets alias b.
    QTest::newRow("same table in two databases, database names: two tables")
        << QStringList{"VORN|dbo.Parts|ID", "Shop|dbo.Parts|ID"} << QStringList() << QStringList{"1.ID", "2.ID"}
        << QStringList() << 2 << true << false
        << "SELECT b.\"ID\", a.\"ID\" FROM Shop.dbo.Parts a, VORN.dbo.Parts b  " << true;
    // Only the window without a database goes unprefixed; the other still gets "Shop.".
    QTest::newRow("window without a database: no prefix")
        << QStringList{"|dbo.T|ID", "Shop|dbo.U|ID"} << QStringList() << QStringList{"1.ID"} << QStringList() << 0
        << true << false << "SELECT ID FROM dbo.T, Shop.dbo.U  " << true;
    // The links are added out of order, yet the conditions come out by window: window 1 row 1,
    // window 1 row 3, then window 3 row 1.
    QTest::newRow("conditions in window order, then row order")
        << QStringList{"Shop|dbo.A|x,y,z", "Shop|dbo.B|p,q", "Shop|dbo.C|k"}
        << QStringList{"3.1>1.1", "1.3>2.2", "1.1>2.1"} << QStringList{"1.x"} << QStringList() << 0 << false << false
        << "SELECT x FROM dbo.A, dbo.B, dbo.C WHERE (dbo.A.x = dbo.B.p) AND (dbo.A.z = dbo.B.q) AND "
           "(dbo.C.k = dbo.A.x) "
        << true;
    // Window 7 does not exist, so the link yields no condition and no WHERE.
    QTest::newRow("link to a window that is gone gives nothing")
        << QStringList{Customers, Orders} << QStringList{"2.2>7.1"} << QStringList{"1.Name"} << QStringList() << 0
        << false << false << "SELECT Name FROM dbo.Customers, dbo.Orders  " << true;
    // Names that are no regular identifiers are bracketed so the statement runs.
    QTest::newRow("dots in table and field names, simple")
        << QStringList{"Shop|dbo.a.b|id,x.y", "Shop|dbo.Orders|OrderID"} << QStringList{"1.1>2.1"}
        << QStringList{"1.x.y"} << QStringList{"1.x.y"} << 0 << true << false
        << "SELECT [x.y] FROM Shop.dbo.[a.b], Shop.dbo.Orders WHERE (dbo.[a.b].id = dbo.Orders.OrderID) "
           "ORDER BY [x.y]"
        << true;
    // In style 2 the field is double-quoted after the alias, while the dotted table name is still
    // bracketed.
    QTest::newRow("dots in table and field names, complex")
        << QStringList{"Shop|dbo.a.b|id,x.y"} << QStringList() << QStringList{"1.x.y"} << QStringList() << 2
        << true << false << "SELECT a.\"x.y\" FROM Shop.dbo.[a.b] a  " << true;
    // "sales data.we]ird" splits at its first dot into schema and name; the bracket in the name is
    // doubled, "Order" is reserved, "1st" starts with a digit, and "plain" is left alone.
    QTest::newRow("spaces, brackets, reserved words, leading digits")
        << QStringList{"my db|sales data.we]ird|Order,1st,plain"} << QStringList() << QStringList{"1.Order", "1.1st", "1.plain"}
        << QStringList() << 0 << true << false
        << "SELECT [Order], [1st], plain FROM [my db].[sales data].[we]]ird]  " << true;
    // Inside double quotes an embedded quote is doubled.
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

    // Builds windows, then links, then fixed-grid entries, since links and entries look windows up
    // by number.
    Design design;
    for (const QString &t : tables)
        design.addTable(t);
    for (const QString &l : links)
        design.addLink(l);
    design.addEntries(design.report, report);
    design.addEntries(design.sort, sort);

    DesignSql sql;
    sql.ServerType = style;
    sql.FullDBName = fullName;
    sql.Distinct = distinct;
    // Twice: each step starts from nothing, and sort fields join the report grid only once.
    for (int run = 0; run < 2; ++run) {
        // Aliases come first because the later steps write them. Ordering runs before select
        // because it copies sort fields into the report grid that select reads.
        sql.CreateAliasNames(design.all());
        sql.ProduceTableLinkSQL(design.all());
        sql.ProduceOrderSQl(design.all());
        QCOMPARE(sql.ProduceSelectSQL(design.all()), selected);
        QCOMPARE(sql.statement(), expected);
    }
    // No piece ends in a blank or comma, so every blank in the expected strings is a separator
    // that statement() adds between pieces.
    for (const QString *piece : {&sql.DataSelect, &sql.DataFrom, &sql.DataWhere, &sql.DataOrder})
        QVERIFY(!piece->endsWith(QLatin1Char(' ')) && !piece->endsWith(QLatin1Char(',')));
}

void tst_DesignSql::sortFieldsJoinTheReportGrid()
{
    Design design;
    design.addTable(Customers);
    design.addTable(Orders);
    design.addEntries(design.report, {"1.Name"});
    design.addEntries(design.sort, {"2.OrderDate", "1.Name"});
    DesignSql sql;
    sql.CreateAliasNames(design.all());
    sql.ProduceOrderSQl(design.all());
    // The missing sort field is copied with its alias; the one already there is not repeated.
    QCOMPARE(design.report->RowCount(), 3);
    // The copied row equals the sort row, which already carries its alias in cell 5.
    QCOMPARE(design.report->Rows(2), design.sort->Rows(1));
    QCOMPARE(design.report->Cells(5, 2), "b");
    QCOMPARE(design.report->Cells(5, 1), "a");
    // Aliases are written into cell 5 of each window's title row as well.
    QCOMPARE(design.tables().at(1)->Cells(5, 0), "b");
}

void tst_DesignSql::aliasesPastTheAlphabet()
{
    Design design;
    for (int i = 0; i < 60; ++i)
        design.addTable(QStringLiteral("Shop|dbo.T%1|ID").arg(i, 2, 10, QLatin1Char('0')));
    design.addEntries(design.report, {"27.ID"});
    DesignSql sql;
    sql.ServerType = DesignSql::Complex;
    sql.CreateAliasNames(design.all());
    QVERIFY(sql.ProduceSelectSQL(design.all()));
    // The 27th alias follows "z" as "aa".
    QCOMPARE(sql.DataSelect, "SELECT aa.\"ID\"");
    QStringList aliases;
    for (const CellTable *t : design.tables())
        aliases.append(t->Cells(5, 0));
    QCOMPARE(aliases.mid(24, 4), (QStringList{"y", "z", "aa", "ab"}));
    // Every alias is usable as it stands: distinct, and no reserved word ("as", "by" are skipped).
    QCOMPARE(QSet<QString>(aliases.begin(), aliases.end()).size(), 60);
    for (const QString &a : aliases)
        QVERIFY2(isRegularIdentifier(a), qPrintable(a));
    // Counting on from aa at T26, "as" would fall on T44; it is skipped, so T44 gets "at".
    QVERIFY(sql.DataFrom.contains("dbo.T44 at, "));
}

// Names that are regular identifiers stay as they are; anything else is wrapped in brackets.
void tst_DesignSql::names_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("quoted");
    QTest::newRow("plain") << "Customers" << "Customers";
    QTest::newRow("underscore, digits, @ $ # inside") << "_a1@$#" << "_a1@$#";
    QTest::newRow("non-ASCII letters") << "Müller" << "Müller";
    QTest::newRow("space") << "my col" << "[my col]";
    QTest::newRow("dot") << "x.y" << "[x.y]";
    // A closing bracket inside is doubled so that it cannot end the bracketed name.
    QTest::newRow("closing bracket doubled") << "a]b" << "[a]]b]";
    QTest::newRow("quote") << "a\"b" << "[a\"b]";
    QTest::newRow("leading digit") << "1st" << "[1st]";
    QTest::newRow("variable-like") << "@x" << "[@x]";
    QTest::newRow("temporary-table-like") << "#t" << "[#t]";
    QTest::newRow("reserved word, any case") << "order" << "[order]";
    QTest::newRow("keyword that is not reserved") << "Name" << "Name";
    // Even an empty name is bracketed rather than returned empty.
    QTest::newRow("empty") << "" << "[]";
}

void tst_DesignSql::names()
{
    QFETCH(QString, name);
    QFETCH(QString, quoted);
    QCOMPARE(quoteName(name), quoted);
}

// Row edits of the fixed grids. Rows are given by their cell 1 ("" = an empty row).
void tst_DesignSql::rowEdits_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("expected");
    // The grid's one empty row is used instead of adding another.
    QTest::newRow("append fills the empty spare row") << QStringList{""} << "append" << 0 << QStringList{"new"};
    QTest::newRow("append after the last row") << QStringList{"A"} << "append" << 0 << QStringList{"A", "new"};
    QTest::newRow("append reuses an empty last row") << QStringList{"A", ""} << "append" << 0
                                                     << QStringList{"A", "new"};
    QTest::newRow("insert before an existing row") << QStringList{"A", "B"} << "insert" << 2
                                                   << QStringList{"A", "new", "B"};
    // An insert on an empty row fills that row rather than pushing the rows below down.
    QTest::newRow("insert on an empty row fills it") << QStringList{"A", "", "B"} << "insert" << 2
                                                     << QStringList{"A", "new", "B"};
    QTest::newRow("delete moves the rows below up") << QStringList{"A", "B", "C"} << "delete" << 1
                                                    << QStringList{"B", "C"};
    QTest::newRow("delete the last row") << QStringList{"A", "B"} << "delete" << 2 << QStringList{"A"};
    // The only row is blanked, not removed, so the grid keeps a row below its title.
    QTest::newRow("delete the only row empties it") << QStringList{"A"} << "delete" << 1 << QStringList{""};
    // "move 1" with row 3 takes row 1 out and puts it at row 3; the rows between shift up.
    QTest::newRow("move down") << QStringList{"A", "B", "C"} << "move 1" << 3 << QStringList{"B", "C", "A"};
    QTest::newRow("move up") << QStringList{"A", "B", "C"} << "move 3" << 1 << QStringList{"C", "A", "B"};
    QTest::newRow("move one step") << QStringList{"A", "B", "C"} << "move 2" << 3 << QStringList{"A", "C", "B"};
}

void tst_DesignSql::rowEdits()
{
    QFETCH(QStringList, rows);
    QFETCH(QString, edit);
    QFETCH(int, row);
    QFETCH(QStringList, expected);

    // Six columns like a fixed grid, with one row per given entry below the title row.
    CellTable grid(6, rows.size() + 1);
    grid.setRows(0, {"", "Sort Records By...", "", "-1", "-2", "-1"});
    for (int r = 0; r < rows.size(); ++r)
        grid.setRows(r + 1, {"", rows.at(r), "db " + rows.at(r), "t " + rows.at(r), "f " + rows.at(r), "-1"});
    if (edit == "append" || edit == "insert") {
        // Append and insert return the row they filled; that row's cell 5 must be reset to "-1".
        const int at = edit == "append" ? AppendRow(grid) : InsertRowAt(grid, row);
        QCOMPARE(grid.Cells(5, at), "-1");
        grid.setCells(1, at, "new");
    } else if (edit == "delete") {
        DeleteRow(grid, row);
    } else {
        // Skips "move " to get the row moved from; row is where it goes.
        MoveRow(grid, edit.mid(5).toInt(), row);
    }
    QStringList actual;
    // Starts at 1: row 0 is the title and must not be edited.
    for (int r = 1; r < grid.RowCount(); ++r) {
        actual.append(grid.Cells(1, r));
        // Whole rows travel together.
        if (!grid.Cells(1, r).isEmpty() && grid.Cells(1, r) != "new")
            QCOMPARE(grid.Cells(4, r), "f " + grid.Cells(1, r));
    }
    QCOMPARE(actual, expected);
    // No edit may touch the title row.
    QCOMPARE(grid.Cells(1, 0), "Sort Records By...");
}

QTEST_GUILESS_MAIN(tst_DesignSql)
#include "tst_designsql.moc"
