#pragma once

#include "common/TestServer.h"
#include "db/Connection.h"
#include "db/DataSet.h"
#include "db/DbError.h"

#include <QCoreApplication>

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
        q.setCommandText(sql);
        q.execute();
    }

    QString m_name;
};
