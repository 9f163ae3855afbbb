// SPDX-License-Identifier: GPL-3.0-or-later
// What the catalog says about the table a statement names, however the statement writes its
// name and from whichever database the connection is in: the spelling the catalog keeps, the
// primary key, and the columns the server fills in itself.
#include "common/ScratchDatabase.h"
#include "db/CommandRunner.h"
#include "db/Connection.h"
#include "db/TableCatalog.h"

#include <QtTest>

using namespace db;

// The fixture builds its tables once in initTestCase; each data row of reads then looks one table
// up and flattens what readCatalogTable returns into one string, so a whole answer is checked by a
// single comparison.
class tst_TableCatalog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void reads_data();
    void reads();

private:
    // The test's own database: its name() replaces each $db in the data rows, both in the
    // connection's database and in the database part of the name.
    ScratchDatabase m_database{QStringLiteral("DalCatalog")};
};

void tst_TableCatalog::initTestCase()
{
    Connection connection;
    connection.setConnectionString(m_database.connectionString());
    CommandRunner runner;
    // Each statement runs through runForEffects on its own, since T-SQL wants CREATE VIEW first in
    // its batch. In [Odd ]]Name] the doubled bracket stands for one, so the table is called Odd
    // ]Name, and the column [it's] holds an apostrophe.
    for (const char *sql : {
             "CREATE TABLE dbo.Lines (order_id int NOT NULL, line int NOT NULL, qty int NULL, "
             "stamp rowversion, PRIMARY KEY (order_id, line))",
             "CREATE SCHEMA sales",
             "CREATE TABLE sales.[Odd ]]Name] (id int IDENTITY(1,1) NOT NULL PRIMARY KEY, "
             "[it's] nvarchar(10) NULL)",
             "CREATE TABLE dbo.Loose (a int NULL, b int NULL)",
             "CREATE VIEW dbo.LinesView AS SELECT order_id, line FROM dbo.Lines"})
        runner.runForEffects(&connection, QString::fromLatin1(sql));
}

void tst_TableCatalog::reads_data()
{
    QTest::addColumn<QString>("from");     // the connection's database; $db: the test's own
    QTest::addColumn<QStringList>("name"); // database, schema, table as the statement writes them
    // Flags keep the order reads() builds them in (key, identity, computed, version), joined by
    // commas; a column with none ends in a bare colon, as qty: does.
    QTest::addColumn<QString>("expected"); // "database|schema|table|column:flags ..." or ""

    const QString lines = QStringLiteral("$db|dbo|Lines|order_id:key line:key qty: stamp:version");
    const QString odd = QStringLiteral("$db|sales|Odd ]Name|id:key,identity it's:");
    QTest::newRow("table alone") << "$db" << QStringList{"", "", "Lines"} << lines;
    // The catalog's own spelling, dbo and Lines, must come back, not the DBO and lines the
    // statement wrote.
    QTest::newRow("other case") << "$db" << QStringList{"", "DBO", "lines"} << lines;
    QTest::newRow("schema, quotes and brackets in names")
        << "$db" << QStringList{"", "sales", "Odd ]Name"} << odd;
    QTest::newRow("from another database") << "master" << QStringList{"$db", "sales", "Odd ]Name"} << odd;
    QTest::newRow("database, default schema") << "master" << QStringList{"$db", "", "Lines"} << lines;
    QTest::newRow("no key") << "$db" << QStringList{"", "", "Loose"} << "$db|dbo|Loose|a: b:";
    // The view's columns must not be reported: the expected string is empty, as for a table that
    // does not exist.
    QTest::newRow("a view is no table") << "$db" << QStringList{"", "dbo", "LinesView"} << QString();
    QTest::newRow("no such table") << "$db" << QStringList{"", "", "Missing"} << QString();
    // Without a database part the name is looked up in master, where Lines was never created.
    QTest::newRow("not in this database") << "master" << QStringList{"", "", "Lines"} << QString();
}

void tst_TableCatalog::reads()
{
    QFETCH(QString, from);
    QFETCH(QStringList, name);
    QFETCH(QString, expected);
    const auto own = [&](QString text) { return text.replace(QLatin1String("$db"), m_database.name()); };

    Connection connection;
    connection.setConnectionString(testserver::connectionString(own(from)));
    // Only the database part goes through own(); schema and table reach readCatalogTable exactly
    // as written, empty parts included.
    const CatalogTable table = readCatalogTable(&connection, own(name.at(0)), name.at(1), name.at(2));
    QStringList columns;
    for (const CatalogColumn &c : table.columns) {
        QStringList flags;
        if (c.key)
            flags << QStringLiteral("key");
        if (c.identity)
            flags << QStringLiteral("identity");
        if (c.computed)
            flags << QStringLiteral("computed");
        if (c.rowVersion)
            flags << QStringLiteral("version");
        columns << c.name + QLatin1Char(':') + flags.join(QLatin1Char(','));
    }
    // No columns counts as no table, and got is then empty, as the not-found rows expect.
    // Otherwise, for Loose, got reads <scratch name>|dbo|Loose|a: b:.
    const QString got = table.columns.isEmpty()
                            ? QString()
                            : QStringList{table.database, table.schema, table.name, columns.join(QLatin1Char(' '))}
                                  .join(QLatin1Char('|'));
    QCOMPARE(got, own(expected));
}

QTEST_GUILESS_MAIN(tst_TableCatalog)
#include "tst_tablecatalog.moc"
