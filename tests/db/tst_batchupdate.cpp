// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/TestServer.h"
#include "db/Connection.h"
#include "db/DataSet.h"
#include "db/DbError.h"
#include "common/ScratchDatabase.h"

#include <QSignalSpy>
#include <QtTest>

using namespace db;

// Editing in the client copy and sending the changes with updateBatch(), checked through a
// second connection: keyed and keyless tables, refusals that keep the changes pending, results
// that cannot be edited. Every test runs twice: with a server that names the result's source
// columns, and with one that names none, where the statement names the table.
class TestBatchUpdate : public QObject
{
    Q_OBJECT
private slots:
    // Each row of addSourceModes becomes a global data row, so every test runs once per source
    // mode; init reads it as `sourcesNamed`.
    void initTestCase_data() { addSourceModes(); }
    void initTestCase();
    void init();
    void cleanupTestCase();
    void editInsertDeleteOnKeyedTable();
    void keylessTableFindsRowsByAllValues();
    void duplicateRowsRefusedAndKeptPending();
    void concurrentChangeRefused_data();
    void concurrentChangeRefused();
    void serverRefusalKeepsChangesPending();
    void identityColumnIsReadOnly();
    void cancelBatchRestores();
    void notUpdatableResults_data();
    void notUpdatableResults();
    void readOnlyLockRefusesChanges();
    void changesJoinAnOpenTransaction();

private:
    // Runs SQL on the second connection, so the DataSet under test never sees these statements on
    // its own session.
    void exec(const QString &sql);
    QStringList rows(const QString &sql); // through the second connection, "a|b" per row
    // The lock type is set before open; readOnlyLockRefusesChanges shows it cannot change
    // afterwards. The check also fails if the result opens editable but still reports a reason.
    void openEditable(DataSet &set, const QString &sql);

    // Supplies the connection string both connections use.
    ScratchDatabase m_database{QStringLiteral("DalBatch")};
    Connection m_connection;
    Connection m_other; // someone else
    // Table names, filled in by initTestCase and used with %1 in every statement.
    QString m_keyed, m_nokey, m_ident;
};

void TestBatchUpdate::exec(const QString &sql)
{
    // A failure surfaces as DbError; init relies on this to ignore a DROP of a table that does not
    // exist yet.
    DataSet q(&m_other);
    q.command().setText(sql);
    q.execute();
}

QStringList TestBatchUpdate::rows(const QString &sql)
{
    return queryRows(m_other, sql);
}

void TestBatchUpdate::openEditable(DataSet &set, const QString &sql)
{
    set.setConnection(&m_connection);
    set.command().setLockType(LockType::BatchOptimistic);
    set.command().setText(sql);
    set.open();
    QVERIFY2(set.editing().canModify(), qPrintable(set.editing().readOnlyReason()));
    QCOMPARE(set.editing().readOnlyReason(), QString());
}

void TestBatchUpdate::initTestCase()
{
    m_connection.setConnectionString(m_database.connectionString());
    m_other.setConnectionString(m_database.connectionString());
    m_keyed = QStringLiteral("Keyed");
    m_nokey = QStringLiteral("NoKey");
    m_ident = QStringLiteral("Ident");
}

void TestBatchUpdate::init()
{
    // Switches the scratch server between naming the result's source columns and naming none
    // before the tables are rebuilt.
    QFETCH_GLOBAL(bool, sourcesNamed);
    m_database.describeSources(sourcesNamed);
    // Fresh tables for every test: each starts from the same rows.
    for (const QString &t : {m_keyed, m_nokey, m_ident}) {
        // The first run finds no tables, so a failing DROP is expected and swallowed.
        try {
            exec(QStringLiteral("DROP TABLE dbo.%1").arg(t));
        } catch (const DbError &) {
        }
    }
    exec(QStringLiteral("CREATE TABLE dbo.%1 (id int NOT NULL PRIMARY KEY, name nvarchar(30) NULL, "
                        "price decimal(10,2) NULL, born date NULL)").arg(m_keyed));
    exec(QStringLiteral("INSERT INTO dbo.%1 VALUES (1, N'one', 1.50, '2001-01-01'), (2, N'two', NULL, NULL), "
                        "(3, N'three', 3.00, '2003-03-03')").arg(m_keyed));
    // NoKey has no key. Its two apple rows differ only in note, an nvarchar(max) column. One row
    // has a NULL name, and one datetime value carries .997 milliseconds.
    exec(QStringLiteral("CREATE TABLE dbo.%1 (name nvarchar(20) NULL, qty int NULL, note nvarchar(max) NULL, "
                        "seen datetime NULL)").arg(m_nokey));
    exec(QStringLiteral("INSERT INTO dbo.%1 VALUES (N'apple', 1, N'x', NULL), (N'apple', 1, N'y', NULL), "
                        "(N'pear', 2, NULL, '2024-01-02 03:04:05.997'), (NULL, 3, NULL, NULL)").arg(m_nokey));
    // The identity key is assigned by the server, so the client may not set it.
    exec(QStringLiteral("CREATE TABLE dbo.%1 (id int IDENTITY(1,1) NOT NULL PRIMARY KEY, name nvarchar(30) NOT NULL)")
             .arg(m_ident));
}

void TestBatchUpdate::cleanupTestCase()
{
    // No try here: init has just created all three tables.
    for (const QString &t : {m_keyed, m_nokey, m_ident})
        exec(QStringLiteral("DROP TABLE dbo.%1").arg(t));
}

void TestBatchUpdate::editInsertDeleteOnKeyedTable()
{
    DataSet set;
    openEditable(set, QStringLiteral("SELECT id, name, price, born FROM dbo.%1 ORDER BY id").arg(m_keyed));
    // Counts afterPost and afterDelete so the test can check that each post and delete emitted
    // once.
    QSignalSpy posted(&set, &DataSet::afterPost);
    QSignalSpy deleted(&set, &DataSet::afterDelete);

    set.cursor().first();
    set.editing().edit();
    QCOMPARE(set.editing().state(), DataSetState::Edit);
    set.editing().setValue(1, QStringLiteral("ONE; DROP TABLE x --'"));
    // Text in exponent form is accepted for the decimal column and converted, shown as 1000 with
    // four places.
    set.editing().setValue(2, QStringLiteral("1e3"));
    QCOMPARE(set.current().value(2), QVariant(QStringLiteral("1000.0000")));
    set.editing().setValue(2, QStringLiteral("9.25"));
    QCOMPARE(set.current().value(2), QVariant(QStringLiteral("9.2500"))); // a fixed-point field keeps four places
    set.editing().post();
    QCOMPARE(set.editing().state(), DataSetState::Browse);
    set.cursor().last();
    // Deleting the last row (id 3) removes it from the client copy at once; the server keeps it
    // until updateBatch.
    set.editing().deleteRecord();
    QCOMPARE(set.recordCount(), 2);
    // append enters Insert state; price is never set and stays NULL.
    set.editing().append();
    QCOMPARE(set.editing().state(), DataSetState::Insert);
    set.editing().setValue(0, 4);
    set.editing().setValue(1, QStringLiteral("four"));
    set.editing().setValue(3, QDate(2004, 4, 4));
    set.editing().post();
    QCOMPARE(posted.count(), 2);
    QCOMPARE(deleted.count(), 1);
    QVERIFY(set.editing().hasPendingChanges());
    QCOMPARE(set.recordCount(), 3);
    QCOMPARE(set.current().asString(1), QStringLiteral("four"));

    const QString check = QStringLiteral("SELECT id, name, price, born FROM dbo.%1 ORDER BY id").arg(m_keyed);
    // Read through the other session before updateBatch, the table still has its three original
    // rows.
    const QStringList before = rows(check);
    QCOMPARE(before.size(), 3); // nothing sent yet
    set.editing().updateBatch();
    QVERIFY(!set.editing().hasPendingChanges());
    // Row 1 carries both edits, row 3 is gone and row 4 has a NULL price; the injection-like text
    // is stored literally.
    QCOMPARE(rows(check), QStringList({"1|ONE; DROP TABLE x --'|9.2500|2001-01-01", "2|two|NULL|NULL",
                                       "4|four|NULL|2004-04-04"}));

    // The sent values are the new originals: a second round finds the changed row.
    set.cursor().first();
    // No edit() call here; setValue in Browse state is accepted and post sends it.
    set.editing().setValue(1, QStringLiteral("uno"));
    set.editing().post();
    set.editing().updateBatch();
    QCOMPARE(rows(QStringLiteral("SELECT name FROM dbo.%1 WHERE id = 1").arg(m_keyed)), QStringList({"uno"}));
}

void TestBatchUpdate::keylessTableFindsRowsByAllValues()
{
    DataSet set;
    openEditable(set, QStringLiteral("SELECT name, qty, note, seen FROM dbo.%1").arg(m_nokey));
    // The keyless SELECT has no ORDER BY, so the pear row and the NULL-name row are located by
    // value, not by position.
    int pear = -1, nullName = -1;
    for (int r = 0; r < set.recordCount(); ++r) {
        if (set.value(r, 0).toString() == QLatin1String("pear"))
            pear = r;
        if (set.isNull(r, 0))
            nullName = r;
    }
    QVERIFY(pear >= 0 && nullName >= 0);
    set.cursor().setRecNo(pear);
    // Each row is posted separately; both changes go out in one updateBatch.
    set.editing().setValue(1, 20);
    set.editing().post();
    set.cursor().setRecNo(nullName); // found with IS NULL
    set.editing().setValue(1, 30);
    set.editing().post();
    set.editing().updateBatch();
    QCOMPARE(rows(QStringLiteral("SELECT qty FROM dbo.%1 WHERE name = N'pear'").arg(m_nokey)), QStringList({"20"}));
    QCOMPARE(rows(QStringLiteral("SELECT qty FROM dbo.%1 WHERE name IS NULL").arg(m_nokey)), QStringList({"30"}));
}

void TestBatchUpdate::duplicateRowsRefusedAndKeptPending()
{
    // The two apple rows differ only in an nvarchar(max) column, which cannot identify a row.
    DataSet set;
    // note is selected, but as an nvarchar(max) column it is left out of the WHERE. name and qty
    // then match both apple rows, so the update would touch two.
    openEditable(set, QStringLiteral("SELECT name, qty, note FROM dbo.%1 WHERE name = N'apple'").arg(m_nokey));
    set.cursor().first();
    set.editing().setValue(1, 5);
    set.editing().post();
    try {
        set.editing().updateBatch();
        QFAIL("a change that hits two rows must be refused");
    } catch (const DbError &e) {
        QCOMPARE(e.message(), QStringLiteral("The row is not unique: 2 rows would change."));
    }
    QVERIFY(set.editing().hasPendingChanges());
    // Row 0 column 1 still holds 5 after the refusal, so the pending edit survives.
    QCOMPARE(set.value(0, 1), QVariant(5)); // nothing typed is lost
    QCOMPARE(rows(QStringLiteral("SELECT qty FROM dbo.%1 WHERE name = N'apple'").arg(m_nokey)),
             QStringList({"1", "1"})); // rolled back
}

void TestBatchUpdate::concurrentChangeRefused_data()
{
    QTest::addColumn<QString>("otherChange");
    QTest::addColumn<bool>("deleteIt");
    // otherChange is run by the other session; deleteIt makes the client delete row 2 instead of
    // editing it. The second row edits a row the other session has already deleted.
    QTest::newRow("changed meanwhile") << "UPDATE dbo.%1 SET name = N'other' WHERE id = 2" << false;
    QTest::newRow("deleted meanwhile") << "DELETE FROM dbo.%1 WHERE id = 2" << false;
    QTest::newRow("deleting a row deleted meanwhile") << "DELETE FROM dbo.%1 WHERE id = 2" << true;
}

void TestBatchUpdate::concurrentChangeRefused()
{
    QFETCH(QString, otherChange);
    QFETCH(bool, deleteIt);
    DataSet set;
    openEditable(set, QStringLiteral("SELECT id, name FROM dbo.%1 ORDER BY id").arg(m_keyed));
    set.cursor().setRecNo(0);
    // Row 0's change alone would succeed, so its absence afterwards proves the whole batch was
    // rolled back.
    set.editing().setValue(1, QStringLiteral("first")); // a change that goes through on its own
    set.editing().post();
    set.cursor().setRecNo(1);
    if (deleteIt) {
        set.editing().deleteRecord();
    } else {
        set.editing().setValue(1, QStringLiteral("mine"));
        set.editing().post();
    }
    // The data strings carry %1 for the table name.
    exec(otherChange.arg(m_keyed));
    try {
        set.editing().updateBatch();
        QFAIL("the batch must be refused");
    } catch (const DbError &e) {
        QCOMPARE(e.message(), QStringLiteral("The row was changed or deleted by someone else."));
    }
    QVERIFY(set.editing().hasPendingChanges());
    // A client-side delete stays in the copy after the refusal, so there are 2 rows instead of 3.
    QCOMPARE(set.recordCount(), deleteIt ? 2 : 3);
    QCOMPARE(set.value(0, 1).toString(), QStringLiteral("first"));
    // The whole batch was rolled back, the change that did fit included.
    QCOMPARE(rows(QStringLiteral("SELECT name FROM dbo.%1 WHERE id = 1").arg(m_keyed)), QStringList({"one"}));
}

void TestBatchUpdate::serverRefusalKeepsChangesPending()
{
    DataSet set;
    openEditable(set, QStringLiteral("SELECT id, name FROM dbo.%1 ORDER BY id").arg(m_keyed));
    set.editing().append();
    set.editing().setValue(0, 1); // the key exists
    set.editing().setValue(1, QStringLiteral("duplicate"));
    set.editing().post();
    try {
        set.editing().updateBatch();
        QFAIL("the server must refuse a duplicate key");
    } catch (const DbError &e) {
        // 2627 is SQL Server's error number for a primary key or unique constraint violation.
        QCOMPARE(e.nativeError(), 2627);
        QVERIFY2(e.message().contains(QStringLiteral("duplicate key")), qPrintable(e.message()));
    }
    QVERIFY(set.editing().hasPendingChanges());
    // The refused insert is still the fourth row, so correcting its key and sending again reuses
    // it.
    QCOMPARE(set.recordCount(), 4);
    QCOMPARE(set.value(3, 1).toString(), QStringLiteral("duplicate"));
    // Corrected, the same pending insert goes through.
    set.cursor().last();
    set.editing().setValue(0, 9);
    set.editing().post();
    set.editing().updateBatch();
    QCOMPARE(rows(QStringLiteral("SELECT name FROM dbo.%1 WHERE id = 9").arg(m_keyed)), QStringList({"duplicate"}));
}

void TestBatchUpdate::identityColumnIsReadOnly()
{
    DataSet set;
    openEditable(set, QStringLiteral("SELECT id, name FROM dbo.%1").arg(m_ident));
    // In both source modes the identity column comes back read-only and key, and the other column
    // names its base table and column.
    QVERIFY(set.field(0).readOnly);
    QVERIFY(set.field(0).isKey);
    QVERIFY(!set.field(1).readOnly);
    QCOMPARE(set.field(1).baseTable, m_ident);
    QCOMPARE(set.field(1).baseColumn, QStringLiteral("name"));
    set.editing().append();
    // Writing the read-only identity column throws even in Insert state.
    QVERIFY_THROWS_EXCEPTION(DbError, set.editing().setValue(0, 7));
    set.editing().setValue(1, QStringLiteral("auto"));
    set.editing().post();
    set.editing().append();
    set.editing().setValue(1, QStringLiteral("second"));
    set.editing().post();
    set.editing().updateBatch();
    QCOMPARE(rows(QStringLiteral("SELECT id, name FROM dbo.%1 ORDER BY id").arg(m_ident)),
             QStringList({"1|auto", "2|second"}));
    // The client copy learns the values the server chose, so the rows can be changed again.
    QCOMPARE(set.value(0, 0), QVariant(1));
    // The inserts read the new identity values back, so row keys are 1 and 2 in the client copy,
    // and the later update can find row 1 by key.
    QCOMPARE(set.value(1, 0), QVariant(2));
    set.cursor().first();
    set.editing().setValue(1, QStringLiteral("renamed"));
    set.editing().post();
    set.editing().updateBatch();
    QCOMPARE(rows(QStringLiteral("SELECT name FROM dbo.%1 WHERE id = 1").arg(m_ident)), QStringList({"renamed"}));
}

void TestBatchUpdate::cancelBatchRestores()
{
    DataSet set;
    openEditable(set, QStringLiteral("SELECT id, name FROM dbo.%1 ORDER BY id").arg(m_keyed));
    set.cursor().first();
    set.editing().setValue(1, QStringLiteral("changed"));
    set.editing().post();
    set.cursor().next();
    set.editing().deleteRecord();
    // insert followed by cancelEdit discards the unposted row. Only the posted edit and the delete
    // stay pending.
    set.editing().insert();
    set.editing().setValue(0, 10);
    set.editing().cancelEdit(); // the inserted row goes away again
    QCOMPARE(set.recordCount(), 2);
    // cancelBatch undoes the posted edit and the delete: three rows again with their original
    // names.
    set.editing().cancelBatch();
    QVERIFY(!set.editing().hasPendingChanges());
    QCOMPARE(set.recordCount(), 3);
    QCOMPARE(set.value(0, 1).toString(), QStringLiteral("one"));
    QCOMPARE(set.value(1, 1).toString(), QStringLiteral("two"));
    // Text that is not a number is refused for the integer id, while 7.0 is converted to the
    // integer 7.
    QVERIFY_THROWS_EXCEPTION(DbError, set.editing().setValue(0, QStringLiteral("not a number")));
    set.editing().setValue(0, 7.0);
    QCOMPARE(set.current().value(0), QVariant(7));
}

void TestBatchUpdate::notUpdatableResults_data()
{
    QTest::addColumn<QString>("sql");
    // A join of two tables, and a result made only of expressions: neither has a single base table
    // to write back to.
    QTest::newRow("join") << "SELECT c.Name, o.Amount FROM Shop.dbo.Customers c JOIN Shop.dbo.Orders o "
                             "ON o.CustomerID = c.CustomerID";
    QTest::newRow("expressions only") << "SELECT 1 + 1 AS two, N'x' AS x";
}

void TestBatchUpdate::notUpdatableResults()
{
    QFETCH(QString, sql);
    DataSet set(&m_connection);
    set.command().setLockType(LockType::BatchOptimistic);
    set.command().setText(sql);
    set.open();
    QVERIFY(!set.editing().canModify());
    QVERIFY(!set.editing().readOnlyReason().isEmpty());
    try {
        set.editing().edit();
        QFAIL("edit must be refused");
    } catch (const DbError &e) {
        // edit() throws with exactly the text readOnlyReason reports, and the state stays Browse.
        QCOMPARE(e.message(), set.editing().readOnlyReason());
    }
    QCOMPARE(set.editing().state(), DataSetState::Browse);
}

void TestBatchUpdate::readOnlyLockRefusesChanges()
{
    DataSet set(&m_connection);
    set.command().setText(QStringLiteral("SELECT id, name FROM dbo.%1").arg(m_keyed));
    // A new command defaults to ReadOnly, so without setLockType the set opens unmodifiable.
    QCOMPARE(set.command().lockType(), LockType::ReadOnly);
    set.open();
    QVERIFY_THROWS_EXCEPTION(DbError, set.command().setLockType(LockType::BatchOptimistic)); // only while closed
    QVERIFY(!set.editing().canModify());
    QVERIFY_THROWS_EXCEPTION(DbError, set.editing().edit());
    QVERIFY_THROWS_EXCEPTION(DbError, set.editing().deleteRecord());
    QVERIFY_THROWS_EXCEPTION(DbError, set.editing().append());
}

// A transaction the user began on the connection (a live run's BEGIN TRAN) stays theirs: sent
// changes join it instead of committing it, a refused batch takes back only its own changes,
// and the user's ROLLBACK undoes the sent ones too.
void TestBatchUpdate::changesJoinAnOpenTransaction()
{
    DataSet set;
    openEditable(set, QStringLiteral("SELECT id, name FROM dbo.%1 ORDER BY id").arg(m_keyed));
    // Both helpers use m_connection, the session the set writes through, so BEGIN TRAN and
    // @@TRANCOUNT concern the same transaction updateBatch joins.
    const auto run = [this](const QString &sql) {
        DataSet q(&m_connection);
        q.command().setText(sql);
        q.execute();
    };
    const auto transactions = [this] {
        DataSet q(&m_connection);
        q.command().setText(QStringLiteral("SELECT @@TRANCOUNT AS n"));
        q.open();
        return q.current().asInteger(0);
    };
    run(QStringLiteral("BEGIN TRAN"));
    set.cursor().first();
    set.editing().setValue(1, QStringLiteral("inside"));
    set.editing().post();
    set.editing().updateBatch();
    // A count still at 1 means updateBatch neither committed the user's transaction nor left one
    // of its own open.
    QCOMPARE(transactions(), 1);

    set.editing().append();
    set.editing().setValue(0, 2); // the key exists
    set.editing().post();
    // The duplicate key is refused, and the count stays 1: the refusal undid only the batch's own
    // work.
    QVERIFY_THROWS_EXCEPTION(DbError, set.editing().updateBatch());
    QCOMPARE(transactions(), 1);
    // Clears the refused insert so nothing stays pending.
    set.editing().cancelBatch();

    run(QStringLiteral("ROLLBACK"));
    // The user's ROLLBACK also undid the name sent earlier inside the transaction, so the other
    // session reads "one".
    QCOMPARE(rows(QStringLiteral("SELECT name FROM dbo.%1 WHERE id = 1").arg(m_keyed)), QStringList({"one"}));
}

QTEST_GUILESS_MAIN(TestBatchUpdate)
#include "tst_batchupdate.moc"
