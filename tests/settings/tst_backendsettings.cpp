// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/BackendSettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using connection::BackendSettings;
using connection::DialogChoice;

// Each slot builds a fresh BackendSettings from ini files that writeIni puts in one temporary
// folder. That folder lives as long as the test object, and QTemporaryDir removes it at the end by
// default.
class TestBackendSettings : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void settingsBuilder_data();
    void settingsBuilder();
    void missingFileChangesNothing();
    void loginPromptOnlyEverSwitchesOn();
    void otherKeysAreRead();
    void commandTimeout_data();
    void commandTimeout();
    void keepSessionRoundTrip();
    void instanceBuilder_data();
    void instanceBuilder();
    void dialogChoiceRecorded();

private:
    // Each call writes a new numbered file, so earlier paths stay valid and never collide. The
    // body is appended raw and must bring its own CRLF line ends.
    QString writeIni(const QByteArray &body);
    QTemporaryDir m_dir;
    // Counts the files written; the first gets 1.
    int m_files = 0;
};

QString TestBackendSettings::writeIni(const QByteArray &body)
{
    const QString path = m_dir.filePath(QStringLiteral("SQLBackend%1.ini").arg(++m_files));
    QFile file(path);
    // qFatal stops the whole run, since no later test could read its settings without the file.
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    // A ';' comment line and the [SQLBackend] section head come before the body, each ending in
    // CRLF.
    file.write("; test settings\r\n[SQLBackend]\r\n" + body);
    return path;
}

void TestBackendSettings::init()
{
    // Qt Test calls init before each test function, so every slot starts with a checked folder.
    QVERIFY(m_dir.isValid());
}

void TestBackendSettings::settingsBuilder_data()
{
    // The full string is the short string with a second Initial Catalog appended, and database is
    // the SQLDatabaseName left after the read.
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("shortString");
    QTest::addColumn<QString>("fullString");
    QTest::addColumn<QString>("database");

    const QString localSSPI = QStringLiteral(
        "Data Source=(localdb)\\ObellocalDB;Initial Catalog=Sales;Provider=SQLNCLI11.1;"
        "Integrated Security=SSPI;Persist Security Info=False;");
    // Windows authentication gives SSPI and Persist Security Info=False, and the password is left
    // out. The local rows get the SQLNCLI11.1 provider and keep their database.
    QTest::newRow("localDB, windows authentication")
        << QByteArray("SQLServerName=(localdb)\\ObellocalDB\r\nSQLDatabaseName=Sales\r\n"
                      "SQLPASSWORD=pw\r\nUseWindowsAuthentication=YES\r\n")
        << localSSPI << localSSPI + QStringLiteral("Initial Catalog=Sales;") << "Sales";

    const QString localSA = QStringLiteral(
        "Data Source=(localdb)\\ObellocalDB;Initial Catalog=Sales;Provider=SQLNCLI11.1;"
        "User ID=SA;PASSWORD=pw;Persist Security Info=TRUE;");
    // NO gives User ID and PASSWORD with Persist Security Info=TRUE.
    QTest::newRow("localDB, SA login")
        << QByteArray("SQLServerName=(localdb)\\ObellocalDB\r\nSQLDatabaseName=Sales\r\n"
                      "SQLPASSWORD=pw\r\nUseWindowsAuthentication=NO\r\n")
        << localSA << localSA + QStringLiteral("Initial Catalog=Sales;") << "Sales";

    const QString serverSSPI = QStringLiteral(
        "Data Source=SRV\\INST;Initial Catalog=Master;Provider=SQLOLEDB.1;"
        "Integrated Security=SSPI;Persist Security Info=False;");
    // A server name that is not local gets SQLOLEDB.1, and Initial Catalog is forced to Master, in
    // SQLDatabaseName too.
    QTest::newRow("server, windows authentication, database ignored")
        << QByteArray("SQLServerName=SRV\\INST\r\nSQLDatabaseName=Sales\r\nSQLPASSWORD=pw\r\n"
                      "UseWindowsAuthentication=YES\r\n")
        << serverSSPI << serverSSPI + QStringLiteral("Initial Catalog=Master;") << "Master";

    const QString serverSA = QStringLiteral(
        "Data Source=SRV;Initial Catalog=Master;Provider=SQLOLEDB.1;"
        "User ID=SA;PASSWORD=pw;Persist Security Info=TRUE;");
    QTest::newRow("server, SA login")
        << QByteArray("SQLServerName=SRV\r\nSQLDatabaseName=Sales\r\nSQLPASSWORD=pw\r\n"
                      "UseWindowsAuthentication=NO\r\n")
        << serverSA << serverSA + QStringLiteral("Initial Catalog=Master;") << "Master";

    const QString emptyDb = QStringLiteral(
        "Data Source=(localdb)\\ObellocalDB;Initial Catalog=;Provider=SQLNCLI11.1;"
        "Integrated Security=SSPI;Persist Security Info=False;");
    // Without a database key, the short string has an empty Initial Catalog and SQLDatabaseName
    // stays empty, while the appended catalog is Master.
    QTest::newRow("localDB without database")
        << QByteArray("SQLServerName=(localdb)\\ObellocalDB\r\n")
        << emptyDb << emptyDb + QStringLiteral("Initial Catalog=Master;") << "";

    // Local rows here all contain localDB in that case somewhere in the server name, as
    // SRV;localDB shows below; (LocalDB)\MSSQLLocalDB does not. With no authentication key the
    // login is SSPI, so a missing key acts as YES.
    QTest::newRow("LocalDB with a capital L is an ordinary server")
        << QByteArray("SQLServerName=(LocalDB)\\MSSQLLocalDB\r\nSQLDatabaseName=Sales\r\n")
        << "Data Source=(LocalDB)\\MSSQLLocalDB;Initial Catalog=Master;Provider=SQLOLEDB.1;"
           "Integrated Security=SSPI;Persist Security Info=False;"
        << "Data Source=(LocalDB)\\MSSQLLocalDB;Initial Catalog=Master;Provider=SQLOLEDB.1;"
           "Integrated Security=SSPI;Persist Security Info=False;Initial Catalog=Master;"
        << "Master";

    // Only YES in capitals, or a blank, counts as Windows authentication; yes in lower case gives
    // the SA login.
    QTest::newRow("lower-case yes selects the SA login")
        << QByteArray("SQLServerName=SRV\r\nSQLPASSWORD=pw\r\nUseWindowsAuthentication=yes\r\n")
        << serverSA << serverSA + QStringLiteral("Initial Catalog=Master;") << "Master";

    // The surrounding quotes are stripped and the blanks inside them trimmed, which leaves an
    // empty value, read as YES.
    QTest::newRow("blank authentication counts as YES")
        << QByteArray("SQLServerName=SRV\\INST\r\nUseWindowsAuthentication=\"   \"\r\n")
        << serverSSPI << serverSSPI + QStringLiteral("Initial Catalog=Master;") << "Master";

    const QString reader = QStringLiteral(
        "Data Source=SRV;Initial Catalog=Master;Provider=SQLOLEDB.1;"
        "User ID=reader;PASSWORD=pw;Persist Security Info=TRUE;");
    // SQLUserID supplies the User ID. A blank value falls back to SA in the next row.
    QTest::newRow("login name from SQLUserID")
        << QByteArray("SQLServerName=SRV\r\nSQLUserID=reader\r\nSQLPASSWORD=pw\r\n"
                      "UseWindowsAuthentication=NO\r\n")
        << reader << reader + QStringLiteral("Initial Catalog=Master;") << "Master";

    QTest::newRow("blank SQLUserID gives SA")
        << QByteArray("SQLServerName=SRV\r\nSQLUserID=\"  \"\r\nSQLPASSWORD=pw\r\n"
                      "UseWindowsAuthentication=NO\r\n")
        << serverSA << serverSA + QStringLiteral("Initial Catalog=Master;") << "Master";

    // Values holding ';' are wrapped in double quotes, with each inner quote doubled. The ini
    // password " p;w"" loses its outer quotes and becomes [ p;w"] with its leading blank. That is
    // written " p;w""" in the string.
    const QString quoted = QStringLiteral(
        "Data Source=SRV;Initial Catalog=\"a;b\";Provider=SQLNCLI11.1;"
        "User ID=SA;PASSWORD=\" p;w\"\"\";Persist Security Info=TRUE;");
    QTest::newRow("values that could add keywords are quoted")
        << QByteArray("SQLServerName=SRV;localDB\r\nSQLDatabaseName=a;b\r\n"
                      "SQLPASSWORD=\" p;w\"\"\r\nUseWindowsAuthentication=NO\r\n")
        << QString(quoted).replace(QStringLiteral("Data Source=SRV"),
                                   QStringLiteral("Data Source=\"SRV;localDB\""))
        << QString(quoted).replace(QStringLiteral("Data Source=SRV"),
                                   QStringLiteral("Data Source=\"SRV;localDB\""))
               + QStringLiteral("Initial Catalog=\"a;b\";")
        << "a;b";

    // Read as an opening brace, it would swallow the password after it.
    const QString braced = QStringLiteral(
        "Data Source=SRV;Initial Catalog=Master;Provider=SQLOLEDB.1;"
        "User ID=\"{x\";PASSWORD=pw;Persist Security Info=TRUE;");
    // {x has no ';' but still gets quoted, because it begins with a brace.
    QTest::newRow("a user opening a brace is quoted")
        << QByteArray("SQLServerName=SRV\r\nSQLUserID={x\r\nSQLPASSWORD=pw\r\n"
                      "UseWindowsAuthentication=NO\r\n")
        << braced << braced + QStringLiteral("Initial Catalog=Master;") << "Master";
}

void TestBackendSettings::settingsBuilder()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, shortString);
    QFETCH(QString, fullString);
    QFETCH(QString, database);

    BackendSettings settings;
    // readBackendConnStr returns the full string and leaves the short one in fShortConStr and the
    // chosen database in SQLDatabaseName.
    QCOMPARE(settings.readBackendConnStr(writeIni(ini)), fullString);
    QCOMPARE(settings.fShortConStr, shortString);
    QCOMPARE(settings.SQLDatabaseName, database);
}

void TestBackendSettings::missingFileChangesNothing()
{
    BackendSettings settings;
    settings.SQLServerName = QStringLiteral("kept");
    settings.fShortConStr = QStringLiteral("kept;");
    // A missing file, an empty path and a folder each return an empty string. The fields set
    // before are kept.
    QCOMPARE(settings.readBackendConnStr(m_dir.filePath(QStringLiteral("none.ini"))), QString());
    QCOMPARE(settings.readBackendConnStr(QString()), QString());
    QCOMPARE(settings.readBackendConnStr(m_dir.path()), QString()); // a folder is no file
    QCOMPARE(settings.SQLServerName, QStringLiteral("kept"));
    QCOMPARE(settings.fShortConStr, QStringLiteral("kept;"));
}

void TestBackendSettings::loginPromptOnlyEverSwitchesOn()
{
    BackendSettings settings;
    // FPassPrompt holds the raw text. Only True in exactly that case sets FLoginPrompt, and a
    // later False on the same object does not clear it.
    settings.readBackendConnStr(writeIni("SQLServerName=S\r\nPassPrompt=true\r\n"));
    QVERIFY(!settings.FLoginPrompt);
    QCOMPARE(settings.FPassPrompt, QStringLiteral("true"));
    settings.readBackendConnStr(writeIni("SQLServerName=S\r\nPassPrompt=True\r\n"));
    QVERIFY(settings.FLoginPrompt);
    settings.readBackendConnStr(writeIni("SQLServerName=S\r\nPassPrompt=False\r\n"));
    QVERIFY(settings.FLoginPrompt);
}

void TestBackendSettings::otherKeysAreRead()
{
    BackendSettings settings;
    // sqlservername in lower case is still read, so key names match regardless of case. No
    // UseWindowsAuthentication key is given, yet it reads as YES.
    settings.readBackendConnStr(writeIni(
        "sqlservername=S\r\nSQLProvider=SQLOLEDB.1\r\nSQLIntegratedSecurity=SSPI\r\n"
        "SQLPersistSecurityInfo=False\r\nSQLBrowserHosts=db1, db2\r\nSQLBrowserBroadcast=YES\r\n"
        "SQLBrowserConfigHosts=YES\r\n"));
    QCOMPARE(settings.SQLServerName, QStringLiteral("S"));
    QCOMPARE(settings.SQLProvider, QStringLiteral("SQLOLEDB.1"));
    QCOMPARE(settings.SQLIntegratedSecurity, QStringLiteral("SSPI"));
    QCOMPARE(settings.SQLPersistSecurityInfo, QStringLiteral("False"));
    QCOMPARE(settings.UseWindowsAuthentication, QStringLiteral("YES"));
    const db::DiscoveryOptions options = settings.discoveryOptions();
    // SQLBrowserHosts is split at commas and each host trimmed; the two YES flags become true.
    QCOMPARE(options.extraHosts, QStringList({QStringLiteral("db1"), QStringLiteral("db2")}));
    QVERIFY(options.broadcast);
    QVERIFY(options.readConfigFiles);
}

void TestBackendSettings::commandTimeout_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("seconds");
    // A missing key, a negative number, non-digits and a fraction all give 30. Surrounding blanks
    // are trimmed, and 0 is kept.
    QTest::newRow("missing: 30 as before") << QByteArray() << 30;
    QTest::newRow("given") << QByteArray("CommandTimeout=120\r\n") << 120;
    QTest::newRow("blanks around") << QByteArray("CommandTimeout= 5 \r\n") << 5;
    QTest::newRow("zero: no limit") << QByteArray("CommandTimeout=0\r\n") << 0;
    QTest::newRow("negative") << QByteArray("CommandTimeout=-1\r\n") << 30;
    QTest::newRow("not a number") << QByteArray("CommandTimeout=soon\r\n") << 30;
    QTest::newRow("fraction") << QByteArray("CommandTimeout=1.5\r\n") << 30;
}

void TestBackendSettings::commandTimeout()
{
    QFETCH(QByteArray, line);
    QFETCH(int, seconds);
    BackendSettings settings;
    // Seven matches no row, so each read must set the field even when the key is missing.
    settings.CommandTimeout = 7; // must be overwritten
    settings.readBackendConnStr(writeIni("SQLServerName=S\r\n" + line));
    QCOMPARE(settings.CommandTimeout, seconds);
}

// The toggle writes the key; the next read finds it, and the file's other lines are untouched.
void TestBackendSettings::keepSessionRoundTrip()
{
    // The password holds a byte above 127, and the file check below needs that byte to come back
    // unchanged.
    const QByteArray body = "SQLServerName=S\r\nSQLPASSWORD=p\xe4ss\r\nCommandTimeout=12\r\n";
    const QString path = writeIni(body);
    BackendSettings settings;
    settings.readBackendConnStr(path);
    QVERIFY(!settings.KeepSession); // missing: no
    // The second read of the same path gives the string that the read after the toggle must
    // reproduce.
    const QString connStr = settings.readBackendConnStr(path);

    // An empty return stands for success. The key is appended at the end with CRLF, and every byte
    // before it is untouched.
    QCOMPARE(BackendSettings::writeKeepSession(path, true), QString());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), "; test settings\r\n[SQLBackend]\r\n" + body + "KeepSession=YES\r\n");
    file.close();
    BackendSettings again;
    // The connection string is the same with KeepSession present, so the key does not enter it,
    // and CommandTimeout is still read.
    QCOMPARE(again.readBackendConnStr(path), connStr);
    QVERIFY(again.KeepSession);
    QCOMPARE(again.CommandTimeout, 12);

    QCOMPARE(BackendSettings::writeKeepSession(path, false), QString());
    again.readBackendConnStr(path);
    QVERIFY(!again.KeepSession);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file ends with the body and then the NO line, so the YES line was rewritten in place,
    // not joined by a second key.
    QVERIFY(file.readAll().endsWith(body + "KeepSession=NO\r\n"));
    file.close();

    // Only YES, in any case, keeps it; a missing file is not created.
    settings.readBackendConnStr(writeIni("SQLServerName=S\r\nKeepSession=yes\r\n"));
    QVERIFY(settings.KeepSession);
    settings.readBackendConnStr(writeIni("SQLServerName=S\r\nKeepSession=1\r\n"));
    QVERIFY(!settings.KeepSession);
    const QString missing = m_dir.filePath(QStringLiteral("none.ini"));
    // A missing path also returns empty, and the file is not created.
    QCOMPARE(BackendSettings::writeKeepSession(missing, true), QString());
    QVERIFY(!QFile::exists(missing));
}

void TestBackendSettings::instanceBuilder_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("instance");
    QTest::addColumn<QString>("fullString");

    // Picking another instance rebuilds the string for that server. Going from local to server
    // switches the provider, forces Master, and keeps the SA login from the ini.
    QTest::newRow("localDB settings, server chosen: Master forced")
        << QByteArray("SQLServerName=(localdb)\\ObellocalDB\r\nSQLDatabaseName=Sales\r\n"
                      "SQLPASSWORD=pw\r\nUseWindowsAuthentication=NO\r\n")
        << "SRV\\INST"
        << "Data Source=SRV\\INST;Initial Catalog=Master;Provider=SQLOLEDB.1;User ID=SA;PASSWORD=pw;"
           "Persist Security Info=TRUE;Initial Catalog=Master;";
    // Going from local to local keeps Sales and the SSPI login.
    QTest::newRow("localDB settings, localDB chosen: database kept")
        << QByteArray("SQLServerName=(localdb)\\ObellocalDB\r\nSQLDatabaseName=Sales\r\n")
        << "(localdb)\\SecondlocalDB"
        << "Data Source=(localdb)\\SecondlocalDB;Initial Catalog=Sales;Provider=SQLNCLI11.1;"
           "Integrated Security=SSPI;Persist Security Info=False;Initial Catalog=Sales;";
    // The read already replaced Sales with Master for the server settings, so the local instance
    // gets Master.
    QTest::newRow("server settings, localDB chosen: database is Master by now")
        << QByteArray("SQLServerName=SRV\r\nSQLDatabaseName=Sales\r\n")
        << "(localdb)\\ObellocalDB"
        << "Data Source=(localdb)\\ObellocalDB;Initial Catalog=Master;Provider=SQLNCLI11.1;"
           "Integrated Security=SSPI;Persist Security Info=False;Initial Catalog=Master;";
}

void TestBackendSettings::instanceBuilder()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, instance);
    QFETCH(QString, fullString);

    BackendSettings settings;
    // A successful read must come first, since instanceConnStr builds on the fields it fills.
    QVERIFY(!settings.readBackendConnStr(writeIni(ini)).isEmpty());
    QCOMPARE(settings.instanceConnStr(instance), fullString);
    // The chosen instance replaces SQLServerName, and the short string is refreshed as a prefix of
    // the full one.
    QCOMPARE(settings.SQLServerName, instance);
    QVERIFY(fullString.startsWith(settings.fShortConStr));
    QVERIFY(!settings.fShortConStr.isEmpty());
}

void TestBackendSettings::dialogChoiceRecorded()
{
    BackendSettings settings;
    settings.FLoginPrompt = true;
    DialogChoice choice;
    choice.server = QStringLiteral("SRV");
    choice.database = QStringLiteral("Shop");
    choice.integratedSecurity = false;
    choice.user = QStringLiteral("reader");
    choice.password = QStringLiteral("pw");

    // The dialog path writes its own layout: the provider comes before the login, which is written
    // as uid/pwd, and Initial Catalog appears only in the full string.
    QCOMPARE(settings.getConnStr(choice),
             QStringLiteral("Data Source=SRV;Provider=SQLOLEDB.1;Persist Security Info=TRUE;uid=reader;"
                            "pwd=pw;Initial Catalog=Shop;"));
    QCOMPARE(settings.fShortConStr,
             QStringLiteral("Data Source=SRV;Provider=SQLOLEDB.1;Persist Security Info=TRUE;uid=reader;pwd=pw;"));
    QCOMPARE(settings.SQLServerName, QStringLiteral("SRV"));
    QCOMPARE(settings.SQLDatabaseName, QStringLiteral("Shop"));
    QCOMPARE(settings.SQLUserID, QStringLiteral("reader"));
    QCOMPARE(settings.SQLPassword, QStringLiteral("pw"));
    // Choosing a login records NO, and the dialog choice clears FLoginPrompt.
    QCOMPARE(settings.UseWindowsAuthentication, QStringLiteral("NO"));
    QVERIFY(!settings.FLoginPrompt);

    // A later instance choice keeps the dialog's login instead of falling back to SA.
    QCOMPARE(settings.instanceConnStr(QStringLiteral("OTHER")),
             QStringLiteral("Data Source=OTHER;Initial Catalog=Master;Provider=SQLOLEDB.1;User ID=reader;"
                            "PASSWORD=pw;Persist Security Info=TRUE;Initial Catalog=Master;"));

    // With SSPI chosen and the server and database cleared, the empty server gets SQLOLEDB.1, the
    // empty database becomes Master, and the stored server name is cleared.
    choice.integratedSecurity = true;
    choice.server.clear();
    choice.database.clear();
    QCOMPARE(settings.getConnStr(choice),
             QStringLiteral("Data Source=;Provider=SQLOLEDB.1;Integrated Security=SSPI;"
                            "Persist Security Info=False;Initial Catalog=Master;"));
    QCOMPARE(settings.UseWindowsAuthentication, QStringLiteral("YES"));
    QCOMPARE(settings.SQLServerName, QString());
}

// No application object is created, because these tests touch only files and strings.
QTEST_APPLESS_MAIN(TestBackendSettings)
#include "tst_backendsettings.moc"
