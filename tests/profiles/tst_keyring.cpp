// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/QueryToolRun.h"
#include "common/KeyringSession.h"
#include "common/TestServer.h"

#include "profiles/Keyring.h"
#include "profiles/PasswordLookup.h"
#include "profiles/ProfileStore.h"

#include <QProcess>
#include <QtTest>

using profiles::KeyringAnswer;
using Status = profiles::KeyringAnswer::Status;

// Passwords in a real Secret Service: a private D-Bus session with GNOME Keyring on it, which
// secret-tool, another client of the service, reads to check what the program stored.
class TestKeyring : public QObject
{
    Q_OBJECT
private slots:
    // A failed keyring session stops every test with the session's own message before the session
    // is entered.
    void initTestCase();
    void passwordsGoToTheKeyring_data();
    void passwordsGoToTheKeyring();
    void lookupOrder();
    void savedProfileConnectsWithoutAPassword();
    void savingASettingsFile();

private:
    using Result = QueryToolResult;
    Result query(const QStringList &arguments, const QByteArray &input = {});
    // A single session serves all tests, so keyring entries persist between them unless a test
    // deletes its own.
    KeyringSession m_session;
};

void TestKeyring::initTestCase()
{
    QVERIFY2(m_session.failure().isEmpty(), qPrintable(m_session.failure()));
    m_session.enter();
}

TestKeyring::Result TestKeyring::query(const QStringList &arguments, const QByteArray &input)
{
    QProcessEnvironment env = m_session.environment();
    // Whatever the tool writes under the home folder is searched for the password too.
    QDir().mkpath(m_session.root() + QStringLiteral("/home"));
    // HOME points under the session root, so filesHolding in savedProfileConnectsWithoutAPassword
    // covers whatever the tool writes there.
    env.insert(QStringLiteral("HOME"), m_session.root() + QStringLiteral("/home"));
    return runQueryTool(arguments, env, input);
}

void TestKeyring::passwordsGoToTheKeyring_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::newRow("plain") << QStringLiteral("Test box") << QStringLiteral("s3cret");
    // The second row uses non-ASCII characters, semicolons, an equals sign and quotes in both name
    // and password, to check they are stored and read back unchanged.
    QTest::newRow("accents and separators") << QStringLiteral("Prüfung; prod") << QStringLiteral("pä;ss=\"wörd\"");
}

void TestKeyring::passwordsGoToTheKeyring()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    namespace Keyring = profiles::Keyring;
    // Each row uses its own name and deletes its entry at the end, so every row starts with
    // nothing stored.
    QCOMPARE(Keyring::readPassword(name).status, Status::NotFound);
    QCOMPARE(Keyring::writePassword(name, QStringLiteral("first")).status, Status::Done);
    QCOMPARE(Keyring::writePassword(name, password).status, Status::Done); // replaces, not adds
    const KeyringAnswer read = Keyring::readPassword(name);
    QCOMPARE(read.status, Status::Done);
    QCOMPARE(read.password, password);
    // The password is also checked through a second client of the service, not only through this
    // program's own read.
    QCOMPARE(m_session.lookUp(name), password);
    QCOMPARE(Keyring::deletePassword(name).status, Status::Done);
    QVERIFY(m_session.lookUp(name).isNull());
    QCOMPARE(Keyring::readPassword(name).status, Status::NotFound);
    QCOMPARE(Keyring::deletePassword(name).status, Status::Done); // nothing left to delete
}

// Kerberos asks nobody; a password given wins over one kept in the session, which wins over the
// keyring's.
void TestKeyring::lookupOrder()
{
    using From = profiles::FoundPassword::From;
    profiles::Profile p;
    p.name = QStringLiteral("order");
    QCOMPARE(profiles::Keyring::writePassword(p.name, QStringLiteral("from keyring")).status, Status::Done);
    profiles::SessionPasswords session;

    QCOMPARE(profiles::findPassword(p, QString(), &session).password, QStringLiteral("from keyring"));
    QCOMPARE(profiles::findPassword(p, QString(), &session).from, From::Keyring);
    // The entry is kept under "ORDER" but found for the profile named "order", so the session
    // lookup ignores case.
    session.keep(QStringLiteral("ORDER"), QStringLiteral("kept"));
    QCOMPARE(profiles::findPassword(p, QString(), &session).password, QStringLiteral("kept"));
    // An empty but non-null password counts as given and wins over the kept one. A null QString
    // means none was given.
    const profiles::FoundPassword given = profiles::findPassword(p, QLatin1String(""), &session);
    QCOMPARE(given.from, From::Given);
    QCOMPARE(given.password, QString());

    p.login = profiles::LoginKind::Kerberos;
    // Kerberos needs no password even while the keyring and session both hold one.
    QCOMPARE(profiles::findPassword(p, QString(), &session).from, From::NotNeeded);

    p.name = QStringLiteral("nothing kept");
    p.login = profiles::LoginKind::SqlLogin;
    const profiles::FoundPassword none = profiles::findPassword(p, QString(), &session);
    // With nothing given, kept or stored, the answer is Nowhere, and it still carries the
    // keyring's NotFound status.
    QCOMPARE(none.from, From::Nowhere);
    QCOMPARE(none.keyring.status, Status::NotFound);
    // Removes this test's keyring entry, since the session is shared.
    profiles::Keyring::deletePassword(QStringLiteral("order"));
}

// The whole way: save the test server's connection with tarnwell-query, connect with the profile
// alone, find the password in the keyring and in no file, delete the profile and its entry.
void TestKeyring::savedProfileConnectsWithoutAPassword()
{
    const QString name = QStringLiteral("Test server");
    const Result saved = query({QStringLiteral("-S"), testserver::connectionString(QStringLiteral("master")),
                                QStringLiteral("-d"), QStringLiteral("Shop"), QStringLiteral("--save-profile"),
                                name, QStringLiteral("--colour"), QStringLiteral("red")});
    QVERIFY2(saved.exitCode == 0, qPrintable(saved.err));
    // The password from the connection string is stored in the keyring under the profile's name.
    QCOMPARE(m_session.lookUp(name), testserver::password());

    const Result listed = query({QStringLiteral("--profiles")});
    QCOMPARE(listed.out, QStringLiteral("NAME\tSERVER\tLOGIN\tUSER\tDATABASE\tCOLOUR\n"
                                        "Test server\t127.0.0.1,%1\tSQL\tsa\tShop\tred\n")
                             .arg(testserver::port()));

    // The profile's own database, not master.
    const Result connected = query({QStringLiteral("--profile"), name, QStringLiteral("-q"),
                                    QStringLiteral("SELECT DB_NAME() AS d")});
    QVERIFY2(connected.exitCode == 0, qPrintable(connected.err));
    QCOMPARE(connected.out, QStringLiteral("d\nShop\n"));
    // A password given from outside the command line goes before the keyring's.
    const Result wrong = query({QStringLiteral("--profile"), name, QStringLiteral("--password-stdin"),
                                QStringLiteral("-q"), QStringLiteral("SELECT 1 AS x")},
                               "not the password\n");
    // The password given on standard input is wrong, and the login fails with exit code 1 instead
    // of falling back to the correct password in the keyring.
    QCOMPARE(wrong.exitCode, 1);

    const QStringList holding = filesHolding(m_session.root(), testserver::password());
    // No file anywhere under the session root, the home folder included, contains the password in
    // plain text.
    QVERIFY2(holding.isEmpty(), qPrintable(holding.join(QLatin1Char(' '))));
    QVERIFY(QFile::exists(m_session.configHome() + QStringLiteral("/tarnwell/connections.ini")));

    // The profile is deleted by a name that differs only in case.
    const Result deleted = query({QStringLiteral("--delete-profile"), QStringLiteral("test SERVER")});
    QVERIFY2(deleted.exitCode == 0, qPrintable(deleted.err));
    QVERIFY(m_session.lookUp(name).isNull());
    // Only the header line is left.
    QCOMPARE(query({QStringLiteral("--profiles")}).out, QStringLiteral("NAME\tSERVER\tLOGIN\tUSER\tDATABASE\tCOLOUR\n"));
    const Result gone = query({QStringLiteral("--profile"), name, QStringLiteral("-q"), QStringLiteral("SELECT 1")});
    QCOMPARE(gone.exitCode, 1);
    // After deletion the profile name is unknown, and the tool says so instead of connecting.
    QCOMPARE(gone.err, QStringLiteral("There is no connection named \"Test server\" (see --profiles).\n"));
}

// A settings file's password moves into the keyring; the settings file itself is not touched.
void TestKeyring::savingASettingsFile()
{
    const QString ini = m_session.root() + QStringLiteral("/SQLBackend.ini");
    // The settings file uses CR LF line ends and holds the password in plain text.
    const QByteArray text = QStringLiteral("[SQLBackend]\r\nSQLServerName=127.0.0.1,%1\r\nUseWindowsAuthentication=NO\r\n"
                                           "SQLUserID=sa\r\nSQLPASSWORD=%2\r\n")
                                .arg(testserver::port())
                                .arg(testserver::password())
                                .toUtf8();
    QFile file(ini);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    const Result saved = query({QStringLiteral("--ini"), ini, QStringLiteral("--save-profile"), QStringLiteral("from ini")});
    QVERIFY2(saved.exitCode == 0, qPrintable(saved.err));
    QCOMPARE(m_session.lookUp(QStringLiteral("from ini")), testserver::password());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Saving the profile leaves the settings file byte for byte as it was, password included.
    QCOMPARE(file.readAll(), text);
    const Result connected = query({QStringLiteral("--profile"), QStringLiteral("from ini"), QStringLiteral("-q"),
                                    QStringLiteral("SELECT DB_NAME() AS d")});
    // The settings file names no database, so the profile connects to master.
    QCOMPARE(connected.out, QStringLiteral("d\nmaster\n"));
    QCOMPARE(query({QStringLiteral("--delete-profile"), QStringLiteral("from ini")}).exitCode, 0);
}

QTEST_GUILESS_MAIN(TestKeyring)
#include "tst_keyring.moc"
