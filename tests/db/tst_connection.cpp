// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/TestServer.h"
#include "db/Connection.h"
#include "db/DataSet.h"
#include "db/DbError.h"

#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

using namespace db;

// Connections to the test server through unixODBC and FreeTDS: login, its errors, the schema
// rowsets and switching databases by connection string.
class TestConnection : public QObject
{
    Q_OBJECT
private slots:
    void connectsAndReportsDatabase();
    void loginErrors_data();
    void loginErrors();
    void hostileValuesConnect_data();
    void hostileValuesConnect();
    void unreachableServer();
    void integratedSecurityExplainsKerberos();
    void catalogsInServerOrder();
    void tablesOfShop();
    void databaseSwitchLaterKeyWins();
    void setConnectionStringCloses();
    void localDbReachesConfiguredServer();
    void localDbExplainsWhenNothingAnswers_data();
    void localDbExplainsWhenNothingAnswers();
    // Needs TARNWELL_SOURCE_DIR in the environment, because it starts a server of its own through
    // the repository's script.
    void lostLinkClosesConnection();
};

// Setting a connection string does not connect; open() connects and reports the database that
// Initial Catalog named, and close() empties defaultDatabase() again, so it is only non-empty
// while the connection is open.
void TestConnection::connectsAndReportsDatabase()
{
    Connection c;
    c.setConnectionString(testserver::connectionString(QStringLiteral("Shop")));
    QVERIFY(!c.isOpen());
    c.open();
    QVERIFY(c.isOpen());
    QCOMPARE(c.defaultDatabase(), QStringLiteral("Shop"));
    c.open(); // no-op when open
    c.close();
    QVERIFY(!c.isOpen());
    QCOMPARE(c.defaultDatabase(), QString());
}

namespace {

// A value in the program's connection string: quoted, a quote inside doubled.
QString quoted(const QString &value)
{
    // Example: a"b becomes "a""b", which the parser reads back as a"b; braces and semicolons
    // inside stay as they are.
    return QLatin1Char('"') + QString(value).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

// Opens a fresh connection to master for each statement; execute() suits the server-level
// statements sent here, which return no rows.
void runOnMaster(const QString &sql)
{
    Connection master;
    master.setConnectionString(testserver::connectionString(QStringLiteral("master")));
    DataSet q(&master);
    q.command().setText(sql);
    q.execute();
}

} // namespace

// Passwords and database names holding the characters that connection strings give meaning to
// reach the server unchanged, through the installed driver.
void TestConnection::hostileValuesConnect_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("database");
    QTest::newRow("closing brace") << "p}w" << "tc}x";
    QTest::newRow("closing brace at the end") << "pw}" << "tcx}";
    QTest::newRow("two closing braces") << "p}}w" << "tc}}x";
    QTest::newRow("semicolon and brace") << "p;w}" << "tc;semi}x";
    QTest::newRow("opening brace") << "{pw" << "{tc";
    QTest::newRow("braces both ways") << "{p}w}" << "tc{x}y";
    QTest::newRow("equals sign") << "p=w" << "tc=x";
    QTest::newRow("quotes") << "p'\"w" << "tc'q\"x";
    QTest::newRow("blanks at both ends") << "  p w  " << "tc x";
    QTest::newRow("non-Latin") << QStringLiteral("пароль☃") << QStringLiteral("база");
}

void TestConnection::hostileValuesConnect()
{
    QFETCH(QString, password);
    QFETCH(QString, database);
    // The process id in the name keeps two test runs on one server from creating the same login;
    // each data row creates it and the guard drops it again.
    const QString login = QStringLiteral("tw_hostile_%1").arg(QCoreApplication::applicationPid());
    // T-SQL identifier quoting: wrapped in brackets with each ] doubled, so tc}x becomes [tc}x]
    // and a]b would become [a]]b].
    const auto bracketed = [](QString name) {
        return QLatin1Char('[') + name.replace(QLatin1Char(']'), QLatin1String("]]")) + QLatin1Char(']');
    };
    // The password goes in as an N'' Unicode literal with each single quote doubled, so the quotes
    // row p'"w is sent as N'p''"w', and the non-Latin row keeps its characters.
    runOnMaster(QStringLiteral("CREATE LOGIN %1 WITH PASSWORD = N'%2'")
                    .arg(bracketed(login), QString(password).replace(QLatin1Char('\''), QLatin1String("''"))));
    runOnMaster(QStringLiteral("CREATE DATABASE %1").arg(bracketed(database)));
    // Declared before Connection c and DataSet q, so at scope end those two are destroyed first
    // and only then do the drops run; the guard also runs when a QCOMPARE returns early, so the
    // login and database never outlive the row.
    const auto cleanup = qScopeGuard([&] {
        runOnMaster(QStringLiteral("DROP DATABASE %1").arg(bracketed(database)));
        runOnMaster(QStringLiteral("DROP LOGIN %1").arg(bracketed(login)));
    });

    Connection c;
    // Built by hand in the program's own form so that the password and database name pass through
    // quoted(); the row passes only if parsing, the ODBC translation and the driver hand them to
    // the server unchanged.
    c.setConnectionString(QStringLiteral("Data Source=%1,%2;Provider=SQLOLEDB.1;User ID=%3;PASSWORD=%4;"
                                         "Initial Catalog=%5;")
                              .arg(testserver::host()).arg(testserver::port())
                              .arg(login, quoted(password), quoted(database)));
    c.open();
    DataSet q(&c);
    q.command().setText(QStringLiteral("SELECT DB_NAME()"));
    q.open();
    // DB_NAME() shows the server opened exactly the database that was asked for, not one with an
    // altered name.
    QCOMPARE(q.value(0, 0).toString(), database);
}

void TestConnection::loginErrors_data()
{
    QTest::addColumn<QString>("connectionString");
    QTest::addColumn<int>("nativeError");
    QTest::addColumn<QString>("message");
    // Only server and provider; each row appends its own credentials and catalog.
    const QString base = QStringLiteral("Data Source=%1,%2;Provider=SQLOLEDB.1;")
                             .arg(testserver::host()).arg(testserver::port());
    QTest::newRow("wrong password") << base + QStringLiteral("User ID=sa;PASSWORD=wrong;Initial Catalog=Shop;")
                                    << 18456 << "Login failed for user 'sa'.";
    QTest::newRow("unknown login") << base + QStringLiteral("User ID=nobody;PASSWORD=x;")
                                   << 18456 << "Login failed for user 'nobody'.";
    // Here the login itself is accepted but the database does not exist, so the server answers
    // with a different native error from the two refused logins.
    QTest::newRow("unknown database")
        << base + QStringLiteral("User ID=sa;PASSWORD=%1;Initial Catalog=NoSuchDb;").arg(testserver::password())
        << 4060 << "Cannot open database \"NoSuchDb\" requested by the login. The login failed.";
}

void TestConnection::loginErrors()
{
    QFETCH(QString, connectionString);
    QFETCH(int, nativeError);
    QFETCH(QString, message);
    Connection c;
    c.setConnectionString(connectionString);
    try {
        c.open();
        QFAIL("the login should fail");
    } catch (const DbError &e) {
        QCOMPARE(e.nativeError(), nativeError);
        // Only the start is compared, so text after the server's message does not fail the row.
        QVERIFY2(e.message().startsWith(message), qPrintable(e.message()));
        QVERIFY2(!e.message().contains(QLatin1Char('[')), qPrintable(e.message())); // no driver prefixes
        // A refused login still carries an SQLSTATE, not only a message.
        QVERIFY(!e.sqlState().isEmpty());
    }
    QVERIFY(!c.isOpen());
}

void TestConnection::unreachableServer()
{
    Connection c;
    c.setConnectionString(QStringLiteral("Data Source=127.0.0.1,1;User ID=sa;PASSWORD=x;")); // nothing listens
    try {
        c.open();
        QFAIL("must fail");
    } catch (const DbError &e) {
        // The driver's explanation of an unavailable server must survive, while the word Adaptive
        // must not reach the message.
        QVERIFY2(e.message().contains(QStringLiteral("the SQL Server is unavailable")), qPrintable(e.message()));
        QVERIFY(!e.message().contains(QStringLiteral("Adaptive")));
    }
}

void TestConnection::integratedSecurityExplainsKerberos()
{
    // No Kerberos ticket here: the error must say what Windows authentication needs on Linux.
    Connection c;
    // No User ID or PASSWORD is given, so the failure can only come from the missing ticket; the
    // message must name both the ticket and the SQL Server login that avoids it.
    c.setConnectionString(QStringLiteral("Data Source=%1,%2;Integrated Security=SSPI;"
                                         "Persist Security Info=False;Initial Catalog=Shop;")
                              .arg(testserver::host())
                              .arg(testserver::port()));
    try {
        c.open();
        QFAIL("must fail without a ticket");
    } catch (const DbError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("Kerberos ticket")), qPrintable(e.message()));
        QVERIFY(e.message().contains(QStringLiteral("SQL Server login")));
    }
}

void TestConnection::catalogsInServerOrder()
{
    Connection c;
    c.setConnectionString(testserver::connectionString());
    QStringList names = c.catalogs(); // opens the connection when needed
    QVERIFY2(names.contains(QStringLiteral("master")), qPrintable(names.join(',')));
    QVERIFY(names.contains(QStringLiteral("Shop")));
    QVERIFY(names.contains(QStringLiteral("VORN")));
    // removeDuplicates() returns how many entries it removed, so zero proves each catalog is
    // listed once.
    QCOMPARE(names.removeDuplicates(), 0);
}

void TestConnection::tablesOfShop()
{
    Connection c;
    c.setConnectionString(testserver::connectionString(QStringLiteral("Shop")));
    // c is never opened here, so tables() has to connect on its own.
    const QList<TableInfo> tables = c.tables();
    // Returns a pointer into tables, which lives until the end of the test; nullptr when no entry
    // has that schema and name.
    const auto find = [&](const QString &schema, const QString &name) -> const TableInfo * {
        for (const TableInfo &t : tables)
            if (t.schema == schema && t.name == name)
                return &t;
        return nullptr;
    };
    const TableInfo *customers = find(QStringLiteral("dbo"), QStringLiteral("Customers"));
    QVERIFY(customers);
    QCOMPARE(customers->type, QStringLiteral("TABLE"));
    const TableInfo *view = find(QStringLiteral("dbo"), QStringLiteral("CustomerOrders"));
    QVERIFY(view);
    QCOMPARE(view->type, QStringLiteral("VIEW"));
    // A table whose name holds a dot must come back whole under dbo, not split into schema and
    // table.
    QVERIFY(find(QStringLiteral("dbo"), QStringLiteral("a.b")));
    QVERIFY(find(QStringLiteral("dbo"), QStringLiteral("AllTypes")));
    // Each entry's type must be one of these four; any other type fails with its name printed.
    for (const TableInfo &t : tables)
        QVERIFY2(QStringList({"TABLE", "VIEW", "SYSTEM TABLE", "SYSTEM VIEW"}).contains(t.type), qPrintable(t.type));
}

void TestConnection::databaseSwitchLaterKeyWins()
{
    // The settings builder's short string plus a database switch: "Initial Catalog" appears
    // twice and the later one must win.
    Connection c;
    c.setConnectionString(testserver::connectionString(QStringLiteral("Master"))
                          + QStringLiteral(";Initial Catalog=VORN"));
    c.open();
    // The connection reports the later catalog, and the DB_NAME() query below checks that the
    // server agrees.
    QCOMPARE(c.defaultDatabase(), QStringLiteral("VORN"));
    DataSet q(&c);
    q.command().setText(QStringLiteral("SELECT DB_NAME() AS Name"));
    q.open();
    QCOMPARE(q.current().asString(QStringLiteral("Name")), QStringLiteral("VORN"));
}

void TestConnection::setConnectionStringCloses()
{
    Connection c;
    c.setConnectionString(testserver::connectionString(QStringLiteral("Shop")));
    c.open();
    // An empty string closes the open connection at once.
    c.setConnectionString(QString());
    QVERIFY(!c.isOpen());
    c.setConnectionString(testserver::connectionString(QStringLiteral("VORN")));
    // The stored string is handed back as it was set, not in its ODBC translation.
    QCOMPARE(c.connectionString(), testserver::connectionString(QStringLiteral("VORN")));
    c.open();
    QCOMPARE(c.defaultDatabase(), QStringLiteral("VORN"));
}

void TestConnection::localDbReachesConfiguredServer()
{
    // The program's always-listed LocalDB instance, with the string the settings builder makes.
    qputenv("TARNWELL_LOCALDB", QStringLiteral("127.0.0.1,%1").arg(testserver::port()).toUtf8());
    Connection c;
    // Initial Catalog appears twice and the provider differs from the other tests;
    // TARNWELL_LOCALDB alone decides which server the LocalDB name reaches.
    c.setConnectionString(QStringLiteral("Data Source=(localdb)\\ObellocalDB;Initial Catalog=VORN;"
                                         "Provider=SQLNCLI11.1;User ID=sa;PASSWORD=%1;"
                                         "Persist Security Info=TRUE;Initial Catalog=VORN;")
                              .arg(testserver::password()));
    c.open();
    QCOMPARE(c.defaultDatabase(), QStringLiteral("VORN"));
    qunsetenv("TARNWELL_LOCALDB");
}

// Nothing answering for LocalDB gets a plain explanation ahead of the driver's text; a server
// that answers and refuses the login, or an ordinary server that is down, does not.
void TestConnection::localDbExplainsWhenNothingAnswers_data()
{
    QTest::addColumn<QString>("dataSource");
    QTest::addColumn<QString>("localDbTarget");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("messageStart");
    // The test server's own address, used as the LocalDB target in the row where something
    // answers.
    const QString server = QStringLiteral("127.0.0.1,%1").arg(testserver::port());
    // The expected explanation names the data source and the target it stood for, tells which
    // variable to set, and ends with a newline before the driver's own text.
    QTest::newRow("nothing listens at the LocalDB target")
        << "(localdb)\\ObellocalDB" << "127.0.0.1,1" << "x"
        << "No LocalDB instance runs on this machine: \"(localdb)\\ObellocalDB\" stands for the "
           "server at 127.0.0.1,1, and none answers there. Set the environment variable "
           "TARNWELL_LOCALDB to host,port to point it at a SQL Server.\n";
    QTest::newRow("LocalDB target answers, login refused")
        << "(localdb)\\ObellocalDB" << server << "wrong" << "Login failed for user 'sa'.";
    // An empty messageStart matches any message; the count check below then demands that the
    // message never mentions LocalDB.
    QTest::newRow("ordinary server down") << "127.0.0.1,1" << "" << "x" << "";
}

void TestConnection::localDbExplainsWhenNothingAnswers()
{
    QFETCH(QString, dataSource);
    QFETCH(QString, localDbTarget);
    QFETCH(QString, password);
    QFETCH(QString, messageStart);
    qputenv("TARNWELL_LOCALDB", localDbTarget.toUtf8());
    // The guard unsets the variable however the row ends, so one row's target cannot leak into the
    // next row or test.
    const auto unset = qScopeGuard([] { qunsetenv("TARNWELL_LOCALDB"); });
    Connection c;
    c.setConnectionString(QStringLiteral("Data Source=%1;Provider=SQLNCLI11.1;User ID=sa;PASSWORD=%2;")
                              .arg(dataSource, password));
    try {
        c.open();
        QFAIL("must fail");
    } catch (const DbError &e) {
        QVERIFY2(e.message().startsWith(messageStart), qPrintable(e.message()));
        // LocalDB must occur exactly as often as in the expected start: once in the first row,
        // never in the other two, whatever the driver says.
        QCOMPARE(e.message().count(QStringLiteral("LocalDB")), messageStart.count(QStringLiteral("LocalDB")));
    }
}

void TestConnection::lostLinkClosesConnection()
{
    // A server of this test's own, stopped under an open connection.
    QTemporaryDir dir;
    // The script starts a private server and leaves its port and password as files in dir, so
    // stopping it leaves the shared test server running.
    const QString script = qEnvironmentVariable("TARNWELL_SOURCE_DIR") + QStringLiteral("/scripts/testserver.sh");
    QCOMPARE(QProcess::execute(script, {QStringLiteral("start"), dir.path()}), 0);
    // Reads one of those files, trimmed; an unreadable file gives an empty string, and then the
    // open below fails.
    const auto runFile = [&](const char *name) {
        QFile f(dir.filePath(QLatin1String(name)));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
    };
    Connection c;
    c.setConnectionString(QStringLiteral("Data Source=127.0.0.1,%1;User ID=sa;PASSWORD=%2;Initial Catalog=Shop;")
                              .arg(runFile("port"), runFile("password")));
    c.open();
    QProcess::execute(script, {QStringLiteral("stop"), dir.path()});
    // Gives the server time to go down before the query is sent.
    QTest::qWait(300);
    DataSet q(&c);
    q.command().setText(QStringLiteral("SELECT 1 AS a"));
    try {
        q.open();
        QFAIL("the server is gone");
    } catch (const DbError &e) {
        // 08S01 is the ODBC SQLSTATE for a communication link failure.
        QCOMPARE(e.sqlState(), QStringLiteral("08S01"));
    }
    QVERIFY(!c.isOpen()); // the next command connects afresh instead of reusing a dead link
}

QTEST_GUILESS_MAIN(TestConnection)
#include "tst_connection.moc"
