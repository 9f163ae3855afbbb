// SPDX-License-Identifier: GPL-3.0-or-later
// The schema names completion offers, read from the test server through the real client stack
// on a thread of their own: the server's databases, a database's schemas, tables, views with
// their columns in order and its procedures; kept per database until a refresh; a server that
// cannot be reached leaves no names and no second try until the refresh.
#include "common/TestServer.h"
#include "completion/SchemaCache.h"

#include <QSignalSpy>
#include <QtTest>

using completion::SchemaObject;

class tst_SchemaCache : public QObject
{
    Q_OBJECT
private slots:
    void readsADatabaseOffTheWindowsThread();
    void keptPerDatabaseUntilRefresh();
    void anUnreachableServerGivesNoNames();
};

namespace {

std::shared_ptr<const completion::SchemaNames> waitFor(completion::SchemaCache &cache, const QString &database)
{
    std::shared_ptr<const completion::SchemaNames> names = cache.names(database);
    if (!names && cache.loading(database)) {
        QSignalSpy loaded(&cache, &completion::SchemaCache::loaded);
        if (loaded.wait(20000))
            names = cache.names(database);
    }
    return names;
}

} // namespace

void tst_SchemaCache::readsADatabaseOffTheWindowsThread()
{
    completion::SchemaCache cache([] { return testserver::connectionString(QStringLiteral("master")); });
    QVERIFY(!cache.names(QStringLiteral("Shop"))); // read on its own thread: nothing yet
    QVERIFY(cache.loading(QStringLiteral("Shop")));
    const auto names = waitFor(cache, QStringLiteral("Shop"));
    QVERIFY(names);
    QCOMPARE(names->database, QStringLiteral("Shop"));
    QVERIFY(names->databases.contains(QStringLiteral("master")));
    QVERIFY(names->databases.contains(QStringLiteral("Shop")));
    QVERIFY(names->hasSchema(QStringLiteral("dbo")));

    const SchemaObject *customers = names->find(QString(), QStringLiteral("customers"));
    QVERIFY(customers);
    QCOMPARE(customers->kind, SchemaObject::Table);
    QCOMPARE(customers->columns,
             (QStringList{"CustomerID", "Name", "City", "Email", "CreditLimit", "CreatedAt"}));
    const SchemaObject *view = names->find(QStringLiteral("dbo"), QStringLiteral("CustomerOrders"));
    QVERIFY(view);
    QCOMPARE(view->kind, SchemaObject::View);
    QVERIFY(!view->columns.isEmpty());
    const SchemaObject *procedure = names->find(QStringLiteral("dbo"), QStringLiteral("CustomersByCity"));
    QVERIFY(procedure);
    QCOMPARE(procedure->kind, SchemaObject::Procedure);
    const SchemaObject *dotted = names->find(QString(), QStringLiteral("a.b"));
    QVERIFY(dotted);
    QCOMPARE(completion::writtenName(dotted->name), QStringLiteral("[a.b]"));
}

void tst_SchemaCache::keptPerDatabaseUntilRefresh()
{
    completion::SchemaCache cache([] { return testserver::connectionString(QStringLiteral("Shop")); });
    const auto shop = waitFor(cache, QStringLiteral("Shop"));
    QVERIFY(shop);
    QCOMPARE(cache.names(QStringLiteral("Shop")), shop); // kept: no second read
    QVERIFY(!cache.loading(QStringLiteral("Shop")));
    const auto master = waitFor(cache, QStringLiteral("master"));
    QVERIFY(master);
    QVERIFY(!master->find(QString(), QStringLiteral("Customers")));
    QCOMPARE(cache.names(QStringLiteral("Shop")), shop);

    cache.refresh();
    QVERIFY(!cache.names(QStringLiteral("Shop")));
    const auto again = waitFor(cache, QStringLiteral("Shop"));
    QVERIFY(again);
    QVERIFY(again != shop);
}

void tst_SchemaCache::anUnreachableServerGivesNoNames()
{
    QString unreachable = testserver::connectionString(QStringLiteral("Shop"));
    unreachable.replace(QStringLiteral(",%1;").arg(testserver::port()), QStringLiteral(",1;"));
    completion::SchemaCache cache([&] { return unreachable; });
    QSignalSpy loaded(&cache, &completion::SchemaCache::loaded);
    QVERIFY(!cache.names(QStringLiteral("Shop")));
    QVERIFY(loaded.wait(30000));
    QVERIFY(!cache.names(QStringLiteral("Shop")));
    QVERIFY(!cache.loading(QStringLiteral("Shop"))); // no second try
    cache.refresh();
    QVERIFY(!cache.names(QStringLiteral("Shop")));
    QVERIFY(cache.loading(QStringLiteral("Shop")));
}

QTEST_MAIN(tst_SchemaCache)
#include "tst_schemacache.moc"
