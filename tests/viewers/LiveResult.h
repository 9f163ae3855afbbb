// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/TestServer.h"
#include "db/Connection.h"
#include "db/DataSet.h"
#include "db/DbError.h"
#include "query/DataSource.h"

#include <QCoreApplication>
#include <QString>
#include <QVariant>

// A result on the test server bound to a data source, as the query form holds it: read-only or
// live, with every post and delete sent to the server at once (what the form does after a post).
// Scratch tables get a per-run name, since runs may share a server.
class LiveResult
{
public:
    explicit LiveResult(const QString &database = QStringLiteral("Shop"))
    {
        connection.setConnectionString(testserver::connectionString(database));
        source.SetDataSet(&ds);
        ds.setConnection(&connection);
        QObject::connect(&ds, &db::DataSet::afterPost, &ds, [this] { ds.editing().updateBatch(); });
        QObject::connect(&ds, &db::DataSet::afterDelete, &ds, [this] { ds.editing().updateBatch(); });
    }

    static QString scratchName(const char *prefix)
    {
        return QStringLiteral("%1_%2").arg(QLatin1String(prefix)).arg(
            QCoreApplication::applicationPid());
    }

    void exec(const QString &sql)
    {
        db::DataSet q(&connection);
        q.command().setText(sql);
        try {
            q.execute();
        } catch (const db::DbError &e) {
            // Shows the server's own words in the test log, not just "unhandled exception".
            qWarning("%s\n  in: %s", qPrintable(e.message()), qPrintable(sql));
            throw;
        }
    }

    // First column of the first row of a query, read on a separate data set.
    QVariant scalar(const QString &sql)
    {
        db::DataSet q(&connection);
        q.command().setText(sql);
        q.open();
        return q.cursor().isEmpty() ? QVariant() : q.value(0, 0);
    }

    void open(const QString &sql, bool live)
    {
        ds.close();
        ds.command().setLockType(live ? db::LockType::BatchOptimistic : db::LockType::ReadOnly);
        ds.command().setText(sql);
        try {
            ds.open();
        } catch (const db::DbError &e) {
            qWarning("%s\n  in: %s", qPrintable(e.message()), qPrintable(sql));
            throw;
        }
    }

    db::Connection connection;
    db::DataSet ds;
    TDataSource source;
};
