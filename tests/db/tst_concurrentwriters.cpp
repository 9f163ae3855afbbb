// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ScratchDatabase.h"
#include "common/TestServer.h"
#include "db/Connection.h"
#include "db/DataSet.h"
#include "db/DbError.h"

#include <QElapsedTimer>
#include <QSet>
#include <QtTest>

#include <atomic>
#include <future>
#include <thread>

using namespace db;

// Twenty sessions write the same table at once through the data-access layer, each on its own
// connection and thread: every change the server accepted is on the server, and every refused
// one is still pending in its session, nothing lost and nothing half-applied.
class TestConcurrentWriters : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void twentySessionsWriteTheSameRows();

private:
    ScratchDatabase m_database{QStringLiteral("DalConcurrent")};
};

namespace {

constexpr int kSessions = 20;
constexpr int kRows = 5;

struct Outcome
{
    bool accepted = false;
    bool pendingAfterRefusal = false;
    QString valueShown; // the session's own value of its row after the attempt
    QString refusal;
};

} // namespace

void TestConcurrentWriters::initTestCase()
{
    Connection c;
    c.setConnectionString(m_database.connectionString());
    DataSet q(&c);
    q.command().setText(QStringLiteral("CREATE TABLE dbo.Shared (id int NOT NULL PRIMARY KEY, owner int NULL, "
                                    "note nvarchar(20) NULL)"));
    q.execute();
    q.command().setText(QStringLiteral("INSERT INTO dbo.Shared VALUES (1, NULL, NULL), (2, NULL, NULL), "
                                    "(3, NULL, NULL), (4, NULL, NULL), (5, NULL, NULL)"));
    q.execute();
}

void TestConcurrentWriters::twentySessionsWriteTheSameRows()
{
    // Each session reads all rows, then (all at once) claims row (s mod 5) + 1 for itself and adds
    // a row of its own. The optimistic row match lets one session win each row; the others find
    // the row changed meanwhile, and their whole change (claim and insert) stays pending.
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::vector<std::future<Outcome>> futures;
    QElapsedTimer clock;
    clock.start();
    for (int s = 0; s < kSessions; ++s) {
        futures.push_back(std::async(std::launch::async, [&, s] {
            Outcome out;
            Connection connection;
            connection.setConnectionString(m_database.connectionString());
            DataSet set(&connection);
            set.command().setTimeout(20); // bounds every call, also one waiting for a lock
            set.command().setLockType(LockType::BatchOptimistic);
            set.command().setText(QStringLiteral("SELECT id, owner, note FROM dbo.Shared WHERE id <= %1 ORDER BY id")
                                   .arg(kRows));
            try {
                set.open();
                set.cursor().setRecNo(s % kRows);
                set.editing().setValue(1, 100 + s);
                set.editing().setValue(2, QStringLiteral("session %1").arg(s));
                set.editing().post();
                set.editing().append();
                set.editing().setValue(0, 1000 + s);
                set.editing().setValue(1, 100 + s);
                set.editing().post();
            } catch (const DbError &e) {
                out.refusal = QStringLiteral("before sending: ") + e.message();
                ++ready;
                return out;
            }
            ++ready;
            while (!go.load())
                std::this_thread::yield();
            try {
                set.editing().updateBatch();
                out.accepted = true;
            } catch (const DbError &e) {
                out.refusal = e.message();
                out.pendingAfterRefusal = set.editing().hasPendingChanges();
            }
            out.valueShown = set.value(s % kRows, 1).toString();
            return out;
        }));
    }
    while (ready.load() < kSessions && clock.elapsed() < 60000)
        std::this_thread::yield();
    go = true;
    std::vector<Outcome> outcomes;
    for (auto &f : futures) {
        QVERIFY2(f.wait_for(std::chrono::seconds(90)) == std::future_status::ready, "a session hangs");
        outcomes.push_back(f.get());
    }
    QVERIFY2(clock.elapsed() < 120000, "the sessions took too long");

    Connection reader;
    reader.setConnectionString(m_database.connectionString());
    const QStringList server = queryRows(reader, QStringLiteral("SELECT id, owner, note FROM dbo.Shared ORDER BY id"));
    QSet<int> claimed;
    int accepted = 0;
    for (int s = 0; s < kSessions; ++s) {
        const Outcome &o = outcomes.at(size_t(s));
        QVERIFY2(!o.refusal.startsWith(QLatin1String("before sending")), qPrintable(o.refusal));
        const int row = s % kRows + 1;
        const QString claim = QStringLiteral("%1|%2|session %3").arg(row).arg(100 + s).arg(s);
        const QString own = QStringLiteral("%1|%2|NULL").arg(1000 + s).arg(100 + s);
        if (o.accepted) {
            ++accepted;
            QVERIFY2(!claimed.contains(row), qPrintable(QStringLiteral("row %1 was won twice").arg(row)));
            claimed.insert(row);
            QVERIFY2(server.contains(claim), qPrintable(QStringLiteral("session %1's claim is missing").arg(s)));
            QVERIFY2(server.contains(own), qPrintable(QStringLiteral("session %1's row is missing").arg(s)));
        } else {
            // Refused as a whole: still pending, still shown, and nothing of it on the server.
            QVERIFY2(o.pendingAfterRefusal, qPrintable(QStringLiteral("session %1 lost its change: %2").arg(s).arg(o.refusal)));
            QCOMPARE(o.valueShown, QString::number(100 + s));
            QVERIFY2(!server.contains(claim), qPrintable(QStringLiteral("session %1 was refused but its claim is there").arg(s)));
            QVERIFY2(!server.contains(own), qPrintable(QStringLiteral("session %1 was refused but its row is there").arg(s)));
        }
    }
    // Every row was claimed by exactly one winner, or stayed unclaimed; nothing else is there.
    QVERIFY(accepted >= 1);
    QCOMPARE(server.size(), kRows + accepted);
    for (int row = 1; row <= kRows; ++row)
        if (!claimed.contains(row))
            QVERIFY(server.contains(QStringLiteral("%1|NULL|NULL").arg(row)));
}

QTEST_GUILESS_MAIN(TestConcurrentWriters)
#include "tst_concurrentwriters.moc"
