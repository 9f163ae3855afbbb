// SPDX-License-Identifier: GPL-3.0-or-later
// Where a result's rows come from when the server does not say: for a plain SELECT of one table
// the statement and the catalog give exactly what the server's own description gives (table,
// source columns, key, identity, the columns that cannot change); for anything else the result
// stays read-only and the note names the real reason.
#include "common/ScratchDatabase.h"
#include "db/CommandRunner.h"
#include "db/Connection.h"
#include "db/ResultSource.h"

#include <QtTest>

using namespace db;

// Each row of statementAgreesWithTheServer is described twice, first with the server's own
// description of the sources and then without it, and the two texts must match character for
// character; readOnlyReasons uses only the second path.
class tst_ResultSource : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void statementAgreesWithTheServer_data();
    void statementAgreesWithTheServer();
    void readOnlyReasons_data();
    void readOnlyReasons();

private:
    // What editing takes from the source, as one text to compare.
    QString describe(const QString &sql);

    ScratchDatabase m_database{QStringLiteral("DalSource")};
    Connection m_connection;
    CommandRunner m_runner;
};

void tst_ResultSource::initTestCase()
{
    m_connection.setConnectionString(m_database.connectionString());
    // The tables cover an identity with a rowversion, a two-column key with a bracketed name
    // holding a space, a table with no key at all, and a view over Items.
    for (const char *sql : {
             "CREATE TABLE dbo.Items (id int IDENTITY(1,1) NOT NULL PRIMARY KEY, name nvarchar(20) NOT NULL, "
             "qty int NULL, rv rowversion)",
             "INSERT INTO dbo.Items (name, qty) VALUES (N'one', 1)",
             "CREATE TABLE dbo.Pairs (a int NOT NULL, b int NOT NULL, [the note] nvarchar(10) NULL, "
             "PRIMARY KEY (a, b))",
             "CREATE TABLE dbo.Loose (x int NULL, y nvarchar(5) NULL)",
             "CREATE VIEW dbo.ItemsView AS SELECT id, name FROM dbo.Items"})
        m_runner.runForEffects(&m_connection, QString::fromLatin1(sql));
}

void tst_ResultSource::init()
{
    // Runs before every data row, so each row starts with the server describing the sources; the
    // test functions turn it off partway through, and this turns it back on.
    m_database.describeSources(true);
}

QString tst_ResultSource::describe(const QString &sql)
{
    // A statement with no result set still yields a fixed text, so the comparisons stay well
    // defined.
    std::optional<ResultCopy> result = m_runner.readFirstResult(&m_connection, sql);
    if (!result)
        return QStringLiteral("no result");
    const ResultSource source = describeResultSource(&m_connection, sql, result->fields);
    QStringList fields;
    // For example, a key column id of dbo.Items gives "id=dbo.Items.id key", with " read-only"
    // appended when it cannot change.
    for (const Field &f : source.fields)
        fields << QStringLiteral("%1=%2.%3.%4%5%6")
                      .arg(f.name, f.baseSchema, f.baseTable, f.baseColumn,
                           f.isKey ? QStringLiteral(" key") : QString(),
                           f.readOnly ? QStringLiteral(" read-only") : QString());
    QStringList keys;
    for (int k : source.keyColumns)
        keys << QString::number(k);
    // The first arg fills %1 and %2, so the identity column fills %3 and the fields and reason
    // fill %4 and %5; an empty reason leaves the text ending in " | ", which the caller takes as
    // editable.
    return QStringLiteral("%1 | keys %2 | identity %3 | %4 | %5")
        .arg(source.table.isEmpty() ? QString() : qualifiedTableName(source), keys.join(QLatin1Char(',')))
        .arg(source.identityColumn)
        .arg(fields.join(QLatin1String(", ")), source.readOnlyReason);
}

void tst_ResultSource::statementAgreesWithTheServer_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("editable");
    QTest::newRow("star, identity and row version") << "SELECT * FROM dbo.Items" << true;
    QTest::newRow("columns reordered, filtered and sorted")
        << "SELECT name, id, qty FROM Items WHERE qty > 0 ORDER BY name" << true;
    QTest::newRow("key left out: rows found by their values")
        << "SELECT i.name, i.qty FROM dbo.Items AS i" << true;
    QTest::newRow("two-column key") << "SELECT TOP (5) b, a, [the note] FROM [dbo].[Pairs] p" << true;
    QTest::newRow("part of a two-column key") << "SELECT b, [the note] FROM Pairs" << true;
    QTest::newRow("database named, aliases repeating names")
        << "SELECT x AS x, y AS [Y] FROM [$db]..Loose" << true;
    // id is an identity and rv a rowversion, both filled in by the server, so no column of this
    // result can change.
    QTest::newRow("only what the server fills in") << "SELECT id, rv FROM dbo.Items" << false;
}

void tst_ResultSource::statementAgreesWithTheServer()
{
    QFETCH(QString, sql);
    QFETCH(bool, editable);
    // The database name goes in before describing, so the three-part name with an empty schema
    // resolves in the scratch database.
    sql.replace(QLatin1String("$db"), m_database.name());
    const QString described = describe(sql);
    QCOMPARE(described.endsWith(QLatin1String(" | ")), editable); // no reason given
    // From here on the source comes only from the statement and the catalog, and it must give the
    // same text as the server did.
    m_database.describeSources(false);
    QCOMPARE(describe(sql), described);
}

void tst_ResultSource::readOnlyReasons_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("reason");
    // Joins, renaming aliases, expressions, views and grouping all share this reason, since none
    // maps its columns onto one table's columns.
    const QString untold = QStringLiteral("The server did not say which table these columns come from.");
    QTest::newRow("join") << "SELECT i.id, l.y FROM dbo.Items i JOIN dbo.Loose l ON l.x = i.id" << untold;
    QTest::newRow("renaming alias") << "SELECT id AS qty, qty AS id FROM dbo.Items" << untold;
    QTest::newRow("expression") << "SELECT id, qty * 2 AS qty FROM dbo.Items" << untold;
    QTest::newRow("view") << "SELECT id, name FROM dbo.ItemsView" << untold;
    QTest::newRow("grouped") << "SELECT qty FROM dbo.Items GROUP BY qty" << untold;
    QTest::newRow("no table at all")
        << "SELECT 1 AS one, (SELECT max(id) FROM dbo.Items) AS top_id"
        << "No column of the result comes from a table, so there is nothing to change.";
}

void tst_ResultSource::readOnlyReasons()
{
    QFETCH(QString, sql);
    QFETCH(QString, reason);
    // Only the statement-and-catalog path is tested here.
    m_database.describeSources(false);
    std::optional<ResultCopy> result = m_runner.readFirstResult(&m_connection, sql);
    QVERIFY(result);
    const ResultSource source = describeResultSource(&m_connection, sql, result->fields);
    QVERIFY(!source.editable());
    QCOMPARE(source.readOnlyReason, reason);
    // Not only is the result read-only as a whole, but every one of its fields is marked read-only
    // as well.
    for (const Field &f : source.fields)
        QVERIFY(f.readOnly);
}

QTEST_GUILESS_MAIN(tst_ResultSource)
#include "tst_resultsource.moc"
