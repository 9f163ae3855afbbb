// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/ColumnBlock.h"
#include "db/Connection.h"
#include "db/DataSet.h"
#include "db/DbError.h"
#include "db/ForwardQuery.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <future>
#include <thread>

using namespace db;

// The server dies in the middle of a large fetch: the reader ends with a clear error in bounded
// time, the data set is left closed and empty, and the next command connects afresh. The tests
// kill a test server of their own, never the one the other tests share.
class TestServerKilled : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void dataSetOpenFailsAndNextCommandReconnects();
    void forwardFetchFails();
    void queryToolExitsWithTheError();

private:
    bool startServer();
    QString connectionString() const;
    void killServer();

    QTemporaryDir m_dir;
    QProcess m_server;
    QString m_password = QStringLiteral("Tw-killed-%1").arg(QCoreApplication::applicationPid());
    int m_port = 0; // 0 until the first start picks a free one; kept for the restarts
};

namespace {

// About a million rows of some width: far more than one block, and seconds of the server's work.
const QString LargeQuery = QStringLiteral(
    "SELECT a.d AS a, b.d AS b, c.d AS c, e.d AS e, f.d AS f, g.d AS g, "
    "N'a few words to make every row a little wider' AS t "
    "FROM dbo.Digits a, dbo.Digits b, dbo.Digits c, dbo.Digits e, dbo.Digits f, dbo.Digits g");

// Runs work on a thread of its own and gives it 30 seconds: a reader that hangs on a dead server
// must fail the test at once. A thread still hanging cannot be stopped, so the process ends there.
template<class Result>
Result withinThirtySeconds(std::function<Result()> work)
{
    auto task = std::make_shared<std::packaged_task<Result()>>(std::move(work));
    std::future<Result> done = task->get_future();
    std::thread([task] { (*task)(); }).detach();
    if (done.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        qCritical("FAIL: the reader did not end within 30 seconds of the server's death");
        std::_Exit(3);
    }
    return done.get();
}

bool isClearLossMessage(const QString &message)
{
    return message == QStringLiteral("The connection to the server was lost.");
}

} // namespace

bool TestServerKilled::startServer()
{
    m_server.setProgram(QStringLiteral("/usr/bin/python3"));
    m_server.setArguments({qEnvironmentVariable("TARNWELL_SOURCE_DIR") + QStringLiteral("/testserver/server.py"),
                           QStringLiteral("--port"), QString::number(m_port), QStringLiteral("--data"),
                           m_dir.filePath(QStringLiteral("data")), QStringLiteral("--sa-password"), m_password,
                           QStringLiteral("--sample")});
    m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_server.start();
    if (!m_server.waitForStarted(10000))
        return false;
    QElapsedTimer waited;
    waited.start();
    // The port may still be held for a moment after a kill; the server says when it listens.
    while (waited.elapsed() < 30000) {
        if (m_server.canReadLine() || m_server.waitForReadyRead(200)) {
            const QString line = QString::fromUtf8(m_server.readLine()).trimmed();
            if (line.startsWith(QStringLiteral("listening on 127.0.0.1:"))) {
                m_port = line.section(QLatin1Char(':'), -1).toInt();
                return true;
            }
        }
        if (m_server.state() == QProcess::NotRunning)
            return false;
    }
    return false;
}

QString TestServerKilled::connectionString() const
{
    return QStringLiteral("Data Source=127.0.0.1,%1;Provider=SQLOLEDB.1;User ID=sa;PASSWORD=%2;"
                          "Initial Catalog=Shop;")
        .arg(m_port)
        .arg(m_password);
}

// As a crash: no goodbye on the wire.
void TestServerKilled::killServer()
{
    if (m_server.state() != QProcess::NotRunning) {
        m_server.kill();
        m_server.waitForFinished(10000);
    }
}

void TestServerKilled::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(startServer());
    Connection connection;
    connection.setConnectionString(connectionString());
    DataSet q(&connection);
    q.command().setText(QStringLiteral("CREATE TABLE dbo.Digits (d int NOT NULL PRIMARY KEY); "
                                    "INSERT INTO dbo.Digits VALUES (0), (1), (2), (3), (4), (5), (6), (7), (8), (9)"));
    q.execute();
}

void TestServerKilled::cleanupTestCase()
{
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        if (!m_server.waitForFinished(10000))
            killServer();
    }
}

// Every test starts with the server up, at the same address as before.
void TestServerKilled::init()
{
    if (m_server.state() == QProcess::NotRunning)
        QVERIFY(startServer());
}

// The grid's path: the data set reads every row while it opens. The server dies a moment into
// that read.
void TestServerKilled::dataSetOpenFailsAndNextCommandReconnects()
{
    Connection connection;
    connection.setConnectionString(connectionString());
    DataSet q(&connection);
    q.command().setText(QStringLiteral("SELECT 1 AS one"));
    q.open(); // connected and working
    q.close();

    q.command().setText(LargeQuery);
    const qint64 pid = m_server.processId();
    std::thread killer([pid] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        ::kill(static_cast<pid_t>(pid), SIGKILL);
    });
    QElapsedTimer took;
    took.start();
    const QString error = withinThirtySeconds<QString>([&q]() {
        try {
            q.open();
        } catch (const DbError &e) {
            return e.message();
        }
        return QString();
    });
    killer.join();
    m_server.waitForFinished(10000);
    QVERIFY2(!error.isEmpty(), "the open ran to its end before the server died: make the query larger");
    QVERIFY2(took.elapsed() > 1000, qPrintable(error)); // it failed because the server died
    QVERIFY2(isClearLossMessage(error), qPrintable(error));

    // Nothing of the broken read stays; the dead link is closed.
    QVERIFY(!q.isActive());
    QCOMPARE(q.recordCount(), 0);
    QVERIFY(!connection.isOpen());

    // The server is back: the next command on the same connection object connects afresh.
    QVERIFY(startServer());
    q.command().setText(QStringLiteral("SELECT COUNT(*) AS n FROM dbo.Digits"));
    q.open();
    QCOMPARE(q.value(0, 0).toInt(), 10);
    QVERIFY(connection.isOpen());
}

// tarnwell-query's path: blocks of rows handed on as they come. The server dies after the first.
void TestServerKilled::forwardFetchFails()
{
    Connection connection;
    connection.setConnectionString(connectionString());
    ForwardQuery query(connection);
    QVERIFY(query.open(LargeQuery));
    const ColumnBlock *first = query.fetchColumns();
    QVERIFY(first);
    QVERIFY(first->rowCount() > 0);
    killServer();
    const QString error = withinThirtySeconds<QString>([&query]() {
        try {
            while (query.fetchColumns()) {
            }
            query.close();
        } catch (const DbError &e) {
            return e.message();
        }
        return QString();
    });
    QVERIFY2(isClearLossMessage(error), qPrintable(error));
}

// The user's door: the tool is printing rows when the server dies; it stops with the error on
// standard error and exit code 1, in bounded time.
void TestServerKilled::queryToolExitsWithTheError()
{
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TARNWELL_PASSWORD"), m_password);
    tool.setProcessEnvironment(env);
    tool.start(qEnvironmentVariable("TARNWELL_BINARY_DIR") + QStringLiteral("/src/tarnwell-query"),
               {QStringLiteral("-S"),
                QStringLiteral("Data Source=127.0.0.1,%1;User ID=sa;Initial Catalog=Shop;").arg(m_port),
                QStringLiteral("-q"), LargeQuery});
    QByteArray out;
    QElapsedTimer waited;
    waited.start();
    while (out.size() < 100000 && waited.elapsed() < 30000 && tool.state() != QProcess::NotRunning) {
        tool.waitForReadyRead(200);
        out += tool.readAllStandardOutput();
    }
    QVERIFY2(out.size() >= 100000, "the tool printed no rows");
    killServer();
    // Read on, so the tool never waits on a full pipe.
    while (tool.state() != QProcess::NotRunning && waited.elapsed() < 60000) {
        tool.waitForReadyRead(200);
        tool.readAllStandardOutput();
    }
    if (tool.state() != QProcess::NotRunning) {
        tool.kill();
        tool.waitForFinished();
        QFAIL("the tool did not end after the server died");
    }
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tool.exitCode(), 1);
    const QString err = QString::fromUtf8(tool.readAllStandardError()).trimmed();
    QVERIFY2(isClearLossMessage(err), qPrintable(err));
}

QTEST_GUILESS_MAIN(TestServerKilled)
#include "tst_serverkilled.moc"
