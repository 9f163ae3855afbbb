// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/EnvStrings.h"
#include "settings/SettingsLocation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace env = connection::EnvStrings;
namespace location = connection::SettingsLocation;

// Tests expansion of placeholders in paths, reading of trimmed environment variables, and the
// choice of settings file and configuration folder.
class TestEnvStrings : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void expand_data();
    void expand();
    void appPathDefaultsToExecutableFolder();
    void getEnvStr();
    void settingsFile_data();
    void settingsFile();
    void configHome();
};

static const char *const Variables[] = {"USERPROFILE", "ALLUSERSPROFILE", "HOMEDRIVE", "HOMESHARE", "windir"};

// QtTest calls cleanup after each test function and each data row, so a row never sees a variable
// set by an earlier row.
void TestEnvStrings::cleanup()
{
    for (const char *name : Variables)
        qunsetenv(name);
}

// Expected results assume the program folder /opt/tarnwell. %AppPath% brings its own trailing
// separator: %apppath%Archive still gives /opt/tarnwell/Archive, and %AppPath%/Archive keeps only
// one '/'.
void TestEnvStrings::expand_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("environment"); // NAME=value pairs
    QTest::addColumn<QString>("expected");

    const QStringList none;
    QTest::newRow("archive beside the program") << "%AppPath%/Archive" << none << "/opt/tarnwell/Archive";
    QTest::newRow("placeholder case ignored") << "%apppath%Archive" << none << "/opt/tarnwell/Archive";
    // The value is trimmed of blanks, tabs and line ends, and its leading // shrinks to one /,
    // giving /fileserver/share/docs.
    QTest::newRow("network share keeps one leading separator")
        << "%HOMESHARE%/docs" << QStringList{"HOMESHARE= \t//fileserver/share \r\n"} << "/fileserver/share/docs";
    QTest::newRow("every occurrence") << "%windir%:%WINDIR%" << QStringList{"windir=/w"} << "/w:/w";
    QTest::newRow("all variables")
        << "%USERPROFILE%|%ALLUSERSPROFILE%|%HOMEDRIVE%|%HOMESHARE%|%windir%"
        << QStringList{"USERPROFILE=u", "ALLUSERSPROFILE=a", "HOMEDRIVE=d", "HOMESHARE=s", "windir=w"}
        << "u|a|d|s|w";
    QTest::newRow("missing variable is empty") << "%USERPROFILE%/x" << none << "/x";
    // USERPROFILE is replaced first and %AppPath% afterwards, so the placeholder inside the
    // variable's value is expanded as well.
    QTest::newRow("later placeholders expand inside earlier values")
        << "%USERPROFILE%" << QStringList{"USERPROFILE=%AppPath%p"} << "/opt/tarnwell/p";
    // Runs of separators shrink: three or four in a row both come out as two.
    QTest::newRow("three separators give two") << "a///b" << none << "a//b";
    QTest::newRow("four separators give two") << "a////b" << none << "a//b";
    // Only the listed names are placeholders; %TEMP% passes through as plain text.
    QTest::newRow("unknown placeholder kept") << "%TEMP%/x" << none << "%TEMP%/x";
}

void TestEnvStrings::expand()
{
    QFETCH(QString, input);
    QFETCH(QStringList, environment);
    QFETCH(QString, expected);
    // Each pair splits at its first '=', so a value may itself hold '='; the name is set as
    // Latin-1 and the value as UTF-8.
    for (const QString &pair : environment) {
        const qsizetype eq = pair.indexOf(u'=');
        qputenv(pair.left(eq).toLatin1().constData(), pair.mid(eq + 1).toUtf8());
    }
    // The program folder is passed with and without a trailing '/', and both calls must give the
    // same text.
    QCOMPARE(env::expandEnvStrings(input, QStringLiteral("/opt/tarnwell")), expected);
    QCOMPARE(env::expandEnvStrings(input, QStringLiteral("/opt/tarnwell/")), expected);
}

// Without an explicit folder, appPath uses QCoreApplication::applicationDirPath plus a trailing
// '/', which needs the application object that QTEST_GUILESS_MAIN creates.
void TestEnvStrings::appPathDefaultsToExecutableFolder()
{
    const QString folder = QCoreApplication::applicationDirPath();
    QCOMPARE(env::appPath(), folder + u'/');
    QCOMPARE(env::expandEnvStrings(QStringLiteral("%AppPath%/Archive")), folder + QStringLiteral("/Archive"));
}

// Outer blanks, tabs and line ends are trimmed while inner blanks stay; an unset variable and an
// empty name both yield a null string. The probe is not in Variables, so this test unsets it
// itself.
void TestEnvStrings::getEnvStr()
{
    qputenv("TARNWELL_ENV_PROBE", " \t value with inner blanks \r\n");
    QCOMPARE(env::getEnvStr(QStringLiteral("TARNWELL_ENV_PROBE")), QStringLiteral("value with inner blanks"));
    qunsetenv("TARNWELL_ENV_PROBE");
    QCOMPARE(env::getEnvStr(QStringLiteral("TARNWELL_ENV_PROBE")), QString());
    QCOMPARE(env::getEnvStr(QString()), QString());
}

// Only existence decides: SQLBackend.ini beside the program comes first, then
// tarnwell/SQLBackend.ini under the config folder, and if neither exists the path beside the
// program is returned anyway.
void TestEnvStrings::settingsFile_data()
{
    QTest::addColumn<bool>("besideProgram");
    QTest::addColumn<bool>("perUser");
    QTest::addColumn<QString>("expected");

    QTest::newRow("beside the program wins") << true << true << "app";
    QTest::newRow("per-user when none beside the program") << false << true << "user";
    QTest::newRow("neither: beside the program") << false << false << "app";
}

void TestEnvStrings::settingsFile()
{
    QFETCH(bool, besideProgram);
    QFETCH(bool, perUser);
    QFETCH(QString, expected);

    QTemporaryDir root;
    QDir(root.path()).mkpath(QStringLiteral("app"));
    QDir(root.path()).mkpath(QStringLiteral("config/tarnwell"));
    const QString appFile = root.filePath(QStringLiteral("app/SQLBackend.ini"));
    const QString userFile = root.filePath(QStringLiteral("config/tarnwell/SQLBackend.ini"));
    // Opening for writing creates an empty file, and each QFile closes when its loop pass ends;
    // QTemporaryDir removes the whole tree afterwards.
    for (const auto &[wanted, path] : {std::pair{besideProgram, appFile}, std::pair{perUser, userFile}}) {
        QFile file(path);
        if (wanted)
            QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const QString found = location::settingsFilePath(root.filePath(QStringLiteral("app")),
                                                     root.filePath(QStringLiteral("config")));
    QCOMPARE(found, expected == QLatin1String("app") ? appFile : userFile);
}

// XDG_CONFIG_HOME counts only when it is an absolute path; a relative or missing value falls back
// to .config in the home folder. The caller's value is put back at the end.
void TestEnvStrings::configHome()
{
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", "/tmp/xdg-probe");
    QCOMPARE(location::defaultConfigHome(), QStringLiteral("/tmp/xdg-probe"));
    qputenv("XDG_CONFIG_HOME", "relative/ignored");
    QCOMPARE(location::defaultConfigHome(), QDir::home().filePath(QStringLiteral(".config")));
    qunsetenv("XDG_CONFIG_HOME");
    QCOMPARE(location::defaultConfigHome(), QDir::home().filePath(QStringLiteral(".config")));
    if (!saved.isEmpty())
        qputenv("XDG_CONFIG_HOME", saved);
}

QTEST_GUILESS_MAIN(TestEnvStrings)
#include "tst_envstrings.moc"
