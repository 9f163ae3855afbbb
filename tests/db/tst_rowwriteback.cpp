// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ScratchDatabase.h"
#include "db/CommandRunner.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/ResultSource.h"
#include "db/RowChanges.h"
#include "db/StoredRows.h"
#include "db/WriteBack.h"

#include <QtTest>

using namespace db;

// Writing pending changes back to the test server without a data set around them: what the
// server holds afterwards, the identity an insert receives, and that a refused batch leaves
// the client copy exactly as it was, so that it can be sent again. Every test runs twice: with
// a server that names the result's source columns, and with one that names none, where the
// statement names the table.
class TestRowWriteBack : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { addSourceModes(); }
    void initTestCase();
    void init();
    void changesReachTheServer();
    void refusalKeepsEverything_data();
    void refusalKeepsEverything();

private:
    // The rows of dbo.Items, read into stored rows with nothing changed yet.
    void read();
    QStringList visible() const; // "id|name" per row as the client sees them
    QStringList onServer();      // "id|name" per row, through the other connection

    ScratchDatabase m_database{QStringLiteral("DalWriteBack")};
    Connection m_connection;
    Connection m_other; // someone else
    CommandRunner m_runner;
    ResultSource m_source;
    StoredRows m_stored;
    RowChanges m_changes;
};

namespace {
const QString kSelect = QStringLiteral("SELECT id, name FROM dbo.Items ORDER BY id");
}

void TestRowWriteBack::initTestCase()
{
    m_connection.setConnectionString(m_database.connectionString());
    m_other.setConnectionString(m_database.connectionString());
}

void TestRowWriteBack::init()
{
    QFETCH_GLOBAL(bool, sourcesNamed);
    m_database.describeSources(sourcesNamed);
    m_runner.runForEffects(&m_other, QStringLiteral("IF OBJECT_ID('dbo.Items') IS NOT NULL DROP TABLE dbo.Items"));
    m_runner.runForEffects(&m_other, QStringLiteral("CREATE TABLE dbo.Items (id int IDENTITY(1,1) NOT NULL PRIMARY KEY, "
                                                    "name nvarchar(20) NOT NULL)"));
    m_runner.runForEffects(&m_other, QStringLiteral("INSERT INTO dbo.Items (name) VALUES (N'one'), (N'two'), (N'three')"));
    read();
}

void TestRowWriteBack::read()
{
    std::optional<ResultCopy> result = m_runner.readFirstResult(&m_connection, kSelect);
    QVERIFY(result);
    m_source = describeResultSource(&m_connection, kSelect, result->fields);
    QVERIFY2(m_source.editable(), qPrintable(m_source.readOnlyReason));
    m_stored = StoredRows(result->types, std::move(result->store));
    m_changes.reset(m_stored.rowCount());
}

QStringList TestRowWriteBack::visible() const
{
    QStringList out;
    for (int r = 0; r < m_changes.rowCount(); ++r)
        out << m_changes.value(m_stored, r, 0).toString() + QLatin1Char('|') + m_changes.value(m_stored, r, 1).toString();
    return out;
}

QStringList TestRowWriteBack::onServer()
{
    return queryRows(m_other, kSelect);
}

void TestRowWriteBack::changesReachTheServer()
{
    m_changes.beginEdit(0, m_stored.row(0));
    m_changes.setEditValue(1, QStringLiteral("uno"));
    m_changes.post(m_stored);
    m_changes.deleteRow(1);
    m_changes.beginInsert(2, 2);
    m_changes.setEditValue(1, QStringLiteral("new"));
    m_changes.post(m_stored);
    const int storedBefore = m_stored.rowCount();

    writeBack(&m_connection, m_source, m_changes, m_stored);

    QCOMPARE(onServer(), (QStringList{"1|uno", "3|three", "4|new"}));
    // The insert's identity came back into its row; the sent rows are the new originals.
    QCOMPARE(visible(), (QStringList{"1|uno", "3|three", "4|new"}));
    QVERIFY(!m_changes.hasPending());
    QCOMPARE(m_stored.rowCount(), storedBefore + 2);
    QCOMPARE(m_changes.value(m_stored, 2, 0).typeId(), QMetaType::Int);

    // Nothing pending: writing back again sends nothing and changes nothing.
    writeBack(&m_connection, m_source, m_changes, m_stored);
    QCOMPARE(onServer(), (QStringList{"1|uno", "3|three", "4|new"}));
}

void TestRowWriteBack::refusalKeepsEverything_data()
{
    QTest::addColumn<QString>("meanwhile"); // what someone else does before the write-back
    QTest::addColumn<QString>("undo");      // what lets the same changes through afterwards

    QTest::newRow("changed row changed meanwhile")
        << "UPDATE dbo.Items SET name = N'other' WHERE id = 1"
        << "UPDATE dbo.Items SET name = N'one' WHERE id = 1";
    QTest::newRow("deleted row gone meanwhile")
        << "DELETE FROM dbo.Items WHERE id = 3"
        << "SET IDENTITY_INSERT dbo.Items ON; INSERT INTO dbo.Items (id, name) VALUES (3, N'three'); "
           "SET IDENTITY_INSERT dbo.Items OFF";
}

void TestRowWriteBack::refusalKeepsEverything()
{
    QFETCH(QString, meanwhile);
    QFETCH(QString, undo);

    m_changes.beginEdit(0, m_stored.row(0));
    m_changes.setEditValue(1, QStringLiteral("uno"));
    m_changes.post(m_stored);
    m_changes.deleteRow(2);
    m_changes.beginInsert(2, 2);
    m_changes.setEditValue(1, QStringLiteral("new"));
    m_changes.post(m_stored);
    const QStringList client = visible();
    const size_t pending = m_changes.pending().size();
    const int storedRows = m_stored.rowCount();

    m_runner.runForEffects(&m_other, meanwhile);
    const QStringList server = onServer();
    QVERIFY_THROWS_EXCEPTION(DbError, writeBack(&m_connection, m_source, m_changes, m_stored));
    QCOMPARE(onServer(), server); // one transaction: nothing of it stays
    QCOMPARE(visible(), client);
    QCOMPARE(m_changes.pending().size(), pending);
    QCOMPARE(m_stored.rowCount(), storedRows);
    QCOMPARE(m_changes.value(m_stored, 2, 0), QVariant()); // no identity taken from the failed try

    m_runner.runForEffects(&m_other, undo);
    writeBack(&m_connection, m_source, m_changes, m_stored);
    QCOMPARE(onServer(), (QStringList{"1|uno", "2|two", "4|new"}));
    QVERIFY(!m_changes.hasPending());
}

QTEST_GUILESS_MAIN(TestRowWriteBack)
#include "tst_rowwriteback.moc"
