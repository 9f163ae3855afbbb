// SPDX-License-Identifier: GPL-3.0-or-later
// Which statements name the one table their rows come from when the server does not say: only
// a SELECT whose columns are that table's own, unrenamed, over rows that stay the table's rows.
#include "core/PlainSelect.h"

#include <QTest>

// Both pairs of slots follow QtTest's data-driven form: each _data slot fills a table of named
// rows, and the slot after it runs once per row, fetching that row's columns by name.
class tst_PlainSelect : public QObject
{
    Q_OBJECT
private slots:
    void reads_data();
    void reads();
    void fromClause_data();
    void fromClause();
};

// Each accepted row encodes the whole answer in one string, so a single comparison checks all four
// parts. A part that was not written stays empty, e.g. Shop..Items gives Shop||Items| with no
// schema, and a star gives no columns.
void tst_PlainSelect::reads_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected"); // "database|schema|table|col,col"; "" for no answer

    // Accepted: the table in every way it can be written, and the list's plain forms.
    QTest::newRow("star") << "SELECT * FROM Items" << "||Items|";
    // Brackets are stripped from each part, and the space inside the bracketed name is kept.
    QTest::newRow("schema and brackets")
        << "select * from [dbo].[Order Lines]" << "|dbo|Order Lines|";
    // Double quotes and brackets may be mixed across the parts. Inside brackets a doubled closing
    // bracket stands for one, so [a]]b] reads as a]b.
    QTest::newRow("three parts, quoted, doubled closers")
        << "SELECT * FROM \"Shop\".dbo.[a]]b]" << "Shop|dbo|a]b|";
    QTest::newRow("database, default schema") << "SELECT * FROM Shop..Items" << "Shop||Items|";
    // Column names lose their brackets too, and the list keeps the order of the SELECT.
    QTest::newRow("columns") << "SELECT id, [Name] FROM dbo.Items" << "|dbo|Items|id,Name";
    // A qualifier on a column is dropped when it matches the alias, or the table name where there
    // is no alias. The wrong-qualifier and once-aliased rows among the refused show the other
    // outcomes.
    QTest::newRow("alias qualifies, star")
        << "SELECT i.* FROM dbo.Items AS i WHERE i.id > 2" << "|dbo|Items|";
    QTest::newRow("alias without AS, qualified columns")
        << "SELECT i.id, i.[name] FROM Items i ORDER BY i.name" << "||Items|id,name";
    QTest::newRow("table qualifies without an alias")
        << "SELECT Items.id FROM dbo.Items" << "|dbo|Items|id";
    // An alias that equals its column name, compared without case, is not a rename. The reported
    // name is the column's own spelling, so id AS ID yields id.
    QTest::newRow("alias repeating the name")
        << "SELECT id AS ID, name name FROM Items" << "||Items|id,name";
    // Only the outer statement's column list and FROM decide the answer: TOP, a subquery in WHERE,
    // ORDER BY with OFFSET, a trailing semicolon and both comment styles leave it the same as for
    // a plain star.
    QTest::newRow("top, filter with a subquery, order, semicolon, comments")
        << "-- recent\nSELECT TOP (10) * /* all */ FROM Items\nWHERE id IN (SELECT id FROM Other "
           "GROUP BY id)\nORDER BY id DESC OFFSET 0 ROWS;"
        << "||Items|";
    QTest::newRow("top without parentheses") << "SELECT TOP 5 id FROM Items" << "||Items|id";
    // Inside double quotes a doubled quote stands for one quote, and a dot belongs to the name
    // instead of splitting parts. Trailing spaces after the statement are ignored.
    QTest::newRow("the designer's quoted columns")
        << "SELECT a.\"say \"\"hi\"\"\", a.\"x.y\" FROM dbo.T a  " << "|dbo|T|say \"hi\",x.y";

    // Refused: anything that computes, renames, repeats, combines or hides where rows come from.
    const char *const refused[][2] = {
        {"expression", "SELECT id, id * 2 FROM Items"},
        {"expression named like a column", "SELECT id, UPPER(name) AS name FROM Items"},
        {"renaming alias", "SELECT id AS name, name AS id FROM Items"},
        {"equals alias", "SELECT name = id FROM Items"},
        {"repeated column", "SELECT id, ID FROM Items"},
        {"star beside columns", "SELECT *, id FROM Items"},
        {"distinct", "SELECT DISTINCT id FROM Items"},
        {"top percent", "SELECT TOP 10 PERCENT * FROM Items"},
        {"join", "SELECT a.id FROM Items a JOIN Other b ON b.id = a.id"},
        {"comma join", "SELECT id FROM Items, Other"},
        {"wrong qualifier", "SELECT o.id FROM Items i"},
        {"table name once aliased", "SELECT Items.id FROM Items i"},
        {"group by", "SELECT id FROM Items GROUP BY id"},
        {"union", "SELECT id FROM Items WHERE id = 1 UNION SELECT id FROM Other"},
        {"into", "SELECT * INTO Copy FROM Items"},
        {"for xml", "SELECT * FROM Items FOR XML AUTO"},
        {"table hint", "SELECT * FROM Items WITH (NOLOCK)"},
        {"four parts", "SELECT * FROM srv.Shop.dbo.Items"},
        {"temporary table", "SELECT * FROM #work"},
        {"variable table", "SELECT * FROM @rows"},
        {"derived table", "SELECT * FROM (SELECT * FROM Items) x"},
        {"common table expression", "WITH x AS (SELECT * FROM Items) SELECT * FROM x"},
        {"no table", "SELECT 1 AS id"},
        {"second statement", "SELECT * FROM Items; DELETE FROM Items"},
        {"second statement without a semicolon", "SELECT * FROM Items SELECT * FROM Other"},
        {"keyword as a bare name", "SELECT * FROM Items AS key"},
        {"literal column", "SELECT 'x' FROM Items"},
        {"name left open", "SELECT * FROM [Items"},
        {"empty name", "SELECT * FROM []"},
    };
    // Each refused pair becomes a row whose expected text is empty, which is what reads produces
    // when plainSelect returns no value.
    for (const auto &row : refused)
        QTest::newRow(row[0]) << QString::fromUtf8(row[1]) << QString();
}

// An accepted answer always joins four parts with three bars, so even an all-empty one is never
// the empty text that stands for a refusal.
void tst_PlainSelect::reads()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    const std::optional<core::PlainSelect> select = core::plainSelect(sql);
    const QString got = select ? QStringList{select->database, select->schema, select->table,
                                             select->columns.join(QLatin1Char(','))}
                                     .join(QLatin1Char('|'))
                               : QString();
    QCOMPARE(got, expected);
}

// hasFromClause looks only at the outer statement's own FROM. The word inside a string literal, a
// line comment or a subquery in the column list does not count.
void tst_PlainSelect::fromClause_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("has");
    QTest::newRow("table") << "SELECT id FROM Items" << true;
    QTest::newRow("constants") << "SELECT 1 AS one, N'from' AS two" << false;
    QTest::newRow("only in a subquery") << "SELECT (SELECT max(id) FROM Items) AS top_id" << false;
    QTest::newRow("only in a comment") << "SELECT 1 -- FROM Items" << false;
}

void tst_PlainSelect::fromClause()
{
    QFETCH(QString, sql);
    QFETCH(bool, has);
    QCOMPARE(core::hasFromClause(sql), has);
}

QTEST_APPLESS_MAIN(tst_PlainSelect)
#include "tst_plainselect.moc"
