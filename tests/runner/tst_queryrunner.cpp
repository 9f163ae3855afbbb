// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/TestServer.h"
#include "db/Connection.h"
#include "db/DataSet.h"
#include "db/DbError.h"
#include "runner/QueryRunner.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using query::Indicator;
using query::QueryRunner;

// What the main window would show after a run.
class RecordingReporter : public query::RunReporter
{
public:
    // Each field starts at a sentinel value, so a test can tell a call that never happened from
    // one that set an empty value. For example, refused() expects records to become QString(),
    // which proves setRecordsText was called with nothing.
    QString records = QStringLiteral("<untouched>");
    QString indicator = QStringLiteral("untouched");
    int beeps = 0;
    QStringList refusals;
    int clears = 0;
    // Starts with one line, so a run that never calls clearErrors leaves "<old text>" in place;
    // refused() checks exactly that to show the error window kept its text.
    QStringList errorLines = {QStringLiteral("<old text>")};
    // Both addErrorBlock and addNote set this, so it means the error window received content of
    // any kind, not only a batch's error block.
    bool errorsShown = false;
    QString notice = QStringLiteral("<old notice>");
    QStringList messages;

    void setRecordsText(const QString &text) override { records = text; }
    // Alarm and Fine get their own strings and every other value becomes "none". The starting
    // "untouched" therefore separates "never called" from "indicators hidden".
    void setIndicator(Indicator i) override
    {
        indicator = i == Indicator::Alarm ? "alarm" : i == Indicator::Fine ? "fine" : "none";
    }
    void beep() override { ++beeps; }
    void refuse(const QString &message) override { refusals << message; }
    // Counts calls as well as emptying the lines: every accepted run must clear exactly once, and
    // a refused run never clears.
    void clearErrors() override
    {
        ++clears;
        errorLines.clear();
    }
    // Appends rather than replaces, so blocks from several failed batches build up in order, and a
    // note added after a block follows it.
    void addErrorBlock(const QStringList &lines) override
    {
        errorsShown = true;
        errorLines += lines;
    }
    void setNotice(const QString &text) override { notice = text; }
    // A note is followed by an empty line, the same blank separator that closes a batch block;
    // this is why the expected lines for an open transaction are {OpenTransactionText, ""}.
    void addNote(const QString &text) override
    {
        errorsShown = true;
        errorLines << text << QString();
    }
    // Keeps only the text of non-error messages. Errors reach the error window through
    // addErrorBlock, so PRINT output and errors can be compared separately.
    void addOutput(const db::BatchItem &item) override
    {
        if (item.kind == db::BatchItem::Kind::Message && !item.message.isError())
            messages += item.message.text;
    }
};

// All tests share conn and the result set query. A runner built in one test therefore finds query
// in whatever state the previous test left it; init() resets only the table's row.
class tst_QueryRunner : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void refused_data();
    void refused();
    void readOnly_data();
    void readOnly();
    void readOnlyOpenFailureIsThrown();
    void readOnlyRunLeavesNothingBehind();
    void live_data();
    void live();
    void liveSingleCommandFailureIsThrown_data();
    void liveSingleCommandFailureIsThrown();
    void batchesAfterFailureStillRun();
    void linesAfterLastGoAreNotRun_data();
    void linesAfterLastGoAreNotRun();
    void transactionLeftOpenIsReported_data();
    void transactionLeftOpenIsReported();
    void messagesAndEveryErrorAreKept_data();
    void messagesAndEveryErrorAreKept();
    void keptSessionLostIsTold();

private:
    int counter();
    void exec(const QString &sql);

    // The runner's query and the helper data sets in exec and counter all use this connection, so
    // counter() reads back what a run changed.
    db::Connection conn;
    db::DataSet query{&conn};
    QString table; // a table of this run: one row, n = 1
};

void tst_QueryRunner::initTestCase()
{
    conn.setConnectionString(testserver::connectionString("Shop"));
    // The process id in the name keeps concurrent test processes on the same database from sharing
    // a table; cleanupTestCase drops it again.
    table = QStringLiteral("dbo.runner_%1").arg(QCoreApplication::applicationPid());
    exec(QStringLiteral("CREATE TABLE %1 (n int NOT NULL)").arg(table));
}

void tst_QueryRunner::cleanupTestCase()
{
    exec(QStringLiteral("DROP TABLE %1").arg(table));
}

void tst_QueryRunner::init()
{
    // Deleting, then inserting, restores exactly one row with n = 1, the starting value every test
    // assumes; for example, "n = n + 1" is expected to give 2.
    exec(QStringLiteral("DELETE FROM %1").arg(table));
    exec(QStringLiteral("INSERT INTO %1 (n) VALUES (1)").arg(table));
}

void tst_QueryRunner::exec(const QString &sql)
{
    // A separate data set per statement leaves the shared query, and any result the runner opened
    // in it, untouched.
    db::DataSet ds(&conn);
    ds.command().setText(sql);
    try {
        ds.execute();
    } catch (const db::DbError &e) {
        // QFAIL returns from exec only: the test is marked failed, but the calling slot keeps
        // going.
        QFAIL(qPrintable(sql + ": " + e.message()));
    }
}

int tst_QueryRunner::counter()
{
    db::DataSet ds(&conn);
    ds.command().setText(QStringLiteral("SELECT n FROM %1").arg(table));
    ds.open();
    // Reads column 0 of the current row. This relies on the table still holding the single row
    // that init() inserted.
    return ds.current().asInteger(0);
}

// Read-only mode refuses anything that does not begin with SELECT and runs nothing.
void tst_QueryRunner::refused_data()
{
    QTest::addColumn<QString>("text");
    // Turns on FResult for the row, to show that it alone does not lift the read-only refusal.
    QTest::addColumn<bool>("results");
    QTest::newRow("parenthesis") << "(SELECT 1)" << false;
    QTest::newRow("WITH") << "WITH a AS (SELECT 1 AS x) SELECT x FROM a" << false;
    QTest::newRow("comment") << "-- list\nSELECT 1" << false;
    QTest::newRow("empty") << "" << false;
    // %T stands for the table name, which is only known at run time; refused() substitutes it
    // before running.
    QTest::newRow("update") << "UPDATE %T SET n = 5" << false;
    // A SELECT followed by a statement that changes data is no SELECT query.
    QTest::newRow("SELECT; DELETE") << "SELECT 1 AS x; DELETE FROM %T" << false;
    QTest::newRow("SELECT then UPDATE without a semicolon")
            << "SELECT n FROM %T\nUPDATE %T SET n = 5" << false;
    // Two SELECTs are refused because read-only mode accepts exactly one statement;
    // tst_StatementKind::singleSelect expects the same.
    QTest::newRow("two SELECTs") << "SELECT 7 AS a\nSELECT 8 AS b, 9 AS c" << false;
    // "Command has Result" without "Request Live" changes nothing.
    QTest::newRow("procedure with Command has Result") << "EXEC sp_helpuser" << true;
}

void tst_QueryRunner::refused()
{
    QFETCH(QString, text);
    QFETCH(bool, results);
    RecordingReporter rep;
    QueryRunner runner(&query, &rep);
    RunSettings settings;
    settings.FResult = results;
    // QString::replace changes the fetched copy in place and returns it, so the substituted text
    // is what is run.
    runner.run(text.replace("%T", table), settings);
    // The refusal path as a whole: one fixed message and one beep, no clear, indicator never set,
    // records text emptied, query left closed, and n still 1, so not even part of the text ran.
    QCOMPARE(rep.refusals, QStringList{"You may only produce a SELECT Query"});
    QCOMPARE(rep.beeps, 1);
    QCOMPARE(rep.clears, 0); // the error window keeps its text
    QCOMPARE(rep.errorLines, QStringList{"<old text>"});
    QCOMPARE(rep.indicator, QString("untouched"));
    QCOMPARE(rep.records, QString());
    QVERIFY(!query.isActive());
    QCOMPARE(counter(), 1);
}

void tst_QueryRunner::readOnly_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("firstField");
    QTest::addColumn<QVariant>("firstValue");

    // Leading blanks, tabs and line breaks, and lower case, still count as a SELECT.
    QTest::newRow("lower case after blanks and breaks")
            << " \r\n\t select n from %T" << 1 << "n" << QVariant(1);
    // A semicolon followed only by a comment does not make a second statement, even though the
    // comment holds a DELETE.
    QTest::newRow("ended by a semicolon and a comment")
            << "SELECT 7 AS a; -- DELETE FROM %T" << 1 << "a" << QVariant(7);
    // With zero rows the records text reads 0. The field name is still checked because the result
    // has columns, while firstValue is read only when rows > 0.
    QTest::newRow("result query reads no rows") << "SELECT n FROM %T WHERE n = 0" << 0 << "n"
                                                << QVariant();
}

void tst_QueryRunner::readOnly()
{
    QFETCH(QString, text);
    QFETCH(int, rows);
    QFETCH(QString, firstField);
    QFETCH(QVariant, firstValue);

    RecordingReporter rep;
    QueryRunner runner(&query, &rep);
    // Default RunSettings leaves FAlive off, which selects read-only mode.
    runner.run(text.replace("%T", table), RunSettings{});
    QVERIFY(rep.refusals.isEmpty());
    QCOMPARE(rep.clears, 1);
    QVERIFY(!rep.errorsShown);
    QCOMPARE(rep.indicator, QString("none")); // an earlier run's alarm is gone
    // For example, rows = 1 gives "  ( 1 Records )  "; keptSessionLostIsTold compares against
    // QueryRunner::recordsText(0) instead.
    QCOMPARE(rep.records, QStringLiteral("  ( %1 Records )  ").arg(rows));
    QVERIFY(query.isActive());
    // Read-only runs open with a ReadOnly lock; live() expects BatchOptimistic for live runs.
    QCOMPARE(query.command().lockType(), db::LockType::ReadOnly);
    QCOMPARE(query.recordCount(), rows);
    QCOMPARE(query.field(0).name, firstField);
    if (rows > 0)
        QCOMPARE(query.value(0, 0).toInt(), firstValue.toInt());
}

void tst_QueryRunner::readOnlyOpenFailureIsThrown()
{
    RecordingReporter rep;
    QueryRunner runner(&query, &rep);
    QString message;
    try {
        // In read-only mode a failed open leaves run as a DbError rather than being written to the
        // error window.
        runner.run("SELECT * FROM dbo.NoSuchTable", RunSettings{});
    } catch (const db::DbError &e) {
        message = e.message();
    }
    QCOMPARE(message, QString("Invalid object name 'dbo.NoSuchTable'."));
    QCOMPARE(rep.clears, 1); // cleared, but not shown
    QVERIFY(!rep.errorsShown);
    QCOMPARE(rep.records, QString());
    // No beep: in these tests beeps go with refusals and batch error blocks only.
    QCOMPARE(rep.beeps, 0);
    // The alarm is set even though run throws, so the indicator is updated before the exception
    // leaves.
    QCOMPARE(rep.indicator, QString("alarm"));
}

// Whatever a read-only statement does besides reading is rolled back: a SELECT ... INTO leaves no
// table, and the connection is back in autocommit, so later changes stay.
void tst_QueryRunner::readOnlyRunLeavesNothingBehind()
{
    RecordingReporter rep;
    QueryRunner runner(&query, &rep);
    const QString copy = table + QStringLiteral("_copy");
    // SELECT ... INTO passes the single-SELECT rule and is not refused, yet the run throws. The
    // probe that follows shows the table it would have made does not exist.
    QVERIFY_THROWS_EXCEPTION(db::DbError,
                             runner.run(QStringLiteral("SELECT n INTO %1 FROM %2").arg(copy, table), RunSettings{}));
    QVERIFY(rep.refusals.isEmpty());
    db::DataSet probe(&conn);
    probe.command().setText(QStringLiteral("SELECT OBJECT_ID('%1') AS id, @@TRANCOUNT AS tc").arg(copy));
    probe.open();
    // Column 0 of the probe is OBJECT_ID of the copy; null means the table is not there.
    QVERIFY2(probe.isNull(0, 0), "the table made by SELECT ... INTO stayed");

    // The result query's own connection after a successful read-only run: no transaction open,
    // and a live change afterwards is kept.
    runner.run(QStringLiteral("SELECT n FROM %1").arg(table), RunSettings{});
    QCOMPARE(query.recordCount(), 1);
    // A second data set on the connection the runner's query uses shows @@TRANCOUNT as 0, meaning
    // no transaction is left open after a successful read-only run.
    db::DataSet sameConnection(query.connection());
    sameConnection.command().setText(QStringLiteral("SELECT @@TRANCOUNT AS tc"));
    sameConnection.open();
    QCOMPARE(sameConnection.current().asInteger(0), 0);
    RunSettings live;
    live.FAlive = true;
    // Reading 42 through conn after this live UPDATE shows the change was committed, not held in a
    // transaction.
    runner.run(QStringLiteral("UPDATE %1 SET n = 42").arg(table), live);
    QCOMPARE(counter(), 42);
}

void tst_QueryRunner::live_data()
{
    QTest::addColumn<bool>("results");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("indicator");
    QTest::addColumn<int>("rows");          // -1: no rows open
    QTest::addColumn<QString>("firstField");
    QTest::addColumn<int>("counterAfter");
    QTest::addColumn<QStringList>("errors"); // the error window's lines; the message as "*"

    // rows -1 means the UPDATE opened nothing. The indicator is "fine" because an executed command
    // shows it, whereas an opened SELECT hides it.
    QTest::newRow("single UPDATE is executed")
            << false << "UPDATE %T SET n = n + 1" << "fine" << -1 << "" << 2 << QStringList();
    QTest::newRow("single SELECT is opened, indicators stay hidden")
            << false << "select n from %T" << "none" << 1 << "n" << 1 << QStringList();
    // rows -2 means a result is open but only a count above zero is checked, because the rows
    // sp_helpuser returns depend on the server.
    QTest::newRow("Command has Result: procedure rows are opened")
            << true << "EXEC sp_helpuser" << "none" << -2 << "UserName" << 1 << QStringList();
    // Separate batches use the batch path, which shows "fine", and the grid keeps the last opened
    // result.
    QTest::newRow("two SELECT batches: the grid shows the second")
            << false << "SELECT 1 AS first\nGO\nSELECT n AS second FROM %T\nGO\n" << "fine" << 1
            << "second" << 1 << QStringList();
    // Both go lines separate batches despite blanks, tabs and CR, so n becomes (1 + 1) * 10 = 20.
    QTest::newRow("lower-case go between blanks separates")
            << false << "UPDATE %T SET n = n + 1\n   go  \nUPDATE %T SET n = n * 10\n\tGo\r\n"
            << "fine" << -1 << "" << 20 << QStringList();
    // "go;" and "GO 5" are not GO lines, so they stay in the first batch and make it fail. The
    // block is: header, the batch's three text lines, a blank, the message, and a blank.
    QTest::newRow("GO with a count or a semicolon stays in the batch")
            << false << "SELECT * FROM dbo.NoSuchTable\ngo;\nGO 5\nGO\n" << "alarm" << -1 << ""
            << 1
            << QStringList{"SQL EXECUTE ERROR", "SELECT * FROM dbo.NoSuchTable", "go;", "GO 5", "",
                           "*", ""};
    // Because the script begins with SELECT, every batch is opened, the UPDATE batch included. It
    // reports an error, yet n is 5, so the change was made before the error.
    QTest::newRow("script beginning with SELECT opens every batch")
            << false << "SELECT n FROM %T\nGO\nUPDATE %T SET n = 5\nGO\n" << "alarm" << -1 << ""
            << 5 << QStringList{"SQL EXECUTE ERROR", "UPDATE %T SET n = 5", "", "*", ""};
    // The leading GO gives an empty first batch. Its block has no text lines, only the header,
    // blank, message and blank, and the next batch still sets n = 3.
    QTest::newRow("empty batch lands in the error window")
            << false << "GO\nUPDATE %T SET n = 3\nGO\n" << "alarm" << -1 << "" << 3
            << QStringList{"SQL EXECUTE ERROR", "", "*", ""};
    // The second GO closes an empty batch, which fails the same way, after n = 4 was already set.
    QTest::newRow("two GO lines in a row")
            << false << "UPDATE %T SET n = 4\nGO\nGO\n" << "alarm" << -1 << "" << 4
            << QStringList{"SQL EXECUTE ERROR", "", "*", ""};
}

void tst_QueryRunner::live()
{
    QFETCH(bool, results);
    QFETCH(QString, text);
    QFETCH(QString, indicator);
    QFETCH(int, rows);
    QFETCH(QString, firstField);
    QFETCH(int, counterAfter);
    QFETCH(QStringList, errors);

    RecordingReporter rep;
    QueryRunner runner(&query, &rep);
    RunSettings settings;
    settings.FAlive = true;
    settings.FResult = results;
    runner.run(text.replace("%T", table), settings);

    QCOMPARE(rep.indicator, indicator);
    QCOMPARE(rep.records, QString()); // only read-only runs count
    QCOMPARE(rep.clears, 1);
    // Live runs use the BatchOptimistic lock even when nothing is opened.
    QCOMPARE(query.command().lockType(), db::LockType::BatchOptimistic);
    if (rows == -1) {
        QVERIFY(!query.isActive());
    } else {
        QVERIFY(query.isActive());
        // rows -2 falls into the else branch and is checked only for a positive count.
        if (rows >= 0)
            QCOMPARE(query.recordCount(), rows);
        else
            QVERIFY(query.recordCount() > 0);
        QCOMPARE(query.field(0).name, firstField);
    }
    QCOMPARE(counter(), counterAfter);

    QCOMPARE(rep.errorsShown, !errors.isEmpty());
    // Each error block begins with exactly one "SQL EXECUTE ERROR" header, and each block comes
    // with one beep.
    QCOMPARE(rep.beeps, errors.count("SQL EXECUTE ERROR"));
    QCOMPARE(rep.errorLines.size(), errors.size());
    for (int i = 0; i < errors.size(); ++i) {
        const QString expected = errors.at(i);
        // "*" stands for the server's message, whose wording is not pinned down; only that it is
        // non-empty is checked.
        if (expected == "*")
            QVERIFY2(!rep.errorLines.at(i).isEmpty(), "the layer's message");
        else
            QCOMPARE(rep.errorLines.at(i), QString(expected).replace("%T", table));
    }
}

void tst_QueryRunner::liveSingleCommandFailureIsThrown_data()
{
    QTest::addColumn<QString>("text");
    // Without a GO the text is one command. Its failure, whether on execute or open, leaves run as
    // an exception with the alarm set and nothing in the error window.
    QTest::newRow("execute") << "UPDATE dbo.NoSuchTable SET n = 1";
    QTest::newRow("open") << "SELECT * FROM dbo.NoSuchTable";
}

void tst_QueryRunner::liveSingleCommandFailureIsThrown()
{
    QFETCH(QString, text);
    RecordingReporter rep;
    QueryRunner runner(&query, &rep);
    RunSettings live;
    live.FAlive = true;
    QVERIFY_THROWS_EXCEPTION(db::DbError, runner.run(text, live));
    QCOMPARE(rep.indicator, QString("alarm"));
    QVERIFY(!rep.errorsShown);
    QCOMPARE(rep.beeps, 0);
}

void tst_QueryRunner::batchesAfterFailureStillRun()
{
    RecordingReporter rep;
    QueryRunner runner(&query, &rep);
    RunSettings live;
    live.FAlive = true;
    // The second batch is a syntax error. The first and third still run, so n = 1 + 1 + 10 = 12.
    const QString script = QStringLiteral("UPDATE %1 SET n = n + 1\nGO\n"
                                          "UPDATE %1 SET n =\n  WHERE\nGO\n"
                                          "UPDATE %1 SET n = n + 10\nGO\n")
                                   .arg(table);
    runner.run(script, live);
    QCOMPARE(counter(), 12);
    QCOMPARE(rep.indicator, QString("alarm")); // the third batch went well, the script did not
    QCOMPARE(rep.beeps, 1);
    // Six lines: header, the failed batch's two text lines, a blank, the server message, and a
    // blank.
    QCOMPARE(rep.errorLines.size(), 6);
    QCOMPARE(rep.errorLines.mid(0, 4),
             (QStringList{"SQL EXECUTE ERROR", "UPDATE " + table + " SET n =", "  WHERE", ""}));
    // The server message is matched only on the word "syntax", ignoring case, since its exact
    // wording comes from the server.
    QVERIFY(rep.errorLines.at(4).contains("syntax", Qt::CaseInsensitive));
    QCOMPARE(rep.errorLines.at(5), QString());

    // The next run starts with an empty error window.
    runner.run(QStringLiteral("UPDATE %1 SET n = 0\nGO\n").arg(table), live);
    QVERIFY(rep.errorLines.isEmpty());
}

// Lines after the last GO are not run, and the run says so unless they are blank; that notice is
// no batch error, so the error window stays closed.
void tst_QueryRunner::linesAfterLastGoAreNotRun_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("counterAfter");
    QTest::addColumn<QString>("notice");
    // The runner's own constant is used, so the expected notice follows its wording.
    const QString told = QueryRunner::TailNotRunText;
    QTest::newRow("statement after the last GO")
            << "UPDATE %T SET n = 2\nGO\nUPDATE %T SET n = 99" << 2 << told;
    // The tail is never sent, so the failing UPDATE in it raises nothing and n stays 2.
    QTest::newRow("failing statement after the last GO is not run either")
            << "UPDATE %T SET n = 2\nGO\nUPDATE dbo.NoSuchTable SET n = 1\n\n" << 2 << told;
    // Whitespace-only lines after the last GO produce no notice.
    QTest::newRow("only blank lines after the last GO")
            << "UPDATE %T SET n = 3\nGO\n  \r\n\t\n" << 3 << "";
    // With no GO at all there is no tail; the whole text runs as one command.
    QTest::newRow("no GO: the whole text is one command") << "UPDATE %T SET n = 4" << 4 << "";
}

void tst_QueryRunner::linesAfterLastGoAreNotRun()
{
    QFETCH(QString, text);
    QFETCH(int, counterAfter);
    QFETCH(QString, notice);
    RecordingReporter rep;
    QueryRunner runner(&query, &rep);
    RunSettings live;
    live.FAlive = true;
    runner.run(text.replace("%T", table), live);
    QCOMPARE(counter(), counterAfter);
    // "fine" despite the notice, because an unrun tail is not an error.
    QCOMPARE(rep.indicator, QString("fine"));
    QCOMPARE(rep.notice, notice);
    QVERIFY(!rep.errorsShown);
    QCOMPARE(rep.beeps, 0);

    // The next run, even a refused one, starts without the notice.
    runner.run(QStringLiteral("UPDATE %1 SET n = 1").arg(table), RunSettings{});
    QCOMPARE(rep.notice, QString());
}

// A live run that ends inside a transaction says so in the error window and the status line, since
// the next run's reconnect rolls it back; a run that ends it, or opens none, says nothing.
void tst_QueryRunner::transactionLeftOpenIsReported_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("thrown");
    QTest::addColumn<QStringList>("errors"); // "*" for the server's message
    QTest::addColumn<QString>("notice");
    QTest::addColumn<int>("counterAfter"); // after the next run: only a committed change stays
    const QString open = QueryRunner::OpenTransactionText;
    const QString tail = QueryRunner::TailNotRunText;
    // The UPDATE to 7 sits in a transaction that is never ended, so counterAfter is 1: the change
    // does not survive the next run.
    QTest::newRow("BEGIN TRAN without an end")
            << "BEGIN TRAN\nUPDATE %T SET n = 7" << false << QStringList{open, ""} << open << 1;
    QTest::newRow("committed") << "BEGIN TRAN\nUPDATE %T SET n = 7\nCOMMIT" << false << QStringList() << "" << 7;
    QTest::newRow("no transaction") << "UPDATE %T SET n = 7" << false << QStringList() << "" << 7;
    // The COMMIT follows the last GO, so it is not run. The notice then joins both texts, the tail
    // text first, with a space between.
    QTest::newRow("batches, then a tail that is not run")
            << "BEGIN TRAN\nGO\nUPDATE %T SET n = 7\nGO\nCOMMIT" << false << QStringList{open, ""}
            << tail + " " + open << 1;
    // The open-transaction note follows the failed batch's block in the same window.
    QTest::newRow("failed batch inside the transaction")
            << "BEGIN TRAN\nGO\nUPDATE dbo.NoSuchTable SET n = 1\nGO\n" << false
            << QStringList{"SQL EXECUTE ERROR", "UPDATE dbo.NoSuchTable SET n = 1", "", "*", "", open, ""} << open << 1;
    // The single command throws, yet the note is already in the error window, so it is added
    // before the exception leaves run.
    QTest::newRow("failed single command after BEGIN TRAN")
            << "BEGIN TRAN\nUPDATE dbo.NoSuchTable SET n = 1" << true << QStringList{open, ""} << open << 1;
}

void tst_QueryRunner::transactionLeftOpenIsReported()
{
    QFETCH(QString, text);
    QFETCH(bool, thrown);
    QFETCH(QStringList, errors);
    QFETCH(QString, notice);
    QFETCH(int, counterAfter);
    RecordingReporter rep;
    QueryRunner runner(&query, &rep);
    RunSettings live;
    live.FAlive = true;
    bool threw = false;
    try {
        runner.run(text.replace("%T", table), live);
    } catch (const db::DbError &) {
        threw = true;
    }
    QCOMPARE(threw, thrown);
    QCOMPARE(rep.errorLines.size(), errors.size());
    for (int i = 0; i < errors.size(); ++i) {
        if (errors.at(i) != "*")
            QCOMPARE(rep.errorLines.at(i), errors.at(i));
    }
    QCOMPARE(rep.notice, notice.isEmpty() ? QString() : notice);

    // What the message promises: the next run starts afresh and the open change is gone.
    runner.run(QStringLiteral("SELECT n FROM %1").arg(table), RunSettings{});
    QCOMPARE(rep.notice, QString());
    QCOMPARE(counter(), counterAfter);
}

// What the server says besides errors (PRINT, RAISERROR below severity 11) stays with the run,
// batch by batch and also from a failed batch or command; a batch's block holds every error of
// the batch, not only the first.
void tst_QueryRunner::messagesAndEveryErrorAreKept_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("errors"); // the error window's lines; "thrown: " for the error box
    QTest::newRow("PRINT before a command") << "PRINT 'hello'\nUPDATE %T SET n = 2" << QStringList{"hello"}
                                            << "";
    // The server fills in %d from the argument, giving "note 5".
    QTest::newRow("RAISERROR below severity 11 is a message")
        << "RAISERROR('note %d', 10, 1, 5)" << QStringList{"note 5"} << "";
    QTest::newRow("severity 0 too") << "RAISERROR('quiet', 0, 1)" << QStringList{"quiet"} << "";
    QTest::newRow("in order, across batches")
        << "PRINT 'one'\nGO\nPRINT 'two'\nRAISERROR('three', 0, 1)\nGO\n" << QStringList{"one", "two", "three"}
        << "";
    // In the expected string each "\n" ends a line, so the trailing "\n" after "bad" stands for
    // the block's final blank line.
    QTest::newRow("severity 16 is an error, messages of the other batches stay")
        << "RAISERROR('bad', 16, 1)\nGO\nPRINT 'after'\nGO\n" << QStringList{"after"}
        << "SQL EXECUTE ERROR\nRAISERROR('bad', 16, 1)\n\nbad\n";
    // The PRINT output before the failing statement still arrives as a message, and the block
    // lists both lines of the batch.
    QTest::newRow("messages of a failed batch")
        << "PRINT 'first'\nSELECT 1/0 AS x\nGO\n" << QStringList{"first"}
        << "SQL EXECUTE ERROR\nPRINT 'first'\nSELECT 1/0 AS x\n\nDivide by zero error encountered.\n";
    // (When the first statement of a batch fails, the driver manager reports nothing after it.)
    QTest::newRow("every error of a batch")
        << "UPDATE %T SET n = 2\nUPDATE %T SET n = 1/0\nRAISERROR('second', 16, 1)\nPRINT 'third'\nGO\n"
        << QStringList{"third"}
        << "SQL EXECUTE ERROR\nUPDATE %T SET n = 2\nUPDATE %T SET n = 1/0\nRAISERROR('second', 16, 1)\n"
           "PRINT 'third'\n\nDivide by zero error encountered.\nsecond\n";
    // The PRINT output is still passed to addOutput although the single command then throws.
    QTest::newRow("messages of a failed single command")
        << "PRINT 'before'\nSELECT * FROM dbo.NoSuchTable" << QStringList{"before"}
        << "thrown: Invalid object name 'dbo.NoSuchTable'.";
}

void tst_QueryRunner::messagesAndEveryErrorAreKept()
{
    QFETCH(QString, script);
    QFETCH(QString, errors);
    RecordingReporter rep;
    QueryRunner runner(&query, &rep);
    RunSettings live;
    live.FAlive = true;
    QString outcome;
    try {
        runner.run(QString(script).replace("%T", table), live);
        // Joining with newlines lets a whole block be compared as one string; blank lines show up
        // as consecutive newlines.
        outcome = rep.errorLines.join(QLatin1Char('\n'));
    } catch (const db::DbError &e) {
        outcome = "thrown: " + e.message();
    }
    // replace changes the fetched copy of errors, so %T is filled in on both sides of the
    // comparison.
    QCOMPARE(outcome, errors.replace("%T", table));
    // QTEST compares against the "messages" column directly, without a QFETCH.
    QTEST(rep.messages, "messages");
}

// A kept session that died between runs (here its server stopped) is told as the next run
// starts; one the user ended (another database, say) is not.
void tst_QueryRunner::keptSessionLostIsTold()
{
    RunSettings live;
    live.FAlive = true;
    {
        RecordingReporter rep;
        QueryRunner runner(&query, &rep);
        // The kept session outlives a run, and end() finishes it on purpose; closing conn as well
        // must still produce no lost-session notice.
        runner.session().setKept(true);
        runner.run(QStringLiteral("CREATE TABLE #k (a int)"), live);
        runner.session().end();
        conn.close();
        runner.run(QStringLiteral("SELECT 1 AS a"), live);
        QCOMPARE(rep.notice, QString());
    }

    QTemporaryDir dir;
    // The script starts a separate server and writes its port and password as files into the
    // temporary directory, where runFile reads them.
    const QString script = qEnvironmentVariable("TARNWELL_SOURCE_DIR") + QStringLiteral("/scripts/testserver.sh");
    QCOMPARE(QProcess::execute(script, {QStringLiteral("start"), dir.path()}), 0);
    const auto runFile = [&](const char *name) {
        QFile f(dir.filePath(QLatin1String(name)));
        // An unreadable file gives an empty string, and the resulting connection string will fail
        // to connect.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
    };
    // A connection of its own to the separate server, so stopping that server leaves conn and the
    // other tests alone.
    db::Connection own;
    own.setConnectionString(QStringLiteral("Data Source=127.0.0.1,%1;User ID=sa;PASSWORD=%2;Initial Catalog=Shop;")
                                .arg(runFile("port"), runFile("password")));
    db::DataSet ownQuery(&own);
    RecordingReporter rep;
    QueryRunner runner(&ownQuery, &rep);
    runner.session().setKept(true);
    runner.run(QStringLiteral("CREATE TABLE #k (a int)"), live);
    // #k exists only in the session that made it, so this read-only run finding it with 0 records
    // shows the kept session carried over.
    runner.run(QStringLiteral("SELECT a FROM #k"), RunSettings{});
    QCOMPARE(rep.notice, QString());
    QCOMPARE(rep.records, QueryRunner::recordsText(0));

    QProcess::execute(script, {QStringLiteral("stop"), dir.path()});
    // Waits before the next run so the stop has time to take effect.
    QTest::qWait(300);
    // The new session cannot be had either, with the server gone: the run fails, but says why
    // its temp tables would be gone.
    QVERIFY_THROWS_EXCEPTION(db::DbError, runner.run(QStringLiteral("SELECT a FROM #k"), live));
    // The lost-session notice is set although the run throws, so the notice comes before the
    // reconnect attempt fails.
    QCOMPARE(rep.notice, query::RunSession::LostText);
    QCOMPARE(rep.indicator, QString("alarm"));
}

QTEST_GUILESS_MAIN(tst_QueryRunner)
#include "tst_queryrunner.moc"
