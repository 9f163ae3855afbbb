// SPDX-License-Identifier: GPL-3.0-or-later
#include "about/MemoryInfo.h"
#include "about/TextPages.h"
#include "aboutbox/AdditionalInfo.h"
#include "aboutbox/SystemInfo.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace about;

namespace {

// A fixture file in dir; a null text means the file does not exist.
QString fixture(const QTemporaryDir &dir, const QString &name, const QString &text)
{
    const QString path = dir.filePath(name);
    if (text.isNull())
        return path;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write fixture %s", qPrintable(path));
    file.write(text.toUtf8());
    return path;
}

QString valueOf(const InfoRows &rows, const QString &caption)
{
    const std::optional<QString> value = rowValue(rows, caption);
    if (!value)
        qWarning("no row \"%s\"", qPrintable(caption));
    return value.value_or(QStringLiteral("<no row>"));
}

const char *const DebianOsRelease = "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"
                                    "NAME=\"Debian GNU/Linux\"\n"
                                    "VERSION_ID=\"12\"\n"
                                    "VERSION=\"12 (bookworm)\"\n"
                                    "ID=debian\n"
                                    "HOME_URL=\"https://www.debian.org/\"\n";

const char *const CpuInfo = "processor\t: 0\n"
                            "vendor_id\t: GenuineIntel\n"
                            "model name\t: Intel(R) Xeon(R) CPU @ 2.20GHz\n"
                            "flags\t\t: fpu vme\n"
                            "\n"
                            "processor\t: 1\n"
                            "model name\t: Intel(R) Xeon(R) CPU @ 2.20GHz\n";

} // namespace

class TestAboutInfo : public QObject
{
    Q_OBJECT

private slots:
    void systemRows_data();
    void systemRows();
    void percentHalfEven_data();
    void percentHalfEven();
    void memoryBars_data();
    void memoryBars();
    void additionalRows();
    void environmentMasking_data();
    void environmentMasking();
    void sqlPageMasksPassword_data();
    void sqlPageMasksPassword();
};

void TestAboutInfo::systemRows_data()
{
    QTest::addColumn<QString>("osRelease");
    QTest::addColumn<QString>("smbConf");
    QTest::addColumn<QString>("cpuInfo");
    QTest::addColumn<bool>("isRoot");
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<QString>("hostName");
    QTest::addColumn<QString>("canonicalName");
    QTest::addColumn<int>("osBits");
    QTest::addColumn<int>("appBits");
    // Expected: caption -> value.
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("Debian workgroup machine")
        << DebianOsRelease
        << "[global]\n   workgroup = OFFICE\n   server string = %h\n[homes]\n   workgroup = WRONG\n"
        << CpuInfo << false << QStringList{"users", "sudo"} << "vm" << "vm.example.org" << 64 << 64
        << QStringList{"Operating System", "Debian GNU/Linux 12 (bookworm)", "- Version", "12",
                       "Software Contact", "Debian GNU/Linux  https://www.debian.org/",
                       "Local Workgroup", "OFFICE", "Processor-Type", "Intel(R) Xeon(R) CPU @ 2.20GHz",
                       "Is a Local Admin", "Yes", "Domain", "example.org", "Computername", "vm",
                       "- OS Bitness", "64 Bit Operating System", "This Application Bitness", "64 Bit"};

    QTest::newRow("every source missing")
        << QString() << QString() << QString() << false << QStringList{"users"} << "" << "" << 0 << 0
        << QStringList{"Operating System", "", "- Version", "", "Software Contact", "",
                       "Local Workgroup", "", "Processor-Type", "", "Is a Local Admin", "No",
                       "Domain", "", "Computername", "", "- OS Bitness", "", "This Application Bitness", ""};

    // Single quotes, escaped double quotes, a commented-out workgroup, section and parameter names
    // in another case and with blanks, no "model name" (as on many ARM machines).
    QTest::newRow("quoting and comments")
        << "PRETTY_NAME='Fedora Linux 39'\nNAME=\"Say \\\"hi\\\"\"\n# HOME_URL=\"x\"\nVERSION_ID=39\n"
        << "; workgroup = COMMENTED\n[ Global ]\n# workgroup = HASHED\nWork Group=HOME\n"
        << "processor\t: 0\nBogoMIPS\t: 48.00\n" << true << QStringList{"root"} << "vm" << "localhost"
        << 64 << 32
        << QStringList{"Operating System", "Fedora Linux 39", "- Version", "39", "Software Contact",
                       "Say \"hi\"", "Local Workgroup", "HOME", "Processor-Type", "", "Is a Local Admin", "Yes",
                       "Domain", "", "This Application Bitness", "32 Bit"};

    QTest::newRow("workgroup outside [global], wheel, FQDN host name without resolver")
        << "NAME=Alpine\n" << "[printers]\nworkgroup = PRN\n" << QString() << false
        << QStringList{"wheel"} << "db1.corp.example" << "" << 32 << 32
        << QStringList{"Operating System", "", "Software Contact", "Alpine", "Local Workgroup", "",
                       "Is a Local Admin", "Yes", "Domain", "corp.example",
                       "- OS Bitness", "32 Bit Operating System"};

    QTest::newRow("canonical name with trailing dot, admin-like group names")
        << QString() << QString() << QString() << false << QStringList{"sudoers", "wheelies", "adm"} << "vm"
        << "vm.lan." << 64 << 64 << QStringList{"Is a Local Admin", "No", "Domain", "lan"};
}

void TestAboutInfo::systemRows()
{
    QFETCH(QString, osRelease);
    QFETCH(QString, smbConf);
    QFETCH(QString, cpuInfo);
    QFETCH(bool, isRoot);
    QFETCH(QStringList, groups);
    QFETCH(QString, hostName);
    QFETCH(QString, canonicalName);
    QFETCH(int, osBits);
    QFETCH(int, appBits);
    QFETCH(QStringList, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    SystemSources sources;
    sources.osReleasePath = fixture(dir, "os-release", osRelease);
    sources.smbConfPath = fixture(dir, "smb.conf", smbConf);
    sources.cpuInfoPath = fixture(dir, "cpuinfo", cpuInfo);
    sources.isRoot = isRoot;
    sources.groups = groups;
    sources.computerName = hostName;
    sources.canonicalHostName = canonicalName;
    sources.osBitness = osBits;
    sources.appBitness = appBits;

    const InfoRows rows = about::systemRows(sources);
    for (qsizetype i = 0; i + 1 < expected.size(); i += 2)
        QCOMPARE(valueOf(rows, expected.at(i)), expected.at(i + 1));
}

void TestAboutInfo::percentHalfEven_data()
{
    QTest::addColumn<qint64>("part");
    QTest::addColumn<qint64>("whole");
    QTest::addColumn<qint64>("expected");

    QTest::newRow("12.5 to even 12") << qint64(1024) << qint64(8192) << qint64(12);
    QTest::newRow("13.5 to even 14") << qint64(27) << qint64(200) << qint64(14);
    QTest::newRow("0.5 to even 0") << qint64(1) << qint64(200) << qint64(0);
    QTest::newRow("1.5 to even 2") << qint64(3) << qint64(200) << qint64(2);
    QTest::newRow("below half down") << qint64(1) << qint64(3) << qint64(33);
    QTest::newRow("above half up") << qint64(2) << qint64(3) << qint64(67);
    QTest::newRow("all") << qint64(8192) << qint64(8192) << qint64(100);
    QTest::newRow("nothing of nothing") << qint64(0) << qint64(0) << qint64(0);
    QTest::newRow("unknown whole") << qint64(5) << qint64(0) << qint64(0);
    QTest::newRow("address space sized, no overflow") << qint64(3000) << qint64(134217728) << qint64(0);
}

void TestAboutInfo::percentHalfEven()
{
    QFETCH(qint64, part);
    QFETCH(qint64, whole);
    QFETCH(qint64, expected);
    QCOMPARE(about::percentHalfEven(part, whole), expected);
}

void TestAboutInfo::memoryBars_data()
{
    QTest::addColumn<QString>("memInfo");
    QTest::addColumn<QString>("status");
    QTest::addColumn<quint64>("addressSpace");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QList<qint64>>("positions");

    const quint64 space = quint64(1) << 47;
    // 8192 MiB with 7168 MiB available: 1024 in use, 12.5 % rounds to 12.
    QTest::newRow("8192 of which 7168 available")
        << "MemTotal:        8388608 kB\nMemFree:          100000 kB\nMemAvailable:    7340032 kB\n"
        << "Name:\ttarnwell\nVmSize:\t  524288 kB\nVmRSS:\t   81920 kB\n" << space
        << QStringList{"1024 / 8192 MBytes ( 12% )", "512 / 134217728 MBytes ( 0% )", "80 / 8192 MBytes ( 1% )"}
        << QList<qint64>{1024, 512, 80};
    // Sizes that are no whole MiB drop the remainder: 8191.999 MiB total, 27.999 used.
    QTest::newRow("remainders dropped")
        << "MemTotal:        8388607 kB\nMemAvailable:    8359937 kB\n" << "VmSize:\t1023 kB\nVmRSS:\t2047 kB\n"
        << quint64(3) * 1024 * 1024 * 1024
        << QStringList{"27 / 8191 MBytes ( 0% )", "0 / 3072 MBytes ( 0% )", "1 / 8191 MBytes ( 0% )"}
        << QList<qint64>{27, 0, 1};
    QTest::newRow("no MemAvailable: free memory counts")
        << "MemTotal:  204800 kB\nMemFree:   177152 kB\n" << "" << quint64(0)
        << QStringList{"27 / 200 MBytes ( 14% )", "", "0 / 200 MBytes ( 0% )"} << QList<qint64>{27, 0, 0};
    QTest::newRow("sources missing") << QString() << QString() << quint64(0) << QStringList{"", "", ""}
                                     << QList<qint64>{0, 0, 0};
}

void TestAboutInfo::memoryBars()
{
    QFETCH(QString, memInfo);
    QFETCH(QString, status);
    QFETCH(quint64, addressSpace);
    QFETCH(QStringList, texts);
    QFETCH(QList<qint64>, positions);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    MemorySources sources;
    sources.memInfoPath = fixture(dir, "meminfo", memInfo);
    sources.statusPath = fixture(dir, "status", status);
    sources.addressSpace = addressSpace;

    const QList<MemoryBar> bars = about::memoryBars(readMemoryStatus(sources));
    QCOMPARE(bars.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(bars.at(i).text, texts.at(i));
        QCOMPARE(bars.at(i).position, positions.at(i));
    }
    QCOMPARE(bars.at(0).caption, QStringLiteral("Used physical memory"));
}

void TestAboutInfo::additionalRows()
{
    AdditionalSources s;
    s.screenCount = 2;
    s.currentScreen = 2;
    s.screenSize = QSize(1920, 1080);
    s.appSize = QSize(1200, 800);
    s.colorDepth = 24;
    s.locale = QLocale(QLocale::German, QLocale::Austria);
    // Central European time: an hour ahead of UTC in winter, two in summer.
    s.timeZone = QTimeZone("Europe/Vienna");
    s.now = QDateTime(QDate(2026, 7, 1), QTime(12, 0), s.timeZone);
    s.settingsFolder = "/home/u/.config/tarnwell";
    s.shellFolder = "/bin/";
    s.tempFolder = "/tmp";

    InfoRows rows = about::additionalRows(s);
    QCOMPARE(valueOf(rows, "Number of Monitors"), "2");
    QCOMPARE(valueOf(rows, "Screen height"), "1080 Pixels");
    QCOMPARE(valueOf(rows, "Application width"), "1200 Pixels");
    QCOMPARE(valueOf(rows, "Color depth"), "24 bit");
    QCOMPARE(valueOf(rows, "Default Language"), "German (Austria)");
    QCOMPARE(valueOf(rows, "Time-difference to UTC"), "-120");
    QVERIFY(!valueOf(rows, "Timezone").isEmpty());
    QCOMPARE(valueOf(rows, "Windows-Directory"), "/home/u/.config/tarnwell");

    s.now = QDateTime(QDate(2026, 1, 15), QTime(12, 0), s.timeZone);
    QCOMPARE(valueOf(about::additionalRows(s), "Time-difference to UTC"), "-60");
    s.timeZone = QTimeZone("America/New_York");
    QCOMPARE(valueOf(about::additionalRows(s), "Time-difference to UTC"), "300");

    // Nothing known: empty rows, not "0 Pixels".
    rows = about::additionalRows(AdditionalSources());
    for (const char *caption : {"Number of Monitors", "Current Monitor", "Screen width", "Color depth",
                                "Timezone", "Time-difference to UTC"})
        QCOMPARE(valueOf(rows, caption), QString());
}

void TestAboutInfo::environmentMasking_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("shown");

    QTest::newRow("plain") << "PATH=/usr/bin:/bin" << "PATH=/usr/bin:/bin";
    QTest::newRow("password") << "DB_PASSWORD=hunter2" << "DB_PASSWORD=*****";
    QTest::newRow("passwd, lower case") << "smb_passwd=hunter2" << "smb_passwd=*****";
    QTest::newRow("pwd inside a name") << "MYSQL_PWD=hunter2" << "MYSQL_PWD=*****";
    QTest::newRow("working directory") << "PWD=/home/u/project" << "PWD=/home/u/project";
    QTest::newRow("previous working directory") << "OLDPWD=/tmp" << "OLDPWD=/tmp";
    QTest::newRow("secret") << "AWS_SECRET_ACCESS_KEY=abc/def" << "AWS_SECRET_ACCESS_KEY=*****";
    QTest::newRow("token, mixed case") << "GitHub_Token=ghp_x" << "GitHub_Token=*****";
    QTest::newRow("key") << "API_KEY=k" << "API_KEY=*****";
    QTest::newRow("equals signs in the secret") << "SECRET=a=b=c" << "SECRET=*****";
    QTest::newRow("connection string in a plain variable")
        << "TARNWELL_CONN=Data Source=h;User ID=sa;PASSWORD=hunter2;" << "TARNWELL_CONN=Data Source=h;User ID=sa;PASSWORD=*****;";
    QTest::newRow("colour list stays as it is")
        << "LS_COLORS=rs=0:di=01;34:ln=01;36:*.tar=01;31:" << "LS_COLORS=rs=0:di=01;34:ln=01;36:*.tar=01;31:";
    QTest::newRow("empty value") << "EMPTY=" << "EMPTY=";
    QTest::newRow("credential") << "GIT_CREDENTIAL_HELPER_DATA=x" << "GIT_CREDENTIAL_HELPER_DATA=*****";
    QTest::newRow("auth") << "XAUTHORITY=/run/user/1000/xauth" << "XAUTHORITY=*****";
    QTest::newRow("cookie") << "Session_Cookie=abc" << "Session_Cookie=*****";
    QTest::newRow("session") << "DBUS_SESSION_BUS_ADDRESS=unix:path=/run/bus" << "DBUS_SESSION_BUS_ADDRESS=*****";
    QTest::newRow("private") << "PRIVATE_DATA=x" << "PRIVATE_DATA=*****";
    QTest::newRow("URL with user and password")
        << "HTTPS_PROXY=http://bob:s3cr%40t@proxy.example:3128/" << "HTTPS_PROXY=http://bob:*****@proxy.example:3128/";
    QTest::newRow("two URLs, one without a password")
        << "MIRRORS=ftp://anon@a.example https://u:p@b.example/x"
        << "MIRRORS=ftp://anon@a.example https://u:*****@b.example/x";
    QTest::newRow("URL without credentials, port kept") << "DB_URL=postgres://db.example:5432/app"
                                                         << "DB_URL=postgres://db.example:5432/app";
}

void TestAboutInfo::environmentMasking()
{
    QFETCH(QString, line);
    QFETCH(QString, shown);
    // Between two neighbours, to see that lines stay in their order and apart.
    QCOMPARE(environmentText({"A=1", line, "Z=2"}), "A=1\n" + shown + "\nZ=2");
}

void TestAboutInfo::sqlPageMasksPassword_data()
{
    QTest::addColumn<QString>("connectionString");
    QTest::addColumn<QString>("shown");

    QTest::newRow("sql login")
        << "Data Source=h;Initial Catalog=Shop;Provider=SQLOLEDB.1;User ID=sa;PASSWORD=hunter2;Persist Security Info=TRUE;"
        << "Data Source=h;Initial Catalog=Shop;Provider=SQLOLEDB.1;User ID=sa;PASSWORD=*****;Persist Security Info=TRUE;";
    QTest::newRow("dialog form, quoted password with a semicolon")
        << "Persist Security Info=TRUE;uid=sa;pwd=\"a;hunter2\";Data Source=h"
        << "Persist Security Info=TRUE;uid=sa;pwd=*****;Data Source=h";
    QTest::newRow("integrated security")
        << "Data Source=h;Integrated Security=SSPI;" << "Data Source=h;Integrated Security=SSPI;";
    QTest::newRow("no connection") << "" << "";
}

void TestAboutInfo::sqlPageMasksPassword()
{
    QFETCH(QString, connectionString);
    QFETCH(QString, shown);
    const QString text = sqlPageText(connectionString);
    QCOMPARE(text, "\n\nConnection String:\n" + shown);
    QVERIFY(!text.contains("hunter2"));
}

QTEST_GUILESS_MAIN(TestAboutInfo)
#include "tst_aboutinfo.moc"
