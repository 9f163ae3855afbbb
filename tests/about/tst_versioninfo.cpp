// SPDX-License-Identifier: GPL-3.0-or-later
#include "about/AboutTexts.h"
#include "about/CEVersionInfo.h"

#include <QProcess>
#include <QTest>

using namespace about;

class TestVersionInfo : public QObject
{
    Q_OBJECT

private slots:
    void fileVersionParts_data();
    void fileVersionParts();
    void noVersionData();
    void programVersion();
    void fileDate();
    void programsAnswerVersionAndHelp_data();
    void programsAnswerVersionAndHelp();
};

void TestVersionInfo::fileVersionParts_data()
{
    QTest::addColumn<QString>("fileVersion");
    QTest::addColumn<QStringList>("parts"); // major, minor, release, build

    const QString na = TCEVersionInfo::NotAvailable;
    QTest::newRow("dotted") << "2.1.0.57" << QStringList{"2", "1", "0", "57"};
    QTest::newRow("commas") << "2,1,0,57" << QStringList{"2", "1", "0", "57"};
    QTest::newRow("build keeps the rest") << "2.1.0.57.9" << QStringList{"2", "1", "0", "57.9"};
    QTest::newRow("two parts") << "3.4" << QStringList{"3", "4", "", ""};
    QTest::newRow("no separator") << "7" << QStringList{na, na, na, na};
    QTest::newRow("empty") << "" << QStringList{na, na, na, na};
}

void TestVersionInfo::fileVersionParts()
{
    QFETCH(QString, fileVersion);
    QFETCH(QStringList, parts);

    VersionStrings data = programVersionStrings();
    data.FileVersion = fileVersion;
    TCEVersionInfo info;
    info.GetInfo(data);
    QCOMPARE((QStringList{info.MajorVersion(), info.MinorVersion(), info.Release(), info.Build()}), parts);
    QCOMPARE(info.ProductVersion(), data.ProductVersion); // the strings are kept either way
}

void TestVersionInfo::noVersionData()
{
    TCEVersionInfo info;
    info.GetInfo(std::nullopt);
    const QStringList all{info.CompanyName(), info.FileDescription(), info.FileVersion(), info.Internalname(),
                          info.LegalCopyright(), info.LegalTrademarks(), info.OriginalFilename(),
                          info.ProductName(), info.ProductVersion(), info.Comments(), info.MajorVersion(),
                          info.MinorVersion(), info.Release(), info.Build()};
    for (const QString &value : all)
        QCOMPARE(value, TCEVersionInfo::NotAvailable);
    QCOMPARE(AboutTexts::commentText(info), "<info not available> Release compile - <info not available>");
}

void TestVersionInfo::programVersion()
{
    QCOMPARE(versionText({2, 1, 0, 57}), "2.1.0  (Build 57)");

    // The program's own data agree with each other and with the build's version.
    const TCEVersionInfo info;
    const FixedVersion v = programFixedVersion();
    QCOMPARE(info.ProductVersion(), QStringLiteral(TARNWELL_VERSION));
    QCOMPARE(info.FileVersion(), QStringLiteral(TARNWELL_VERSION) + u'.' + QString::number(v.build));
    QCOMPARE(info.Build(), QString::number(v.build));
    QCOMPARE(AboutTexts::commentText(info), QStringLiteral(TARNWELL_VERSION " Release compile - tarnwell"));
}

void TestVersionInfo::fileDate()
{
    const QLocale german(QLocale::German, QLocale::Germany);
    const QDate day(2026, 3, 5);
    QCOMPARE(AboutTexts::fileDateText(QDateTime(day, QTime(0, 0)), german), "last modified: 05.03.26");
    const QString afternoon = AboutTexts::fileDateText(QDateTime(day, QTime(14, 7, 9)), german);
    QVERIFY2(afternoon.startsWith("last modified: 05.03.26 14:07:09"), qPrintable(afternoon));
    // One second past midnight is not midnight.
    QVERIFY(AboutTexts::fileDateText(QDateTime(day, QTime(0, 0, 1)), german).contains("00:00:01"));
}

void TestVersionInfo::programsAnswerVersionAndHelp_data()
{
    QTest::addColumn<QString>("program"); // below the build folder
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("expectedParts");

    const QString version = versionText(programFixedVersion());
    QTest::newRow("tarnwell --version") << "tarnwell" << QStringList{"--version"}
                                        << QStringList{"tarnwell " + version + "\n"};
    QTest::newRow("tarnwell -v") << "tarnwell" << QStringList{"-v"} << QStringList{"tarnwell " + version + "\n"};
    QTest::newRow("tarnwell --help")
        << "tarnwell" << QStringList{"--help"} << QStringList{"Usage: tarnwell [QUERYFILE | Updated]", "--version"};
    QTest::newRow("tarnwell-query --version") << "src/tarnwell-query" << QStringList{"--version"}
                                              << QStringList{"tarnwell-query " + version + "\n"};
    QTest::newRow("tarnwell-query --help")
        << "src/tarnwell-query" << QStringList{"--help"} << QStringList{"Usage:", "--version"};
}

void TestVersionInfo::programsAnswerVersionAndHelp()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, expectedParts);

    // Without any display: the answer must not need the window system.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(qEnvironmentVariable("TARNWELL_BINARY_DIR") + u'/' + program, arguments);
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    if (expectedParts.size() == 1)
        QCOMPARE(out, expectedParts.front());
    for (const QString &part : expectedParts)
        QVERIFY2(out.contains(part), qPrintable(out));
}

QTEST_GUILESS_MAIN(TestVersionInfo)
#include "tst_versioninfo.moc"
