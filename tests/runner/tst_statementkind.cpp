// SPDX-License-Identifier: GPL-3.0-or-later
#include "runner/StatementKind.h"

#include <QtTest>

class tst_StatementKind : public QObject
{
    Q_OBJECT
private slots:
    void select_data();
    void select();
    void singleSelect_data();
    void singleSelect();
    void goLine_data();
    void goLine();
};

void tst_StatementKind::select_data()
{
    // isSelectStatement looks only at the first six characters left after trimming codes 32 and
    // below, compared with SELECT in ASCII upper case.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isSelect");

    QTest::newRow("plain") << "SELECT * FROM t" << true;
    QTest::newRow("lower case after blanks and breaks") << "  \r\n\t\nselect 1" << true;
    QTest::newRow("mixed case") << "SeLeCt 1" << true;
    QTest::newRow("only the six letters") << "select" << true;
    // A prefix test only: any text beginning with those six letters passes. Whether more follows
    // is for isSingleSelect to judge.
    QTest::newRow("word merely beginning with SELECT") << "SELECTED" << true;
    // Codes 1 and 0x1f are below 32, so they are trimmed like blanks.
    QTest::newRow("control characters trimmed") << QString(QChar(1)) + "\x1f" + "select 1" << true;
    // Parentheses, WITH and comments are not skipped, so each of these rows fails at its first
    // character.
    QTest::newRow("opening parenthesis") << "(SELECT 1)" << false;
    QTest::newRow("WITH clause") << "WITH a AS (SELECT 1) SELECT * FROM a" << false;
    QTest::newRow("line comment") << "-- rows\nSELECT 1" << false;
    QTest::newRow("block comment") << "/* x */ SELECT 1" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blanks only") << " \r\n " << false;
    // Five letters are too few to match all six.
    QTest::newRow("shorter than six") << "SELEC" << false;
    QTest::newRow("update") << "UPDATE t SET a = 1" << false;
    QTest::newRow("exec") << "EXEC sp_who" << false;
    // Only code 32 and below is trimmed: a no-break space is text.
    QTest::newRow("no-break space is not trimmed") << QString(QChar(0xA0)) + "SELECT 1" << false;
    // Only ASCII letters are upper-cased: a dotless i must not match "I".
    QTest::newRow("non-ASCII lookalike") << QString::fromUtf8("SEL\xC4\xB1" "ECT") << false;
}

void tst_StatementKind::select()
{
    QFETCH(QString, text);
    QFETCH(bool, isSelect);
    QCOMPARE(query::isSelectStatement(text), isSelect);
}

// The read-only rule: one SELECT and nothing after it. T-SQL needs no semicolon between
// statements, so a statement word after the first counts too, while words inside strings,
// comments, quoted names and parentheses never do.
void tst_StatementKind::singleSelect_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("single");

    // isSingleSelect needs the SELECT prefix, then accepts only continuations of that one
    // statement up to the end.
    QTest::newRow("plain") << "SELECT * FROM dbo.Members" << true;
    QTest::newRow("trailing semicolon and comment") << "SELECT 1 AS x; -- done\n  " << true;
    QTest::newRow("semicolon then DELETE") << "SELECT 1 AS x; DELETE FROM dbo.Members" << false;
    QTest::newRow("semicolon then anything") << "SELECT 1;\n1" << false;
    QTest::newRow("no semicolon: INSERT") << "SELECT 1 INSERT INTO t VALUES (1)" << false;
    QTest::newRow("no semicolon: second SELECT") << "SELECT 7 AS a\nSELECT 8 AS b" << false;
    QTest::newRow("UPDATE on the next line") << "select n from t\nupdate t set n = 5" << false;
    QTest::newRow("EXEC after a WHERE") << "SELECT 1 FROM t WHERE a = 'x' EXEC sp_who" << false;
    // A GO line between two SELECTs splits them into two statements, while a final GO leaves one.
    QTest::newRow("GO line between two") << "SELECT 1\nGO\nSELECT 2" << false;
    QTest::newRow("GO line at the end") << "SELECT 1\nGO" << true;
    // Set operators join further SELECTs into the same statement.
    QTest::newRow("UNION SELECT") << "SELECT 1 UNION SELECT 2" << true;
    QTest::newRow("UNION ALL, EXCEPT, INTERSECT")
            << "SELECT 1 UNION ALL SELECT 2 EXCEPT SELECT 3 INTERSECT SELECT 4" << true;
    QTest::newRow("subqueries") << "SELECT (SELECT 1), x FROM (SELECT 2 AS x) d WHERE EXISTS (SELECT 3)"
                                << true;
    QTest::newRow("words in strings") << "SELECT 'x; DELETE FROM t', N'INSERT' AS [a]" << true;
    QTest::newRow("words in quoted names") << "SELECT 1 AS [; DROP TABLE t], 2 AS \"update\"" << true;
    QTest::newRow("words in comments") << "SELECT 1 /* ; DELETE /* nested */ UPDATE */ -- ; DROP" << true;
    // A string runs across the line break, so the DELETE stays inside it.
    QTest::newRow("string over two lines") << "SELECT 'a\n; DELETE FROM t' AS s" << true;
    QTest::newRow("semicolon inside a string, DELETE outside")
            << "SELECT ';' AS s DELETE FROM t" << false;
    // A word after a dot or inside brackets is a name, not a statement word.
    QTest::newRow("qualified names that read like statements") << "SELECT t.[open], s.update FROM t" << true;
    // A leading @ or # makes a variable or temporary-table name.
    QTest::newRow("variables and temporary tables") << "SELECT @update = 1 FROM #delete" << true;
    // FETCH, MERGE used as a join hint, and WITH followed by a table hint are accepted as parts of
    // the SELECT.
    QTest::newRow("OFFSET FETCH") << "SELECT n FROM t ORDER BY n OFFSET 1 ROWS FETCH NEXT 2 ROWS ONLY"
                                  << true;
    QTest::newRow("MERGE join hint") << "SELECT * FROM a INNER MERGE JOIN b ON a.i = b.i" << true;
    QTest::newRow("table hint") << "SELECT * FROM a WITH (UPDLOCK)" << true;
    QTest::newRow("SELECT INTO is one statement") << "SELECT * INTO dbo.Copy FROM t" << true;
    // IF starts a second statement, so the text is not a single SELECT.
    QTest::newRow("IF after a SELECT") << "SELECT 1 IF 1 = 1 DROP TABLE t" << false;
    QTest::newRow("not a SELECT at all") << "DELETE FROM t" << false;
}

void tst_StatementKind::singleSelect()
{
    QFETCH(QString, text);
    QFETCH(bool, single);
    QCOMPARE(query::isSingleSelect(text), single);
}

void tst_StatementKind::goLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("isGo");

    // isGoLine accepts a line that is only GO, in any case, after surrounding whitespace is
    // trimmed.
    QTest::newRow("GO") << "GO" << true;
    QTest::newRow("lower case between blanks") << "   go  " << true;
    QTest::newRow("tab and CR") << "\tGo\r" << true;
    // Anything after GO, whether a count or a semicolon, rejects the line, which is why live()
    // sees "GO 5" stay inside its batch.
    QTest::newRow("with a count") << "GO 5" << false;
    QTest::newRow("with a semicolon") << "go;" << false;
    QTest::newRow("part of a statement") << "GO SELECT 1" << false;
    QTest::newRow("word beginning with GO") << "GOTO x" << false;
    QTest::newRow("commented") << "-- GO" << false;
    QTest::newRow("empty") << "" << false;
}

void tst_StatementKind::goLine()
{
    QFETCH(QString, line);
    QFETCH(bool, isGo);
    QCOMPARE(query::isGoLine(line), isGo);
}

QTEST_APPLESS_MAIN(tst_StatementKind)
#include "tst_statementkind.moc"
