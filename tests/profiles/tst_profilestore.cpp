// SPDX-License-Identifier: GPL-3.0-or-later
#include "profiles/ProfileSource.h"
#include "profiles/ProfileStore.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using profiles::BandColour;
using profiles::LoginKind;
using profiles::Profile;
using profiles::ProfileStore;

// Registers Profile with Qt's meta-type system so that it can be a QTest data column and come back
// out through QFETCH; the Profile columns in the _data functions below depend on this.
Q_DECLARE_METATYPE(Profile)

namespace {

// Builds a Profile field by field, with defaults for the optional fields, so each data row states
// only what it tests; the empty user and database defaults are what the "no user is SA, no
// database is master" row exercises.
Profile make(const QString &name, const QString &server, LoginKind login = LoginKind::SqlLogin,
             const QString &user = {}, const QString &database = {}, BandColour colour = BandColour::None,
             const QMap<QString, QString> &options = {})
{
    Profile p;
    p.name = name;
    p.server = server;
    p.login = login;
    p.user = user;
    p.database = database;
    p.colour = colour;
    p.options = options;
    return p;
}

// The file's permission bits as ls shows them.
int mode(const QString &path)
{
    // Zero-initialised so that nothing stale is read when stat fails.
    struct stat info {};
    // Keeps only the nine permission bits, so 0600 reads as owner read and write. A failed stat
    // gives -1, which no expected mode equals, so a missing file fails the comparison instead of
    // passing it.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

} // namespace

// The profile file and what is made from it, without any keyring.
class TestProfileStore : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function and every data row, so each one starts with no profile file.
    void init();
    void profilesSurviveTheFile_data();
    void profilesSurviveTheFile();
    void onlyTheOwnerReadsTheFile();
    void recentList();
    void renameAndRemove();
    void refusedNames_data();
    void refusedNames();
    void keysOfALaterVersionStay();
    void connectsToItsOwnDatabase_data();
    void connectsToItsOwnDatabase();
    void madeFromAConnection_data();
    void madeFromAConnection();

private:
    // The two sub-folders do not exist in a fresh temporary directory, so the first save has to
    // create them; onlyTheOwnerReadsTheFile checks the mode the inner folder gets.
    QString path() const { return m_dir.filePath(QStringLiteral("sub/tarnwell/connections.ini")); }
    // Created once for the test object and deleted with everything in it when the object goes.
    QTemporaryDir m_dir;
};

void TestProfileStore::init()
{
    QVERIFY(m_dir.isValid());
    // Only the file is removed, so folders made by an earlier test may already exist when the next
    // one saves.
    QFile::remove(path());
}

void TestProfileStore::profilesSurviveTheFile_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::newRow("plain") << make(QStringLiteral("Test box"), QStringLiteral("db1"), LoginKind::SqlLogin,
                                      QStringLiteral("app"), QStringLiteral("Sales"), BandColour::Green, {});
    QTest::newRow("named instance, Kerberos, red")
        << make(QStringLiteral("Production"), QStringLiteral("HOST\\INSTANCE"), LoginKind::Kerberos, QString(),
                   QString(), BandColour::Red, {});
    // The file reader trims values and drops one pair of quotes; the writer must protect them.
    QTest::newRow("quotes, blanks, semicolons, accents")
        << make(QStringLiteral("Grüße; \"quoted\""), QStringLiteral(" spaced,1433 "), LoginKind::SqlLogin,
                   QStringLiteral("'o''brien'"), QStringLiteral("\"db\""), BandColour::Yellow,
                   {{QStringLiteral("CommandTimeout"), QStringLiteral("90")}});
}

void TestProfileStore::profilesSurviveTheFile()
{
    QFETCH(Profile, profile);
    ProfileStore store(path());
    // save reports success as an empty string and failure as message text, so comparing with an
    // empty QString prints the message if it fails.
    QCOMPARE(store.save(profile), QString());
    // A second store over the same path can only know what the first one wrote, so the comparison
    // below tests the round trip through the file rather than memory.
    const ProfileStore again(path());
    QCOMPARE(again.profiles().size(), 1);
    // The whole Profile is compared, so every field and every option must come back unchanged,
    // including the blanks, quotes and semicolons of the third row.
    QCOMPARE(again.profiles().first(), profile);
    // Names compare without regard to case, as the file's sections do.
    QVERIFY(again.find(profile.name.toLower()).has_value());
}

void TestProfileStore::onlyTheOwnerReadsTheFile()
{
    ProfileStore store(path());
    // This first save creates the folders and the file.
    QCOMPARE(store.save(make(QStringLiteral("a"), QStringLiteral("s"))), QString());
    QCOMPARE(mode(path()), 0600);
    QCOMPARE(mode(m_dir.filePath(QStringLiteral("sub/tarnwell"))), 0700);
    // A rewrite keeps it so, even after someone opened it up.
    QFile::setPermissions(path(), QFile::permissions(path()) | QFileDevice::ReadOther);
    // The second save rewrites the file that was widened to other-readable above, and the mode
    // must be back to 0600 afterwards.
    QCOMPARE(store.save(make(QStringLiteral("b"), QStringLiteral("s"))), QString());
    QCOMPARE(mode(path()), 0600);
}

void TestProfileStore::recentList()
{
    ProfileStore store(path());
    // Seven profiles, more than the five names the expected recent list holds.
    for (int i = 1; i <= 7; ++i)
        QCOMPARE(store.save(make(QStringLiteral("p%1").arg(i), QStringLiteral("s"))), QString());
    // Worked through with the most recent name first: p1..p6 give p6 p5 p4 p3 p2 p1; "P2" moves p2
    // to the front instead of adding a second entry; p7 then gives p7 p2 p6 p5 p4, and p3 and p1
    // fall off the end. The list keeps the saved spelling "p2", not the typed "P2".
    for (const char *name : {"p1", "p2", "p3", "p4", "p5", "p6", "P2", "p7"})
        QCOMPARE(store.noteUsed(QLatin1String(name)), QString());
    // An unknown name is refused with a message.
    QVERIFY(!store.noteUsed(QStringLiteral("nobody")).isEmpty());
    const QStringList expected{QStringLiteral("p7"), QStringLiteral("p2"), QStringLiteral("p6"),
                               QStringLiteral("p5"), QStringLiteral("p4")};
    QCOMPARE(store.recent(), expected);
    // A fresh store reads the same order back, so noteUsed writes the list to the file.
    QCOMPARE(ProfileStore(path()).recent(), expected);
}

void TestProfileStore::renameAndRemove()
{
    ProfileStore store(path());
    QCOMPARE(store.save(make(QStringLiteral("old"), QStringLiteral("s1"))), QString());
    QCOMPARE(store.save(make(QStringLiteral("other"), QStringLiteral("s2"))), QString());
    QCOMPARE(store.noteUsed(QStringLiteral("old")), QString());

    // "OTHER" clashes with "other" despite the case, and the refusal text is checked word for
    // word.
    QCOMPARE(store.rename(QStringLiteral("old"), QStringLiteral("OTHER")),
             QStringLiteral("A connection named \"OTHER\" exists already."));
    QCOMPARE(store.rename(QStringLiteral("old"), QStringLiteral("new")), QString());
    ProfileStore read(path());
    QCOMPARE(read.find(QStringLiteral("new"))->server, QStringLiteral("s1"));
    QVERIFY(!read.find(QStringLiteral("old")));
    // The recent entry follows the rename: "old" became "new".
    QCOMPARE(read.recent(), QStringList{QStringLiteral("new")});
    // A new spelling of the same name is a rename too.
    QCOMPARE(read.rename(QStringLiteral("new"), QStringLiteral("New")), QString());

    // remove matches without regard to case ("NEW" removes "New") and also takes the name out of
    // the recent list.
    QCOMPARE(read.remove(QStringLiteral("NEW")), QString());
    const ProfileStore after(path());
    // Only "other" is left.
    QCOMPARE(after.profiles().size(), 1);
    QCOMPARE(after.recent(), QStringList());
    // The profile is already gone, so a second remove returns a message.
    QVERIFY(!read.remove(QStringLiteral("new")).isEmpty());
}

void TestProfileStore::refusedNames_data()
{
    // Each row is a name the store must refuse: empty, all blanks, a leading blank, or one holding
    // a control character; the line-break row carries text shaped like a key line.
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << QString();
    QTest::newRow("blank") << QStringLiteral("   ");
    QTest::newRow("leading blank") << QStringLiteral(" prod");
    QTest::newRow("line break") << QStringLiteral("prod\nx=1");
    QTest::newRow("tab") << QStringLiteral("a\tb");
}

void TestProfileStore::refusedNames()
{
    QFETCH(QString, name);
    ProfileStore store(path());
    // The refusal comes before any writing; init removed the file, so its absence shows that
    // nothing was written.
    QVERIFY(!store.save(make(name, QStringLiteral("s"))).isEmpty());
    QVERIFY(!QFile::exists(path()));
}

void TestProfileStore::keysOfALaterVersionStay()
{
    // The file is written by hand before any store has run, so its folders must be made here
    // first.
    QDir().mkpath(QFileInfo(path()).absolutePath());
    QFile file(path());
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Sections named by number rather than by profile, upper-case "RED", lower-case "kerberos",
    // two keys that Profile has no field for, a section without Name, and a recent entry "gone"
    // that names no profile.
    file.write("[Recent]\n1=Prod\n2=gone\n[Connection 7]\nName=Prod\nServer=db\\X\nLogin=kerberos\n"
               "Colour=RED\nEncrypt=strict\nTrustServerCertificate=no\n[Connection 8]\nServer=nameless\n");
    file.close();
    ProfileStore store(path());
    // The nameless section 8 is dropped, leaving only Prod.
    QCOMPARE(store.profiles().size(), 1);
    Profile p = store.profiles().first();
    QCOMPARE(p.login, LoginKind::Kerberos);
    QCOMPARE(p.colour, BandColour::Red);
    // "gone" names no profile, so it is left out of the recent list.
    QCOMPARE(store.recent(), QStringList{QStringLiteral("Prod")});
    p.database = QStringLiteral("Sales");
    // Saving the profile back must keep the keys it did not know, which are read into options.
    QCOMPARE(store.save(p), QString());
    const Profile read = ProfileStore(path()).profiles().first();
    QCOMPARE(read.database, QStringLiteral("Sales"));
    QCOMPARE(read.options.value(QStringLiteral("Encrypt")), QStringLiteral("strict"));
    QCOMPARE(read.options.value(QStringLiteral("TrustServerCertificate")), QStringLiteral("no"));
}

void TestProfileStore::connectsToItsOwnDatabase_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<QString>("full");
    QTest::newRow("ordinary server keeps its database")
        << make(QStringLiteral("p"), QStringLiteral("db1"), LoginKind::SqlLogin, QStringLiteral("app"),
                   QStringLiteral("Sales"))
        << QStringLiteral("Data Source=db1;Provider=SQLOLEDB.1;User ID=app;PASSWORD=pw;Persist Security "
                          "Info=TRUE;Initial Catalog=Sales;");
    // With the defaults from make, the user becomes SA and the catalog becomes Master.
    QTest::newRow("no user is SA, no database is master")
        << make(QStringLiteral("p"), QStringLiteral("db1"))
        << QStringLiteral("Data Source=db1;Provider=SQLOLEDB.1;User ID=SA;PASSWORD=pw;Persist Security "
                          "Info=TRUE;Initial Catalog=Master;");
    // Kerberos uses SSPI, drops the user and the password, and sets Persist Security Info to
    // False; "a;b" is quoted because an unquoted semicolon would end the value.
    QTest::newRow("Kerberos carries no password")
        << make(QStringLiteral("p"), QStringLiteral("h\\i"), LoginKind::Kerberos, QStringLiteral("ignored"),
                   QStringLiteral("a;b"))
        << QStringLiteral("Data Source=h\\i;Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security "
                          "Info=False;Initial Catalog=\"a;b\";");
}

void TestProfileStore::connectsToItsOwnDatabase()
{
    QFETCH(Profile, profile);
    QFETCH(QString, full);
    // The password is passed as its own argument, and it appears only in the SQL-login strings.
    QCOMPARE(profiles::fullConnStr(profile, QStringLiteral("pw")), full);
}

void TestProfileStore::madeFromAConnection_data()
{
    QTest::addColumn<QString>("connStr");
    QTest::addColumn<QByteArray>("ini"); // used instead when not empty
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<QString>("password");
    // The string holds Initial Catalog twice, and the later Shop wins; the empty ";;" pair is
    // skipped; the quoted password keeps its semicolon without the quotes; "sa" keeps its case.
    QTest::newRow("program's string, later catalog wins")
        << QStringLiteral("Data Source=h,1433;Initial Catalog=Master;Provider=SQLOLEDB.1;User ID=sa;"
                          "PASSWORD=\"p;w\";Persist Security Info=TRUE;;Initial Catalog=Shop")
        << QByteArray()
        << make(QStringLiteral("n"), QStringLiteral("h,1433"), LoginKind::SqlLogin, QStringLiteral("sa"),
                   QStringLiteral("Shop"))
        << QStringLiteral("p;w");
    // uid and pwd are read as the user and the password, and with no catalog the database stays
    // empty.
    QTest::newRow("dialog's string with uid and pwd")
        << QStringLiteral("Data Source=h;Provider=SQLOLEDB.1;Persist Security Info=TRUE;uid=u;pwd=x;")
        << QByteArray()
        << make(QStringLiteral("n"), QStringLiteral("h"), LoginKind::SqlLogin, QStringLiteral("u"))
        << QStringLiteral("x");
    // Integrated Security gives Kerberos, no user and no password.
    QTest::newRow("integrated security")
        << QStringLiteral("Data Source=h;Integrated Security=SSPI;Initial Catalog=D;") << QByteArray()
        << make(QStringLiteral("n"), QStringLiteral("h"), LoginKind::Kerberos, QString(), QStringLiteral("D"))
        << QString();
    // For this server the database comes out as Master although the file names Sales; the localdb
    // row below keeps Sales.
    QTest::newRow("settings file, ordinary server: master")
        << QString()
        << QByteArray("[SQLBackend]\nSQLServerName=h\\i\nSQLDatabaseName=Sales\nSQLPASSWORD=secret\n"
                      "UseWindowsAuthentication=NO\nSQLUserID=app\n")
        << make(QStringLiteral("n"), QStringLiteral("h\\i"), LoginKind::SqlLogin, QStringLiteral("app"),
                   QStringLiteral("Master"))
        << QStringLiteral("secret");
    // With no UseWindowsAuthentication key the login is Kerberos, and there is no user or
    // password.
    QTest::newRow("settings file, Windows authentication by default")
        << QString() << QByteArray("[SQLBackend]\nSQLServerName=(localdb)\\ObellocalDB\nSQLDatabaseName=Sales\n")
        << make(QStringLiteral("n"), QStringLiteral("(localdb)\\ObellocalDB"), LoginKind::Kerberos, QString(),
                   QStringLiteral("Sales"))
        << QString();
}

void TestProfileStore::madeFromAConnection()
{
    QFETCH(QString, connStr);
    QFETCH(QByteArray, ini);
    QFETCH(Profile, profile);
    QFETCH(QString, password);
    // Both branches assign it, so only the source of the values differs between the rows.
    profiles::ProfileWithPassword made;
    if (ini.isEmpty()) {
        made = profiles::profileFromConnStr(QStringLiteral("n"), connStr);
    } else {
        // Written into the shared temporary directory; init does not remove it, but every
        // settings-file row writes it afresh before reading.
        const QString iniPath = m_dir.filePath(QStringLiteral("SQLBackend.ini"));
        QFile file(iniPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(ini);
        file.close();
        made = profiles::profileFromSettingsFile(QStringLiteral("n"), iniPath);
    }
    // The profile and the password are compared separately because they come back as two members.
    QCOMPARE(made.profile, profile);
    QCOMPARE(made.password, password);
}

QTEST_GUILESS_MAIN(TestProfileStore)
#include "tst_profilestore.moc"
