// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "completion/SchemaNames.h"

#include <QList>
#include <QObject>
#include <QSet>

class QThread;

#include <functional>
#include <memory>

namespace completion {

// The schema names completion offers, per database, read on a thread of their own over a
// connection of their own (the window's connection string), so the window never waits for the
// catalog. Asking for a database not read yet starts its read and answers nothing until it is
// done; loaded() then says so. A read that fails leaves the database without names until the
// next refresh.
class SchemaCache : public QObject
{
    Q_OBJECT
public:
    explicit SchemaCache(std::function<QString()> connectionString, QObject *parent = nullptr);
    // Waits a moment for reads under way, so none outlives the program's connections.
    ~SchemaCache() override;

    std::shared_ptr<const SchemaNames> names(const QString &database);
    // Forgets every database's names (the schema tree was refreshed or the connection changed);
    // reads under way are dropped when they end.
    void refresh();
    bool loading(const QString &database) const { return m_loading.contains(database); }

signals:
    void loaded(const QString &database);

private:
    void load(const QString &database);

    std::function<QString()> m_connectionString;
    QHash<QString, std::shared_ptr<const SchemaNames>> m_names;
    QSet<QString> m_loading;
    QSet<QString> m_failed;
    QList<QThread *> m_reads; // under way
    int m_generation = 0; // reads started before the last refresh are not kept
};

} // namespace completion
