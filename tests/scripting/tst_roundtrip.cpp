// SPDX-License-Identifier: GPL-3.0-or-later
// Scripts re-create what they describe: a database (the sample install script, and tables made
// to carry every feature a CREATE TABLE script writes) is scripted, the script is run into an
// empty database, and the copy scripted again must give the same text, its catalog the same rows.
#include "common/ScratchDatabase.h"
#include "core/TextLines.h"
#include "db/BlockingCall.h"
#include "db/CommandRunner.h"
#include "runner/StatementKind.h"
#include "scripting/DatabaseScript.h"
#include "scripting/ObjectScript.h"

#include <QFile>
#include <QtTest>

using namespace scripting;

namespace {

void runScript(const QString &database, const QString &script)
{
    // Each call opens its own connection to the named database, so scripts never share a session.
    db::Connection connection;
    connection.setConnectionString(testserver::connectionString(database));
    db::CommandRunner runner;
    // splitBatches works on lines. A batch whose lines are all blank is skipped, and the others
    // are sent with their line breaks rejoined.
    for (const QStringList &batch : query::splitBatches(core::splitLines(script)))
        if (!batch.join(QString()).trimmed().isEmpty())
            runner.runForEffects(&connection, batch.join(QLatin1Char('\n')));
}

// What the catalog holds of the database's objects, by name (ids differ between copies).
QStringList catalogRows(const QString &database)
{
    // A separate connection per call keeps reads of the original and of the copy apart.
    db::Connection connection;
    connection.setConnectionString(testserver::connectionString(database));
    QStringList rows;
    // There are seven catalog queries: objects with their parents, columns with types, defaults
    // and computed text, identity seed and step as text, index columns, foreign key columns, check
    // constraints and module definitions. Object ids serve only in joins and every result is
    // ordered by name, so two copies compare row by row. The LEFT JOINs keep an index or column
    // row even where it has no matching row on the right.
    for (const char *sql : {
             "SELECT o.name, RTRIM(o.type), p.name FROM sys.objects o LEFT JOIN sys.objects p "
             "ON p.object_id = o.parent_object_id ORDER BY o.name",
             "SELECT o.name, c.column_id, c.name, t.name, c.max_length, c.precision, c.scale, "
             "c.collation_name, c.is_nullable, c.is_identity, c.is_sparse, d.name, d.definition, "
             "c.is_computed, cc.definition, cc.is_persisted "
             "FROM sys.columns c JOIN sys.objects o ON o.object_id = c.object_id "
             "JOIN sys.types t ON t.user_type_id = c.user_type_id "
             "LEFT JOIN sys.default_constraints d ON d.object_id = c.default_object_id "
             "LEFT JOIN sys.computed_columns cc ON cc.object_id = c.object_id AND cc.column_id = c.column_id "
             "ORDER BY o.name, c.column_id",
             "SELECT o.name, CAST(i.seed_value AS nvarchar(20)), CAST(i.increment_value AS nvarchar(20)) "
             "FROM sys.identity_columns i JOIN sys.objects o ON o.object_id = i.object_id ORDER BY o.name",
             "SELECT o.name, i.name, i.index_id, i.type, i.is_unique, i.is_primary_key, "
             "i.is_unique_constraint, i.filter_definition, c.name, ic.key_ordinal, "
             "ic.is_descending_key, ic.is_included_column FROM sys.indexes i "
             "JOIN sys.objects o ON o.object_id = i.object_id LEFT JOIN sys.index_columns ic "
             "ON ic.object_id = i.object_id AND ic.index_id = i.index_id LEFT JOIN sys.columns c "
             "ON c.object_id = ic.object_id AND c.column_id = ic.column_id "
             "ORDER BY o.name, i.index_id, ic.index_column_id",
             "SELECT f.name, r.name, f.delete_referential_action_desc, "
             "f.update_referential_action_desc, f.is_not_for_replication, f.is_disabled, "
             "k.constraint_column_id, k.parent_column_id, k.referenced_column_id "
             "FROM sys.foreign_keys f JOIN sys.objects r ON r.object_id = f.referenced_object_id "
             "JOIN sys.foreign_key_columns k ON k.constraint_object_id = f.object_id "
             "ORDER BY f.name, k.constraint_column_id",
             "SELECT name, definition, parent_column_id, is_disabled, is_not_for_replication "
             "FROM sys.check_constraints ORDER BY name",
             "SELECT o.name, m.definition FROM sys.sql_modules m "
             "JOIN sys.objects o ON o.object_id = m.object_id ORDER BY o.name"})
        rows += queryRows(connection, QString::fromLatin1(sql));
    // The rows of all queries are appended in query order, so a difference anywhere shows up as a
    // list mismatch.
    return rows;
}

QString databaseScript(const QString &database)
{
    // A fresh connection per call, so scripting the original never shares a session with scripting
    // the copy.
    db::Connection connection;
    connection.setConnectionString(testserver::connectionString(database));
    return scriptDatabase(&connection);
}

} // namespace

// Each slot creates and owns its own scratch databases, so the slots share no state.
class tst_RoundTrip : public QObject
{
    Q_OBJECT
private slots:
    void sampleDatabase();
    void everyTableFeature();
    void stopEndsTheDatabaseScript();
};

// The sample install script runs whole (a table keyed to itself, keys switched off while rows go
// in, sysobjects to drop what is there), and its database comes back the same from its script.
void tst_RoundTrip::sampleDatabase()
{
    // The copy starts empty and receives only what the original's script creates.
    ScratchDatabase original(QStringLiteral("ScriptSample"));
    ScratchDatabase copy(QStringLiteral("ScriptSampleCopy"));
    // The fixture path comes from an environment variable. If it is unset, the path is relative
    // and the open below fails the test.
    QFile fixture(qEnvironmentVariable("TARNWELL_SOURCE_DIR") + QStringLiteral("/tests/scripting/sample_database.sql"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    runScript(original.name(), QString::fromUtf8(fixture.readAll()));
    {
        db::Connection connection;
        connection.setConnectionString(original.connectionString());
        // This checks that the fixture ran whole: 3 Staff rows, 3 order lines, 5 user tables and
        // no foreign key left disabled after the rows went in. Columns come back joined by '|'.
        QCOMPARE(queryRows(connection, QStringLiteral(
                     "SELECT (SELECT COUNT(*) FROM Staff), (SELECT COUNT(*) FROM [Order Lines]), "
                     "(SELECT COUNT(*) FROM sys.objects WHERE type IN ('U')), "
                     "(SELECT COUNT(*) FROM sys.foreign_keys WHERE is_disabled = 1)")),
                 QStringList{QStringLiteral("3|3|5|0")});
    }

    // The original's script is the reference text for both checks below.
    const QString script = databaseScript(original.name());
    runScript(copy.name(), script);
    // Text alone could agree while both scripts leave the same thing out, so the catalogs are
    // compared as well.
    QCOMPARE(databaseScript(copy.name()), script);
    QCOMPARE(catalogRows(copy.name()), catalogRows(original.name()));
    // each table comes before the tables that refer to it, and a table's key to itself with it
    QVERIFY(script.indexOf(QLatin1String("CREATE TABLE [dbo].[Customer Groups]"))
            < script.indexOf(QLatin1String("CREATE TABLE [dbo].[Customers]")));
    // The same ordering rule holds for the order tables.
    QVERIFY(script.indexOf(QLatin1String("CREATE TABLE [dbo].[Orders]"))
            < script.indexOf(QLatin1String("CREATE TABLE [dbo].[Order Lines]")));
}

// Every feature a CREATE TABLE script writes, on names that need their brackets; each table
// scripted alone, as "Script as CREATE" does, and a pair that refer to each other.
void tst_RoundTrip::everyTableFeature()
{
    ScratchDatabase original(QStringLiteral("ScriptFeatures"));
    ScratchDatabase copy(QStringLiteral("ScriptFeaturesCopy"));
    // The table name carries a doubled closer. Identity seed 10 step 5, a nonclustered key beside
    // a clustered unique constraint with a DESC column, a column collation, named defaults and
    // checks, SPARSE, max types, persisted and plain computed columns, a filtered unique index
    // with INCLUDE, cascade and SET NULL actions, NOT FOR REPLICATION, a self-referencing key, a
    // key disabled by NOCHECK and a lower-case trigger are all there. Child is created before
    // Other, so its key to Other comes later by ALTER.
    runScript(original.name(), QStringLiteral(
        "CREATE SCHEMA [odd.schema]\nGO\n"
        "CREATE TABLE [odd.schema].[Parent]] One] (\n"
        "  id int IDENTITY(10, 5) NOT NULL CONSTRAINT [PK Parent] PRIMARY KEY NONCLUSTERED,\n"
        "  code varchar(12) COLLATE Latin1_General_CS_AS NOT NULL,\n"
        "  ratio decimal(9, 3) NULL CONSTRAINT [DF ratio] DEFAULT ((1.5)) CONSTRAINT CK_ratio CHECK (ratio >= 0),\n"
        "  notes nvarchar(max) SPARSE NULL,\n"
        "  blob varbinary(max) NULL,\n"
        "  stamp datetime2(3) NOT NULL CONSTRAINT DF_stamp DEFAULT (getdate()),\n"
        "  scaled AS (ratio * 2) PERSISTED NOT NULL,\n"
        "  [half id] AS id / 2,\n"
        "  CONSTRAINT [UQ code] UNIQUE CLUSTERED (code DESC, id),\n"
        "  CONSTRAINT CK_both CHECK NOT FOR REPLICATION (id > 0 AND code <> '')\n"
        ")\nGO\n"
        "CREATE UNIQUE INDEX [IX.ratio] ON [odd.schema].[Parent]] One] (ratio DESC) INCLUDE (notes) "
        "WHERE ratio IS NOT NULL\nGO\n"
        "CREATE TABLE dbo.Child (\n"
        "  parent int NULL, other int NULL, n float(24) NOT NULL, c char(3) NULL,\n"
        "  CONSTRAINT FK_parent FOREIGN KEY (parent) REFERENCES [odd.schema].[Parent]] One] (id) "
        "ON DELETE CASCADE ON UPDATE SET NULL NOT FOR REPLICATION\n"
        ")\nGO\n"
        "CREATE TABLE dbo.Other (id int NOT NULL PRIMARY KEY, child int NULL)\nGO\n"
        "ALTER TABLE dbo.Other ADD CONSTRAINT FK_other_child FOREIGN KEY (child) REFERENCES dbo.Other (id)\nGO\n"
        "ALTER TABLE dbo.Child ADD CONSTRAINT FK_child_other FOREIGN KEY (other) REFERENCES dbo.Other (id)\nGO\n"
        "ALTER TABLE dbo.Child NOCHECK CONSTRAINT FK_child_other\nGO\n"
        "create trigger [odd.schema].[On Parent] ON [odd.schema].[Parent]] One] after insert as\n"
        "  update [odd.schema].[Parent]] One] set ratio = 0 where ratio < 0\nGO\n"));

    // Both connections stay open across the loop; each scripts one side.
    db::Connection from, to;
    from.setConnectionString(original.connectionString());
    to.setConnectionString(copy.connectionString());
    // The schema is made here, before any table script runs into the copy.
    runScript(copy.name(), QStringLiteral("CREATE SCHEMA [odd.schema]\nGO\n"));
    // Each table comes after the tables it references: Other refers only to itself, and Child to
    // both Parent One and Other. In another order, a script's foreign key would name a table the
    // copy does not yet hold.
    for (const char *name : {"[odd.schema].[Parent]] One]", "dbo.Other", "dbo.Child"}) {
        const ObjectName object = parseObjectName(QString::fromLatin1(name));
        // The script is taken from the original, run into the copy, and the copy scripted again
        // must give the same text.
        const QString script = scriptObject(&from, object, ScriptForm::Create);
        runScript(copy.name(), script);
        QCOMPARE(scriptObject(&to, object, ScriptForm::Create), script);
    }
    // Only the three table scripts went into the copy. For the catalogs to match, the trigger, the
    // index and the disabled key must therefore come with those scripts.
    QCOMPARE(catalogRows(copy.name()), catalogRows(original.name()));
    // The whole-database scripts of both must also agree.
    QCOMPARE(databaseScript(copy.name()), databaseScript(original.name()));
}

void tst_RoundTrip::stopEndsTheDatabaseScript()
{
    ScratchDatabase database(QStringLiteral("ScriptStop"));
    // Two tables, so the progress callback sees a total of 2.
    runScript(database.name(), QStringLiteral("CREATE TABLE a (x int)\nGO\nCREATE TABLE b (x int)\nGO\n"));
    db::Connection connection;
    connection.setConnectionString(database.connectionString());
    QList<int> seen;
    try {
        // Each progress call is stored as done * 10 + total, which is readable while both are
        // below 10; 12 means done 1 of 2. Returning false asks for Stop.
        scriptDatabase(&connection, [&seen](int done, int total) {
            seen.append(done * 10 + total);
            return false;
        });
        QFAIL("the script went on after Stop");
    } catch (const db::DbError &e) {
        // Stop comes back as a DbError that db::isStopped recognises, not as some other failure.
        QVERIFY(db::isStopped(e));
    }
    // There is exactly one progress call: nothing is reported after the callback said false.
    QCOMPARE(seen, QList<int>{12});
}

QTEST_MAIN(tst_RoundTrip)
#include "tst_roundtrip.moc"
