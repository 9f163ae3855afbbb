// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/ServerDiscovery.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QTemporaryDir>
#include <QTest>

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace db;

namespace {

// A SQL Browser on 127.0.0.1 and a free UDP port: records every request and answers each with
// the given datagrams (none: it stays silent). The first request can be answered last.
class FakeBrowser
{
public:
    explicit FakeBrowser(QList<QByteArray> answers, bool answerFirstLast = false)
        : m_answers(std::move(answers)), m_answerFirstLast(answerFirstLast)
    {
        m_fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0
            || ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&a), &len) != 0)
            qFatal("fake browser: cannot bind a loopback UDP port");
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { run(); });
    }
    ~FakeBrowser()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_fd);
    }
    quint16 port() const { return m_port; }
    QList<QByteArray> requests() const
    {
        QMutexLocker lock(&m_mutex);
        return m_requests;
    }

private:
    void run()
    {
        char buffer[2048];
        while (!m_stop) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            sockaddr_storage from{};
            socklen_t len = sizeof from;
            const ssize_t n = ::recvfrom(m_fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr *>(&from), &len);
            if (n < 0)
                continue;
            {
                QMutexLocker lock(&m_mutex);
                m_requests.append(QByteArray(buffer, n));
            }
            if (m_answerFirstLast && !m_held) {
                m_held = true;
                m_heldFrom = from;
                m_heldLen = len;
                continue;
            }
            answer(from, len);
            if (m_held) {
                answer(m_heldFrom, m_heldLen);
                m_answerFirstLast = false;
            }
        }
    }
    void answer(const sockaddr_storage &to, socklen_t len)
    {
        for (const QByteArray &datagram : m_answers)
            ::sendto(m_fd, datagram.constData(), datagram.size(), 0, reinterpret_cast<const sockaddr *>(&to), len);
    }

    QList<QByteArray> m_answers;
    bool m_answerFirstLast;
    bool m_held = false;
    sockaddr_storage m_heldFrom{};
    socklen_t m_heldLen = 0;
    int m_fd = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    mutable QMutex m_mutex;
    QList<QByteArray> m_requests;
    std::thread m_thread;
};

QByteArray svrResp(const QByteArray &text)
{
    QByteArray datagram(1, '\x05');
    datagram.append(char(text.size() & 0xFF));
    datagram.append(char(text.size() >> 8));
    return datagram + text;
}

const QByteArray DefaultInstance = "ServerName;DBHOST;InstanceName;MSSQLSERVER;IsClustered;No;Version;16.0.1000.6;tcp;1433;;";
const QByteArray NamedInstance = "ServerName;DBHOST;InstanceName;SQLEXPRESS;IsClustered;No;Version;15.0.2000.5;tcp;50123;np;\\\\DBHOST\\pipe\\MSSQL$SQLEXPRESS\\sql\\query;;";

// Options that reach no file of this machine and nothing but the fake browser.
DiscoveryOptions loopbackOnly(quint16 port, int timeoutMs)
{
    DiscoveryOptions options;
    options.port = port;
    options.timeoutMs = timeoutMs;
    options.readConfigFiles = false;
    return options;
}

} // namespace

class TestServerDiscovery : public QObject
{
    Q_OBJECT

private slots:
    void parseResponse_data();
    void parseResponse();
    void dataSourceName_data();
    void dataSourceName();
    void settingsKeys_data();
    void settingsKeys();
    void hostsInSourceOrder();
    void serverHost_data();
    void serverHost();
    void filterRows();
    void answersBecomeNames();
    void rowsFollowHostOrder();
    void silentBrowserTimesOut();
    void refusedPortEndsEarly();
};

void TestServerDiscovery::parseResponse_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<QStringList>("instances"); // server/instance/port

    QTest::newRow("default instance") << svrResp(DefaultInstance) << QStringList{"DBHOST/MSSQLSERVER/1433"};
    QTest::newRow("several instances")
        << svrResp(DefaultInstance + NamedInstance)
        << QStringList{"DBHOST/MSSQLSERVER/1433", "DBHOST/SQLEXPRESS/50123"};
    QTest::newRow("keys in another case")
        << svrResp("servername;H;instancename;I;TCP;1;;") << QStringList{"H/I/1"};
    QTest::newRow("record without server name skipped")
        << svrResp("InstanceName;X;tcp;1;;" + DefaultInstance) << QStringList{"DBHOST/MSSQLSERVER/1433"};
    QTest::newRow("truncated") << svrResp(DefaultInstance).chopped(5) << QStringList();
    QTest::newRow("not an answer") << QByteArray("\x03") << QStringList();
    QTest::newRow("wrong type byte") << QByteArray(svrResp(DefaultInstance)).replace(0, 1, "\x04") << QStringList();
    QTest::newRow("empty") << QByteArray() << QStringList();
}

void TestServerDiscovery::parseResponse()
{
    QFETCH(QByteArray, datagram);
    QFETCH(QStringList, instances);
    QStringList found;
    for (const BrowserInstance &i : sqlbrowser::parseResponse(datagram))
        found.append(i.serverName + u'/' + i.instanceName + u'/' + i.tcpPort);
    QCOMPARE(found, instances);
}

void TestServerDiscovery::dataSourceName_data()
{
    QTest::addColumn<QString>("instance");
    QTest::addColumn<QString>("name");
    QTest::newRow("default instance") << "MSSQLSERVER" << "db1";
    QTest::newRow("default instance, any case") << "mssqlserver" << "db1";
    QTest::newRow("no instance name") << "" << "db1";
    QTest::newRow("named instance") << "SQLEXPRESS" << "db1\\SQLEXPRESS";
}

void TestServerDiscovery::dataSourceName()
{
    QFETCH(QString, instance);
    QFETCH(QString, name);
    QCOMPARE(sqlbrowser::dataSourceName(QStringLiteral("db1"), instance), name);
}

void TestServerDiscovery::settingsKeys_data()
{
    QTest::addColumn<QString>("hosts");
    QTest::addColumn<QString>("broadcastKey");
    QTest::addColumn<QStringList>("extraHosts");
    QTest::addColumn<bool>("broadcast");
    QTest::addColumn<QString>("configKey");
    QTest::addColumn<bool>("readConfigFiles");

    QTest::newRow("nothing set: only this machine and listed hosts")
        << "" << "" << QStringList() << false << "" << false;
    QTest::newRow("hosts trimmed, empty entries dropped") << " db1, db2\\INST ,,db3 " << "NO"
                                                         << QStringList{"db1", "db2\\INST", "db3"} << false
                                                         << "NO" << false;
    QTest::newRow("YES broadcasts") << "" << "YES" << QStringList() << true << "" << false;
    QTest::newRow("yes in another case does not") << "" << "yes" << QStringList() << false << "yes" << false;
    QTest::newRow("YES asks the configuration files' hosts") << "" << "" << QStringList() << false << "YES"
                                                             << true;
}

void TestServerDiscovery::settingsKeys()
{
    QFETCH(QString, hosts);
    QFETCH(QString, broadcastKey);
    QFETCH(QStringList, extraHosts);
    QFETCH(bool, broadcast);
    QFETCH(QString, configKey);
    QFETCH(bool, readConfigFiles);
    const DiscoveryOptions options = DiscoveryOptions::fromSettings(hosts, broadcastKey, configKey);
    QCOMPARE(options.extraHosts, extraHosts);
    QCOMPARE(options.broadcast, broadcast);
    QCOMPARE(options.readConfigFiles, readConfigFiles);
    QCOMPARE(options.port, quint16(1434));
}

void TestServerDiscovery::hostsInSourceOrder()
{
    QTemporaryDir dir;
    const auto write = [&](const QString &name, const QByteArray &text) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write fixture");
        file.write(text);
        return file.fileName();
    };
    const QString freetds = write(QStringLiteral("freetds.conf"),
        "[global]\n\ttds version = auto\n\thost = not-a-server\n"
        "# a commented server\n;\thost = commented\n"
        "[egServer73]\n\thost = ntmachine.domain.com\n\tport = 1433\n\ttds version = 7.3\n"
        "[sybase]\n\thost = ase.example\n\ttds version = 5.0\n"
        "[Shop]\n\thost = tds1.example\n\tport = 1433\n\ttds version = 7.4\n"
        "[Second]\n\tHost = TDS2.example\n"
        "[again]\n\thost = tds1.EXAMPLE\n");
    const QString systemOdbc = write(QStringLiteral("odbc.ini"),
        "[ODBC Data Sources]\nShop = FreeTDS\n"
        "[Shop]\nDriver = FreeTDS\nServer = tcp:odbc1.example,1433\n"
        "[Pg]\nDriver = PostgreSQL Unicode\nServername = pg.example\nServer = pg.example\n"
        "[Ms]\nDriver = ODBC Driver 18 for SQL Server\nServer = odbc2.example\\INST\n");
    const QString userOdbc = write(QStringLiteral("user-odbc.ini"),
        "[Lib]\nDriver = /usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so\nServer = (local)\n"
        "[Addr]\nDriver = FreeTDS\nAddress = odbc3.example\n");

    DiscoveryOptions options = DiscoveryOptions::fromSettings(QStringLiteral("extra1.example, odbc1.example"),
                                                              QString(), QStringLiteral("YES"));
    options.freetdsConfFiles = {freetds, dir.filePath(QStringLiteral("missing.conf"))};
    options.odbcIniFiles = {systemOdbc, userOdbc};
    QCOMPARE(discoveryHosts(options),
             QStringList({"127.0.0.1", "tds1.example", "TDS2.example", "odbc1.example", "odbc2.example",
                          "odbc3.example", "extra1.example"}));

    options.askLocalHost = false;
    options.readConfigFiles = false;
    QCOMPARE(discoveryHosts(options), QStringList({"extra1.example", "odbc1.example"}));
}

void TestServerDiscovery::serverHost_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("host");
    QTest::newRow("plain") << " db1 " << "db1";
    QTest::newRow("instance") << "db1\\SQLEXPRESS" << "db1";
    QTest::newRow("port") << "db1,1433" << "db1";
    QTest::newRow("tcp prefix") << "TCP:db1,1433" << "db1";
    QTest::newRow("(local)") << "(local)\\X" << "127.0.0.1";
    QTest::newRow("dot") << "." << "127.0.0.1";
    QTest::newRow("empty") << "" << "";
}

void TestServerDiscovery::serverHost()
{
    QFETCH(QString, server);
    QFETCH(QString, host);
    QCOMPARE(db::serverHost(server), host);
}

void TestServerDiscovery::filterRows()
{
    QStringList names{QStringLiteral("ALREADY")};
    appendDataSourceNames(names, {{QStringLiteral("db1"), 1},
                                  {QStringLiteral("enumerator"), 2},
                                  {QString(), 1},
                                  {QStringLiteral("DB1"), 1},
                                  {QStringLiteral("already"), 1},
                                  {QStringLiteral("db1\\SQLEXPRESS"), 1}});
    QCOMPARE(names, QStringList({"ALREADY", "db1", "db1\\SQLEXPRESS", "(localdb)\\ObellocalDB"}));

    QStringList empty;
    appendDataSourceNames(empty, {});
    QCOMPARE(empty, QStringList{"(localdb)\\ObellocalDB"});
}

void TestServerDiscovery::answersBecomeNames()
{
    FakeBrowser browser({svrResp(DefaultInstance + NamedInstance)});
    DiscoveryOptions options = loopbackOnly(browser.port(), 3000);
    options.extraHosts = {QStringLiteral("127.0.0.1\\SQLEXPRESS")}; // the same host: asked once

    QStringList names;
    listAvailableSqlServers(names, options);
    QCOMPARE(names, QStringList({"127.0.0.1", "127.0.0.1\\SQLEXPRESS", "(localdb)\\ObellocalDB"}));
    QCOMPARE(browser.requests(), QList<QByteArray>{QByteArray("\x03")});
}

// "127.1" is another spelling of 127.0.0.1: two hosts, one browser, and the first host's answer
// arrives last.
void TestServerDiscovery::rowsFollowHostOrder()
{
    FakeBrowser browser({svrResp(NamedInstance)}, true);
    DiscoveryOptions options = loopbackOnly(browser.port(), 3000);
    options.extraHosts = {QStringLiteral("127.1")};

    QStringList names;
    listAvailableSqlServers(names, options);
    QCOMPARE(names, QStringList({"127.0.0.1\\SQLEXPRESS", "127.1\\SQLEXPRESS", "(localdb)\\ObellocalDB"}));
    QCOMPARE(browser.requests().size(), 2);
}

void TestServerDiscovery::silentBrowserTimesOut()
{
    FakeBrowser browser({});
    QStringList names;
    listAvailableSqlServers(names, loopbackOnly(browser.port(), 300));
    QCOMPARE(names, QStringList{"(localdb)\\ObellocalDB"});
    QCOMPARE(browser.requests().size(), 1);
}

void TestServerDiscovery::refusedPortEndsEarly()
{
    quint16 port = 0;
    {
        FakeBrowser closed({}); // learn a free port, then let it close again
        port = closed.port();
    }
    QElapsedTimer clock;
    clock.start();
    QStringList names;
    listAvailableSqlServers(names, loopbackOnly(port, 20000));
    QCOMPARE(names, QStringList{"(localdb)\\ObellocalDB"});
    QVERIFY2(clock.elapsed() < 10000, "a refused request should not wait for the whole time-out");
}

QTEST_GUILESS_MAIN(TestServerDiscovery)
#include "tst_serverdiscovery.moc"
