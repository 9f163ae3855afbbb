// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/TestServer.h"
#include "db/Connection.h"
#include "db/DataSet.h"
#include "db/DbError.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTest>

// A database of the test process's own on the shared test server: tables a test creates there
// never show up in the sample databases that other tests list exactly, even when tests run in
// parallel. Dropped again at the end.
class ScratchDatabase
{
public:
    explicit ScratchDatabase(const QString &prefix)
        : m_name(QStringLiteral("%1_%2").arg(prefix).arg(QCoreApplication::applicationPid()))
    {
        run(QStringLiteral("CREATE DATABASE [%1]").arg(m_name));
    }
    ~ScratchDatabase()
    {
        try {
            run(QStringLiteral("DROP DATABASE [%1]").arg(m_name));
        } catch (const db::DbError &) {
            // The server is fresh for every test run; a left-over database harms nobody.
        }
    }
    ScratchDatabase(const ScratchDatabase &) = delete;
    ScratchDatabase &operator=(const ScratchDatabase &) = delete;

    QString name() const { return m_name; }
    QString connectionString() const { return testserver::connectionString(m_name); }

    // Whether the server's description of a result over this database names each column's
    // source table and column, as SQL Server does, or none, as some compatible servers do.
    void describeSources(bool named)
    {
        run(QStringLiteral("EXEC sp_tw_describe_sources @database = N'%1', @enabled = %2")
                .arg(m_name)
                .arg(named ? 1 : 0));
    }

    // dbo.many (id int primary key, label nvarchar(20)): rows 0 .. rows - 1 (under 100,000),
    // labelled "row <id>", made on the server.
    void makeNumberedRows(int rows)
    {
        db::Connection connection;
        connection.setConnectionString(connectionString());
        db::DataSet make(&connection);
        make.command().setText(QStringLiteral(
                "CREATE TABLE dbo.digits (d int NOT NULL PRIMARY KEY);\n"
                "INSERT INTO dbo.digits (d) VALUES (0), (1), (2), (3), (4), (5), (6), (7), (8), (9);\n"
                "CREATE TABLE dbo.many (id int NOT NULL PRIMARY KEY, label nvarchar(20) NULL);\n"
                "INSERT INTO dbo.many (id, label) SELECT n, N'row ' + CAST(n AS nvarchar(10)) FROM "
                "(SELECT a.d + 10 * b.d + 100 * c.d + 1000 * e.d + 10000 * f.d AS n FROM dbo.digits a "
                "CROSS JOIN dbo.digits b CROSS JOIN dbo.digits c CROSS JOIN dbo.digits e "
                "CROSS JOIN dbo.digits f) AS s WHERE n < %1").arg(rows));
        make.execute();
    }

private:
    static void run(const QString &sql)
    {
        db::Connection master;
        master.setConnectionString(testserver::connectionString(QStringLiteral("master")));
        db::DataSet q(&master);
        q.command().setText(sql);
        q.execute();
    }

    QString m_name;
};

// The two ways of describing results, as a data column "sourcesNamed": from
// initTestCase_data() every test of a class runs in both, each test's init() applying its row
// with describeSources(); or from one test's own _data.
inline void addSourceModes()
{
    QTest::addColumn<bool>("sourcesNamed");
    QTest::newRow("sources named") << true;
    QTest::newRow("no sources") << false;
}

// The rows of a query as "value|value|NULL" lines, for comparing what the server holds.
inline QStringList queryRows(db::Connection &connection, const QString &sql)
{
    db::DataSet q(&connection);
    q.command().setText(sql);
    q.open();
    QStringList out;
    for (int r = 0; r < q.recordCount(); ++r) {
        QStringList values;
        for (int c = 0; c < q.fieldCount(); ++c)
            values.append(q.isNull(r, c) ? QStringLiteral("NULL") : q.value(r, c).toString());
        out.append(values.join(QLatin1Char('|')));
    }
    return out;
}
