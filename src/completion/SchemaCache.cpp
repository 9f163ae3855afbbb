// SPDX-License-Identifier: GPL-3.0-or-later
#include "completion/SchemaCache.h"

#include "completion/SchemaCatalog.h"
#include "db/Connection.h"

#include <QDeadlineTimer>
#include <QThread>

#include <exception>

namespace completion {

SchemaCache::SchemaCache(std::function<QString()> connectionString, QObject *parent)
    : QObject(parent), m_connectionString(std::move(connectionString))
{
}

SchemaCache::~SchemaCache()
{
    // Each thread's signals to this object are cut before waiting, so the finished handler, which
    // touches m_reads and the sets, cannot run on a cache being destroyed.
    for (QThread *read : std::as_const(m_reads)) {
        disconnect(read, nullptr, this, nullptr);
        // The wait lasts up to five seconds per thread, and a thread that ends in time is deleted
        // here because its finished handler no longer runs to schedule deleteLater.
        if (read->wait(QDeadlineTimer(5000)))
            delete read;
    }
}

std::shared_ptr<const SchemaNames> SchemaCache::names(const QString &database)
{
    const auto it = m_names.constFind(database);
    if (it != m_names.constEnd())
        return it.value();
    // A database whose read is under way, or whose read failed, starts no second read, so repeated
    // calls while typing start at most one read per database; it answers null until refresh clears
    // m_failed.
    if (!m_loading.contains(database) && !m_failed.contains(database))
        load(database);
    return nullptr;
}

void SchemaCache::refresh()
{
    // Bumping the generation marks every read under way as stale. For example, a read started at
    // generation 2 finishes after a refresh made it 3; its handler sees 2 != 3 and keeps nothing.
    ++m_generation;
    m_names.clear();
    m_loading.clear();
    m_failed.clear();
}

void SchemaCache::load(const QString &database)
{
    // The string is taken when the read starts. When it is empty, nothing is read and the database
    // is not marked loading, so a later names() call tries again.
    const QString connectionString = m_connectionString ? m_connectionString() : QString();
    if (connectionString.isEmpty())
        return;
    m_loading.insert(database);
    // The worker and the finished handler share one slot through this outer pointer. The worker
    // fills it, and the handler reads it once the thread has ended; a null inner pointer means the
    // read failed.
    auto result = std::make_shared<std::shared_ptr<SchemaNames>>();
    QThread *thread = QThread::create([connectionString, database, result] {
        try {
            // The read opens its own Connection on the worker thread and closes it when done, so
            // it never shares the window's.
            db::Connection connection;
            connection.setConnectionString(connectionString);
            connection.open();
            *result = std::make_shared<SchemaNames>(readSchemaNames(connection, database));
            connection.close();
        } catch (const std::exception &) {
            // No names: completion still offers the language's words.
        }
    });
    const int generation = m_generation;
    m_reads.append(thread);
    // The handler runs in this object's thread because this is the connection's context; it
    // compares the generation captured at start with the current one.
    connect(thread, &QThread::finished, this, [this, thread, database, result, generation] {
        m_reads.removeOne(thread);
        // deleteLater is used rather than delete because the handler is running for a signal of
        // this thread object.
        thread->deleteLater();
        if (generation != m_generation)
            return;
        m_loading.remove(database);
        // A null result records a failure, which stops names() from retrying until the next
        // refresh.
        if (*result)
            m_names.insert(database, *result);
        else
            m_failed.insert(database);
        emit loaded(database);
    });
    // Low priority lets the catalog read yield to the window's own work.
    thread->start(QThread::LowPriority);
}

} // namespace completion
