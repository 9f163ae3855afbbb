// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/DbError.h"
#include "db/OdbcConnectionString.h"
#include "db/OdbcHandle.h"

#include <QtTest>

using namespace db;

// The program's OLE DB-style strings and their ODBC translation.
class TestConnectionString : public QObject
{
    Q_OBJECT
private slots:
    void parsePairs_data();
    void parsePairs();
    void dataSourceForms_data();
    void dataSourceForms();
    void toOdbc_data();
    void toOdbc();
    void noDataSource();
    void valueFreeTdsCannotTake();
    void driverChoice_data();
    void driverChoice();
    void driverPrefixesStripped_data();
    void driverPrefixesStripped();
};

// Joins the parsed pairs as key=value with | between them in parse order, so one string comparison
// checks keys, values, order and count.
static QString flatten(const QList<QPair<QString, QString>> &pairs)
{
    QStringList out;
    for (const auto &[k, v] : pairs)
        out.append(k + QLatin1Char('=') + v);
    return out.join(QLatin1Char('|'));
}

void TestConnectionString::parsePairs_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pairs");
    // Keys come back lower-cased and trimmed; values keep their case.
    QTest::newRow("plain") << "Data Source=srv;Initial Catalog=Shop;" << "data source=srv|initial catalog=Shop";
    QTest::newRow("keys any case, trimmed") << " DATA source = srv ; initial CATALOG=Shop"
                                            << "data source=srv|initial catalog=Shop";
    // Initial Catalog keeps its first position but takes VORN, the later value; the empty pair
    // between them is dropped.
    QTest::newRow("later duplicate wins, first place kept")
        << "Data Source=a;Initial Catalog=Master;Provider=P;;Initial Catalog=VORN;"
        << "data source=a|initial catalog=VORN|provider=P";
    // Empty pieces are dropped, and so is a piece without '='.
    QTest::newRow("empty pairs and no '='") << ";;Data Source=a;;junk;;" << "data source=a";
    // Inside double quotes a semicolon is literal and "" stands for one quote, the form quoted()
    // in the connection tests produces.
    QTest::newRow("double-quoted value with ; and doubled quote")
        << "PASSWORD=\"a;b\"\"c\";User ID=sa" << "password=a;b\"c|user id=sa";
    QTest::newRow("single-quoted value keeps blanks") << "pwd=' x ';uid=u" << "pwd= x |uid=u";
    // The quoted value swallows what looks like a further pair, so no Initial Catalog key appears.
    QTest::newRow("quoted value cannot add a key") << "pwd=\"x;Initial Catalog=evil\"" << "pwd=x;Initial Catalog=evil";
    QTest::newRow("value with '='") << "pwd=a=b" << "pwd=a=b";
    QTest::newRow("empty value") << "Initial Catalog=;Data Source=s" << "initial catalog=|data source=s";
    // Inside braces a semicolon is literal and }} is one brace; a single } closes the value.
    QTest::newRow("braced value with ; and doubled }") << "PWD={a;}}b};UID=sa" << "pwd=a;}b|uid=sa";
    QTest::newRow("braced value cannot add a key") << "Database={x;UID=evil}" << "database=x;UID=evil";
    // With no closing brace, the value runs to the end of the text.
    QTest::newRow("unclosed brace takes the rest") << "pwd={abc;uid=u" << "pwd=abc;uid=u";
    // A brace opens a quoted value only as the value's first character.
    QTest::newRow("brace inside a value is plain") << "uid=a{b;pwd=c" << "uid=a{b|pwd=c";
}

void TestConnectionString::parsePairs()
{
    QFETCH(QString, text);
    QFETCH(QString, pairs);
    QCOMPARE(flatten(parseConnectionString(text)), pairs);
}

void TestConnectionString::dataSourceForms_data()
{
    QTest::addColumn<QString>("dataSource");
    QTest::addColumn<QString>("localDb");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("instance");
    QTest::addColumn<int>("port");
    // In these rows a port of 0 means the data source named none.
    QTest::newRow("host") << "db1.example.org" << "" << "db1.example.org" << "" << 0;
    QTest::newRow("named instance") << "DB1\\SQLEXPRESS" << "" << "DB1" << "SQLEXPRESS" << 0;
    QTest::newRow("host,port") << "10.0.0.5,1533" << "" << "10.0.0.5" << "" << 1533;
    QTest::newRow("tcp:host,port") << "tcp:db1, 1444" << "" << "db1" << "" << 1444;
    QTest::newRow("(local)") << "(local)" << "" << "127.0.0.1" << "" << 0;
    QTest::newRow("(local) instance") << "(LOCAL)\\INST" << "" << "127.0.0.1" << "INST" << 0;
    QTest::newRow("dot") << "." << "" << "127.0.0.1" << "" << 0;
    QTest::newRow("localdb default") << "(localdb)\\ObellocalDB" << "" << "127.0.0.1" << "" << 1433;
    // The (localdb) prefix matches in any case, and the override's host,port text is split like
    // any other data source.
    QTest::newRow("localdb any case, overridden") << "(LocalDB)\\MSSQLLocalDB" << "127.0.0.1,50123"
                                                  << "127.0.0.1" << "" << 50123;
}

void TestConnectionString::dataSourceForms()
{
    QFETCH(QString, dataSource);
    QFETCH(QString, localDb);
    // The second argument plays the part of the LocalDB override; empty means none.
    const ServerAddress a = resolveDataSource(dataSource, localDb);
    QTEST(a.host, "host");
    QTEST(a.instance, "instance");
    QTEST(a.port, "port");
}

void TestConnectionString::toOdbc_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("odbc");
    const int freeTds = int(DriverKind::FreeTds);
    const int microsoft = int(DriverKind::Microsoft);
    // Provider and Persist Security Info add nothing, the later catalog Shop wins, FreeTDS gets
    // the port as a Port key of its own, and every value is braced.
    QTest::newRow("settings string, SQL login")
        << "Data Source=127.0.0.1,1500;Initial Catalog=Master;Provider=SQLOLEDB.1;User ID=SA;"
           "PASSWORD=pw;Persist Security Info=TRUE;Initial Catalog=Shop;"
        << freeTds
        << "Driver={FreeTDS};Server={127.0.0.1};Port=1500;TDS_Version=7.4;ClientCharset=UTF-8;"
           "Database={Shop};UID={SA};PWD={pw};";
    // The ;; before the switch is an empty pair; the later catalog still wins.
    QTest::newRow("database switch suffix")
        << "Data Source=srv;Provider=SQLOLEDB.1;uid=u;pwd=p;;Initial Catalog=VORN" << freeTds
        << "Driver={FreeTDS};Server={srv};TDS_Version=7.4;ClientCharset=UTF-8;Database={VORN};"
           "UID={u};PWD={p};";
    // FreeTDS takes a braced value up to the first "};" as it is; Microsoft's driver reads "}}"
    // as one brace.
    QTest::newRow("braces and ; in values are quoted")
        << "Data Source=srv\\I;User ID=a}b;PASSWORD=\"x;Database=y}\"" << freeTds
        << "Driver={FreeTDS};Server={srv\\I};TDS_Version=7.4;ClientCharset=UTF-8;UID={a}b};"
           "PWD={x;Database=y}};";
    QTest::newRow("braces doubled for microsoft's driver")
        << "Data Source=srv;User ID=a}b;PASSWORD=\"x;Database=y}\"" << microsoft
        << "Driver={ODBC Driver 18 for SQL Server};Server={srv};UID={a}}b};PWD={x;Database=y}}};";
    // Integrated Security becomes Trusted_Connection=Yes, with no UID or PWD.
    QTest::newRow("windows authentication")
        << "Data Source=srv;Integrated Security=SSPI;Persist Security Info=False;Initial Catalog=Shop;"
        << freeTds
        << "Driver={FreeTDS};Server={srv};TDS_Version=7.4;ClientCharset=UTF-8;Database={Shop};"
           "Trusted_Connection=Yes;";
    // Microsoft's driver takes the port inside Server as tcp:host,port instead of a Port key, and
    // gets neither TDS_Version nor ClientCharset.
    QTest::newRow("microsoft driver with port")
        << "Data Source=srv,1500;User ID=sa;PASSWORD=pw;" << microsoft
        << "Driver={ODBC Driver 18 for SQL Server};Server={tcp:srv,1500};UID={sa};PWD={pw};";
    // A Driver key in the input cannot replace the chosen driver; unknown keys are dropped.
    QTest::newRow("provider and unknown keys add nothing")
        << "Provider=SQLNCLI11.1;Data Source=s;Foo=bar;Driver=evil;uid=u;pwd=p" << freeTds
        << "Driver={FreeTDS};Server={s};TDS_Version=7.4;ClientCharset=UTF-8;UID={u};PWD={p};";
}

void TestConnectionString::toOdbc()
{
    QFETCH(QString, text);
    QFETCH(int, kind);
    const DriverChoice driver = kind == int(DriverKind::Microsoft)
        ? DriverChoice{QStringLiteral("ODBC Driver 18 for SQL Server"), DriverKind::Microsoft}
        : DriverChoice{QStringLiteral("FreeTDS"), DriverKind::FreeTds};
    QTEST(toOdbcConnectionString(text, driver, {}), "odbc");
}

void TestConnectionString::noDataSource()
{
    // Without a Data Source there is no server to name, so the translation throws rather than
    // producing a string.
    QVERIFY_THROWS_EXCEPTION(DbError, toOdbcConnectionString(QStringLiteral("Initial Catalog=Shop;"),
                                                             {QStringLiteral("FreeTDS"), DriverKind::FreeTds}, {}));
}

// FreeTDS cannot take "};" inside a value in any form: refused, naming the value, never cut.
void TestConnectionString::valueFreeTdsCannotTake()
{
    const DriverChoice freeTds{QStringLiteral("FreeTDS"), DriverKind::FreeTds};
    try {
        toOdbcConnectionString(QStringLiteral("Data Source=srv;User ID=u;PASSWORD=\"p};w\";"), freeTds, {});
        QFAIL("a password holding \"};\" was passed on");
    } catch (const DbError &e) {
        QVERIFY2(e.message().startsWith(QLatin1String("The password holds \"};\"")), qPrintable(e.message()));
    }
    // The same password passes for Microsoft's driver, because doubling its } keeps }; from
    // closing the braces: p};w becomes {p}};w}.
    const DriverChoice microsoft{QStringLiteral("ODBC Driver 18 for SQL Server"), DriverKind::Microsoft};
    QVERIFY(toOdbcConnectionString(QStringLiteral("Data Source=srv;User ID=u;PASSWORD=\"p};w\";"), microsoft, {})
                .endsWith(QLatin1String("PWD={p}};w};")));
}

void TestConnectionString::driverChoice_data()
{
    QTest::addColumn<QString>("requested");
    QTest::addColumn<QStringList>("registered");
    QTest::addColumn<QString>("driver");
    QTest::addColumn<int>("kind");
    const QString lib = QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so");
    // An empty request takes FreeTDS under its registered name when unixODBC lists it.
    QTest::newRow("registered FreeTDS") << "" << QStringList{"PostgreSQL", "FreeTDS"} << "FreeTDS" << 0;
    // When FreeTDS is not registered, the driver library's path stands in as the driver.
    QTest::newRow("not registered: library path") << "" << QStringList{"PostgreSQL"} << lib << 0;
    QTest::newRow("microsoft by name") << "ODBC Driver 18 for SQL Server" << QStringList{"FreeTDS"}
                                       << "ODBC Driver 18 for SQL Server" << 1;
    // The request matches in any case and yields the registered spelling.
    QTest::newRow("asking for FreeTDS") << "freetds" << QStringList{"FreeTDS"} << "FreeTDS" << 0;
}

void TestConnectionString::driverChoice()
{
    QFETCH(QString, requested);
    QFETCH(QStringList, registered);
    const DriverChoice c = chooseDriver(requested, registered,
                                        QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so"));
    QTEST(c.driver, "driver");
    QTEST(int(c.kind), "kind");
}

void TestConnectionString::driverPrefixesStripped_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("clean");
    // Every leading bracketed prefix is removed, however many there are.
    QTest::newRow("driver and server") << "[FreeTDS][SQL Server]Invalid object name 'x'." << "Invalid object name 'x'.";
    QTest::newRow("manager") << "[unixODBC][Driver Manager]Data source name not found" << "Data source name not found";
    // Brackets that do not open the text are part of the message and stay.
    QTest::newRow("brackets inside the text stay") << "Invalid column name '[a]'." << "Invalid column name '[a]'.";
}

void TestConnectionString::driverPrefixesStripped()
{
    QFETCH(QString, raw);
    QTEST(odbc::stripDriverPrefixes(raw), "clean");
}

QTEST_GUILESS_MAIN(TestConnectionString)
#include "tst_connectionstring.moc"
