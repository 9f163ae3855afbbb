/*
 * Table-driven checks of two text classifiers, one per pair of slots: each _data slot lists the
 * rows, and its partner fetches them and compares. isSelectStatement accepts text whose first six
 * characters, after leading characters of code 32 and below are trimmed, are SELECT in any ASCII
 * case, with no check for where the word ends. It skips no comments or parentheses, so WITH and
 * bracketed queries count as non-SELECT. isGoLine accepts only a line holding GO alone between
 * blanks. Both are plain functions, so no application object is needed.
 */
#include "query/StatementKind.h"

#include <QtTest>

class tst_StatementKind : public QObject
{
    Q_OBJECT
private slots:
    void select_data();
    void select();
    void goLine_data();
    void goLine();
};

void tst_StatementKind::select_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isSelect");

    QTest::newRow("plain") << "SELECT * FROM t" << true;
    QTest::newRow("lower case after blanks and breaks") << "  \r\n\t\nselect 1" << true;
    QTest::newRow("mixed case") << "SeLeCt 1" << true;
    QTest::newRow("only the six letters") << "select" << true;
    // Only the first six letters are compared, so SELECTED counts as a SELECT.
    QTest::newRow("word merely beginning with SELECT") << "SELECTED" << true;
    QTest::newRow("control characters trimmed") << QString(QChar(1)) + "\x1f" + "select 1" << true;
    // An opening parenthesis is not trimmed, so the text does not start with SELECT.
    QTest::newRow("opening parenthesis") << "(SELECT 1)" << false;
    QTest::newRow("WITH clause") << "WITH a AS (SELECT 1) SELECT * FROM a" << false;
    // Comments are not skipped: the first non-blank text here is --.
    QTest::newRow("line comment") << "-- rows\nSELECT 1" << false;
    QTest::newRow("block comment") << "/* x */ SELECT 1" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blanks only") << " \r\n " << false;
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

void tst_StatementKind::goLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("isGo");

    QTest::newRow("GO") << "GO" << true;
    QTest::newRow("lower case between blanks") << "   go  " << true;
    QTest::newRow("tab and CR") << "\tGo\r" << true;
    // Anything else on the line besides blanks, here a count, means the line is no separator.
    QTest::newRow("with a count") << "GO 5" << false;
    QTest::newRow("with a semicolon") << "go;" << false;
    QTest::newRow("part of a statement") << "GO SELECT 1" << false;
    // GOTO starts with GO but is longer than the bare word, so it is refused.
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

// No QApplication is created, since both functions work on strings alone.
QTEST_APPLESS_MAIN(tst_StatementKind)
#include "tst_statementkind.moc"
