// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/TestServer.h"
#include "db/Connection.h"
#include "db/DataSet.h"
#include "db/DbError.h"

#include <QCoreApplication>
#include <QStringList>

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
