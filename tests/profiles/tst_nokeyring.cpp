// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/QueryToolRun.h"
#include "common/KeyringSession.h"
#include "common/TestServer.h"

#include "profiles/Keyring.h"
#include "profiles/PasswordLookup.h"
#include "profiles/ProfileStore.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using Status = profiles::KeyringAnswer::Status;

// A session with no keyring service at all (no D-Bus session to find): nothing is written where
// a password could be read, and a password from outside the command line still connects.
class TestNoKeyring : public QObject
{
    Q_OBJECT
private slots:
    // Copies the no-keyring variables into this process as well, so the in-process Keyring and
    // ProfileStore calls see the same environment as the tool. DISPLAY is unset too.
    void initTestCase();
    void keyringCallsSayThereIsNone();
    void toolRefusesToSaveAPassword();
    void profileConnectsWithAPasswordFromOutside();

private:
    using Result = QueryToolResult;
    Result query(const QStringList &arguments, const QStringList &extra = {});
    QTemporaryDir m_dir;
};

void TestNoKeyring::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QProcessEnvironment env = environmentWithoutKeyring(m_dir.path());
    for (const QString &name : {QStringLiteral("XDG_CONFIG_HOME"), QStringLiteral("XDG_RUNTIME_DIR"),
                                QStringLiteral("DBUS_SESSION_BUS_ADDRESS")})
        qputenv(name.toLocal8Bit().constData(), env.value(name).toLocal8Bit());
    qunsetenv("DISPLAY");
}

TestNoKeyring::Result TestNoKeyring::query(const QStringList &arguments, const QStringList &extra)
{
    QProcessEnvironment env = environmentWithoutKeyring(m_dir.path());
    for (const QString &pair : extra)
        env.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
    return runQueryTool(arguments, env);
}

void TestNoKeyring::keyringCallsSayThereIsNone()
{
    QCOMPARE(profiles::Keyring::writePassword(QStringLiteral("p"), QStringLiteral("pw")).status, Status::NoService);
    QCOMPARE(profiles::Keyring::readPassword(QStringLiteral("p")).status, Status::NoService);
    profiles::Profile p;
    p.name = QStringLiteral("p");
    // A null session store is accepted and simply skipped.
    const profiles::FoundPassword found = profiles::findPassword(p, QString(), nullptr);
    QCOMPARE(found.from, profiles::FoundPassword::From::Nowhere);
    QCOMPARE(found.keyring.status, Status::NoService);
}

void TestNoKeyring::toolRefusesToSaveAPassword()
{
    const QString secret = QStringLiteral("never-on-disk-9");
    const Result r = query({QStringLiteral("-S"), QStringLiteral("Data Source=h;User ID=u;PASSWORD=") + secret,
                            QStringLiteral("--save-profile"), QStringLiteral("p")});
    // The save is refused, and the exit code is 1.
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.err, QStringLiteral("No keyring service is running: the profile was not saved, since its password "
                                   "would have had nowhere to go but a file.\n"));
    // The refused save left the password in no file under the test folder.
    QVERIFY(filesHolding(m_dir.path(), secret).isEmpty());
    // The refusal also stored no profile.
    QVERIFY(profiles::ProfileStore().profiles().isEmpty());
}

void TestNoKeyring::profileConnectsWithAPasswordFromOutside()
{
    // A profile saved where a keyring ran, used where none does.
    profiles::Profile p;
    p.name = QStringLiteral("elsewhere");
    p.server = QStringLiteral("127.0.0.1,%1").arg(testserver::port());
    p.user = QStringLiteral("sa");
    p.database = QStringLiteral("Shop");
    profiles::ProfileStore store;
    // save() returns an empty string on success. The profile holds no password, as if it had been
    // saved where a keyring ran.
    QCOMPARE(store.save(p), QString());

    const QStringList args{QStringLiteral("--profile"), p.name, QStringLiteral("-q"), QStringLiteral("SELECT DB_NAME() AS d")};
    const Result none = query(args);
    QCOMPARE(none.exitCode, 1);
    // Without a keyring and with no password given, the tool refuses to connect and names both
    // ways of supplying one.
    QCOMPARE(none.err, QStringLiteral("No password for the connection \"elsewhere\": no keyring service is running. "
                                      "Give it with --password-stdin or TARNWELL_PASSWORD.\n"));
    // A password passed through the environment variable is enough to connect to the profile's
    // database.
    const Result given = query(args, {QStringLiteral("TARNWELL_PASSWORD=") + testserver::password()});
    QVERIFY2(given.exitCode == 0, qPrintable(given.err));
    QCOMPARE(given.out, QStringLiteral("d\nShop\n"));
}

QTEST_GUILESS_MAIN(TestNoKeyring)
#include "tst_nokeyring.moc"
