// SPDX-License-Identifier: GPL-3.0-or-later
// Every server call of the data-access layer goes through the program's wait and can be stopped:
// a query's open and execute, connecting, the schema rowsets and the write-back. A Stop that
// comes before the call has a statement (while it still connects) is not lost, and a row locked
// by another session holds a write-back no longer than the command time-out.
#include "common/ScratchDatabase.h"
#include "common/TestServer.h"
#include "db/BlockingCall.h"
#include "db/Connection.h"
#include "db/DataSet.h"
#include "db/ConnectAttempt.h"
#include "db/DbError.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QtTest>

#include <atomic>
#include <functional>
#include <thread>

using namespace db;

class tst_CallWait : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void everyCallWaitsAndStopsBeforeItStarts_data();
    void everyCallWaitsAndStopsBeforeItStarts();
    void stopWhileConnectingUndoesTheConnect();
    void stopAbandonsAConnectNobodyAnswers_data();
    void stopAbandonsAConnectNobodyAnswers();
    void lockedRowTimesOutAndStaysPending();
    void dataSetsTakeTheConnectionsTimeOut();

private:
    void resetTable();
    void openEditable(DataSet &set);

    ScratchDatabase m_database{QStringLiteral("CallWait")};
    Connection m_connection;
    Connection m_other; // another session
};

void tst_CallWait::initTestCase()
{
    m_connection.setConnectionString(m_database.connectionString());
    m_other.setConnectionString(m_database.connectionString());
    resetTable();
}

void tst_CallWait::cleanup()
{
    setBlockingRunner({});
}

void tst_CallWait::resetTable()
{
    DataSet q(&m_other);
    q.command().setText(QStringLiteral("IF OBJECT_ID('dbo.Items') IS NOT NULL DROP TABLE dbo.Items;\n"
                                    "CREATE TABLE dbo.Items (Id int PRIMARY KEY, Name nvarchar(20));\n"
                                    "INSERT INTO dbo.Items VALUES (1, N'one'), (2, N'two')"));
    q.execute();
}

void tst_CallWait::openEditable(DataSet &set)
{
    set.setConnection(&m_connection);
    set.command().setLockType(LockType::BatchOptimistic);
    set.command().setText(QStringLiteral("SELECT Id, Name FROM dbo.Items ORDER BY Id"));
    set.open();
    QVERIFY2(set.editing().canModify(), qPrintable(set.editing().readOnlyReason()));
}

// The runner stands for the program's wait with a user who clicks Stop at once, before the work
// has even started: each call must have come through it, and must end stopped without running.
void tst_CallWait::everyCallWaitsAndStopsBeforeItStarts_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<bool>("connectFirst");
    for (const char *call : {"open", "execute", "catalogs", "tables", "updateBatch"}) {
        QTest::addRow("%s, connected", call) << QString::fromLatin1(call) << true;
        QTest::addRow("%s, while connecting", call) << QString::fromLatin1(call) << false;
    }
    QTest::addRow("connect") << QStringLiteral("connect") << false;
}

void tst_CallWait::everyCallWaitsAndStopsBeforeItStarts()
{
    QFETCH(QString, call);
    QFETCH(bool, connectFirst);
    resetTable();
    m_connection.close();

    DataSet edited;
    if (call == QLatin1String("updateBatch")) {
        openEditable(edited);
        edited.editing().edit();
        edited.editing().setValue(1, QStringLiteral("changed"));
        edited.editing().post();
    }
    if (!connectFirst)
        m_connection.close();
    else
        m_connection.open();

    int waits = 0;
    setBlockingRunner([&](const std::function<void()> &work, const std::function<void()> &cancel) {
        ++waits;
        cancel();
        work();
    });
    // Long enough that a call that was not stopped fails the time bound below.
    DataSet q(&m_connection);
    q.command().setText(QStringLiteral("WAITFOR DELAY '00:00:10'; SELECT 1 AS x"));
    const std::map<QString, std::function<void()>> calls{
        {QStringLiteral("open"), [&] { q.open(); }},
        {QStringLiteral("execute"), [&] { q.execute(); }},
        {QStringLiteral("catalogs"), [&] { m_connection.catalogs(); }},
        {QStringLiteral("tables"), [&] { m_connection.tables(); }},
        {QStringLiteral("updateBatch"), [&] { edited.editing().updateBatch(); }},
        {QStringLiteral("connect"), [&] { m_connection.open(); }},
    };
    QElapsedTimer clock;
    clock.start();
    try {
        calls.at(call)();
        QFAIL("the call was not stopped");
    } catch (const DbError &e) {
        QVERIFY2(isStopped(e), qPrintable(e.message()));
        QCOMPARE(e.message(), QStringLiteral("Stopped by the user."));
    }
    QVERIFY(waits >= 1);
    QVERIFY2(clock.elapsed() < 5000, "the stopped call ran on");
    setBlockingRunner({});

    if (call == QLatin1String("updateBatch")) {
        QVERIFY(edited.editing().hasPendingChanges()); // a stopped write-back keeps the change
        QCOMPARE(queryRows(m_other, QStringLiteral("SELECT Name FROM dbo.Items WHERE Id = 1")),
                 QStringList{QStringLiteral("one")});
        edited.editing().updateBatch(); // and sends it the next time
        QVERIFY(!edited.editing().hasPendingChanges());
        QCOMPARE(queryRows(m_other, QStringLiteral("SELECT Name FROM dbo.Items WHERE Id = 1")),
                 QStringList{QStringLiteral("changed")});
    }
    // The stop belonged to that call only: the next one runs.
    q.command().setText(QStringLiteral("SELECT 2 AS x"));
    q.open();
    QCOMPARE(q.current().asInteger(0), 2);
}

// Stop during a connect cannot cut the login short; the connection is closed as soon as it is
// made, so a stopped connect leaves nothing open.
void tst_CallWait::stopWhileConnectingUndoesTheConnect()
{
    m_connection.close();
    setBlockingRunner([](const std::function<void()> &work, const std::function<void()> &cancel) {
        std::thread stopper([&] {
            QThread::msleep(1);
            cancel();
        });
        work();
        stopper.join();
    });
    try {
        m_connection.open();
        // The connect may have been done before the stop came: then it simply stands.
        QVERIFY(m_connection.isOpen());
    } catch (const DbError &e) {
        QVERIFY2(isStopped(e), qPrintable(e.message()));
        QVERIFY(!m_connection.isOpen());
    }
}

// A server that takes the connection but never answers holds a connect for the whole login
// time-out, and ODBC cannot cancel a connect: Stop must abandon it at once, whether the connect
// is the call itself or the start of a query's open, and the next connect elsewhere works.
void tst_CallWait::stopAbandonsAConnectNobodyAnswers_data()
{
    QTest::addColumn<QString>("call");
    QTest::newRow("connect") << "connect";
    QTest::newRow("query on a closed connection") << "open";
}

void tst_CallWait::stopAbandonsAConnectNobodyAnswers()
{
    QFETCH(QString, call);
    QTcpServer silent; // listens, never accepts: the client's login waits for an answer
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    auto hanging = std::make_unique<Connection>();
    hanging->setConnectionString(QStringLiteral("Data Source=127.0.0.1,%1;Provider=SQLOLEDB.1;User ID=sa;"
                                                "PASSWORD=x;Initial Catalog=master")
                                     .arg(silent.serverPort()));
    hanging->setLoginTimeout(30);
    // The user clicks Stop half a second into the wait.
    setBlockingRunner([](const std::function<void()> &work, const std::function<void()> &cancel) {
        std::atomic<bool> finished{false};
        std::thread worker([&] {
            work();
            finished = true;
        });
        QThread::msleep(500);
        cancel();
        worker.join();
    });
    QElapsedTimer clock;
    clock.start();
    try {
        if (call == QLatin1String("connect")) {
            hanging->open();
        } else {
            DataSet q(hanging.get());
            q.command().setText(QStringLiteral("SELECT 1 AS x"));
            q.open();
        }
        QFAIL("a server that never answers was connected to");
    } catch (const DbError &e) {
        QCOMPARE(e.message(), QStringLiteral("Stopped by the user."));
    }
    QVERIFY2(clock.elapsed() < 5000, "Stop waited for the login time-out");
    QVERIFY(!hanging->isOpen());
    QVERIFY(ConnectAttempt::running() > 0); // the abandoned connect still waits in the driver
    hanging.reset(); // the connection may go before its abandoned connect ends

    setBlockingRunner({});
    m_connection.close();
    m_connection.open();
    QVERIFY(m_connection.isOpen());
    // Closing the listener resets the waiting login; the abandoned attempt ends and frees itself.
    silent.close();
    QTRY_COMPARE_WITH_TIMEOUT(ConnectAttempt::running(), 0, 35000);
}

// A row locked by another session: the write-back gives up after the command time-out with the
// server's time-out error, the change stays pending, and goes through once the lock is gone.
void tst_CallWait::lockedRowTimesOutAndStaysPending()
{
    resetTable();
    m_connection.close();
    m_connection.setCommandTimeout(2);
    DataSet set;
    openEditable(set);
    set.editing().edit();
    set.editing().setValue(1, QStringLiteral("mine"));
    set.editing().post();

    DataSet locker(&m_other);
    locker.command().setText(QStringLiteral("BEGIN TRAN; UPDATE dbo.Items SET Name = N'theirs' WHERE Id = 1"));
    locker.execute();
    // The test's own bound: a write-back that waited on without limit is stopped after 10 s.
    int waits = 0;
    setBlockingRunner([&](const std::function<void()> &work, const std::function<void()> &cancel) {
        ++waits;
        std::atomic<bool> done{false};
        std::thread watchdog([&] {
            for (int i = 0; i < 100 && !done; ++i)
                QThread::msleep(100);
            if (!done)
                cancel();
        });
        work();
        done = true;
        watchdog.join();
    });
    QElapsedTimer clock;
    clock.start();
    try {
        set.editing().updateBatch();
        QFAIL("the write-back went through a locked row");
    } catch (const DbError &e) {
        QCOMPARE(e.message(),
                 QStringLiteral("Query timeout expired: the command ran longer than 2 seconds."));
    }
    const qint64 waited = clock.elapsed();
    QVERIFY2(waited >= 1500 && waited < 10000, qPrintable(QString::number(waited)));
    QVERIFY(waits >= 1);
    QVERIFY(set.editing().hasPendingChanges());

    locker.command().setText(QStringLiteral("ROLLBACK"));
    locker.execute();
    set.editing().updateBatch();
    QVERIFY(!set.editing().hasPendingChanges());
    QCOMPARE(queryRows(m_other, QStringLiteral("SELECT Name FROM dbo.Items WHERE Id = 1")),
             QStringList{QStringLiteral("mine")});
    m_connection.setCommandTimeout(30);
}

// A data set that sets no time-out of its own (the designer's field lists, the SQL entry's drop)
// runs with its connection's.
void tst_CallWait::dataSetsTakeTheConnectionsTimeOut()
{
    Connection connection;
    connection.setConnectionString(m_database.connectionString());
    connection.setCommandTimeout(1);
    DataSet q(&connection);
    QCOMPARE(q.command().timeout(), 1);
    q.command().setText(QStringLiteral("WAITFOR DELAY '00:00:03'; SELECT 1 AS x"));
    QElapsedTimer clock;
    clock.start();
    try {
        q.open();
        QFAIL("no time-out");
    } catch (const DbError &e) {
        QCOMPARE(e.sqlState(), QStringLiteral("HYT00"));
    }
    QVERIFY(clock.elapsed() < 2800);
    q.command().setTimeout(5); // its own wins
    QCOMPARE(q.command().timeout(), 5);
    q.open();
    QCOMPARE(q.current().asInteger(0), 1);
}

QTEST_MAIN(tst_CallWait)
#include "tst_callwait.moc"
