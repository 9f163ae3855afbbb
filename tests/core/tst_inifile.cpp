// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/IniFile.h"

#include <QTemporaryDir>
#include <QTest>

using core::IniFile;

class TestIniFile : public QObject
{
    Q_OBJECT

private slots:
    void lookup_data();
    void lookup();
    void missingFile();
    void encoding_data();
    void encoding();
    void listsSectionsAndKeys();
};

// One settings file in the shapes users write by hand.
static const char Sample[] =
    "; written by hand\r\n"
    "orphan=before any section\r\n"
    "[SQLBackend]\r\n"
    "SQLServerName = HOST\\SQLEXPRESS \r\n"
    "  sqlpassword=\"  secret;x  \"\r\n"
    "Single='quoted'\r\n"
    "Lonely=\"\r\n"
    "Inner=a \"b\" c\r\n"
    "Empty=\r\n"
    "# another comment style\r\n"
    ";SQLDatabaseName=commented out\r\n"
    "SQLServerName=second occurrence\r\n"
    "Equals=a=b\r\n"
    "[Other]\n"
    "Key=other section\n"
    "[sqlbackend]\n"
    "Later=continued section\n";

void TestIniFile::lookup_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    // Values lose their outer spaces, and backslashes are kept as they are.
    QTest::newRow("backslash kept, value trimmed") << "SQLBackend" << "SQLServerName" << "HOST\\SQLEXPRESS";
    QTest::newRow("key case ignored") << "SQLBackend" << "SQLSERVERNAME" << "HOST\\SQLEXPRESS";
    QTest::newRow("section case ignored") << "sqlBACKEND" << "SQLServerName" << "HOST\\SQLEXPRESS";
    // Matching outer double quotes are removed, and what they enclosed is kept, spaces and
    // semicolon included.
    QTest::newRow("double quotes removed, inside kept") << "SQLBackend" << "SQLPASSWORD" << "  secret;x  ";
    QTest::newRow("single quotes removed") << "SQLBackend" << "Single" << "quoted";
    // A lone quote is not a pair, so it stays, and quotes inside a value are kept too.
    QTest::newRow("lone quote kept") << "SQLBackend" << "Lonely" << "\"";
    QTest::newRow("inner quotes kept") << "SQLBackend" << "Inner" << "a \"b\" c";
    QTest::newRow("empty value") << "SQLBackend" << "Empty" << "";
    // Lines starting with ; or # are comments and never keys, so lookups on them return empty.
    QTest::newRow("commented key missing") << "SQLBackend" << "SQLDatabaseName" << "";
    QTest::newRow("comment line is no key") << "SQLBackend" << "# another comment style" << "";
    // Only the first = splits the key from the value.
    QTest::newRow("value with equals") << "SQLBackend" << "Equals" << "a=b";
    QTest::newRow("other section") << "Other" << "Key" << "other section";
    QTest::newRow("key of another section") << "SQLBackend" << "Key" << "";
    // A second header in other case adds to the first SQLBackend section.
    QTest::newRow("repeated section continues") << "SQLBackend" << "Later" << "continued section";
    // The orphan pair comes before any header and is not found, not even under an empty section
    // name.
    QTest::newRow("pair before any section ignored") << "" << "orphan" << "";
    QTest::newRow("missing section") << "Nowhere" << "SQLServerName" << "";
}

void TestIniFile::lookup()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    // SQLServerName appears twice, and the lookups expect the first value.
    const IniFile ini = IniFile::parse(QByteArray(Sample));
    QCOMPARE(ini.value(section, key), expected);
}

void TestIniFile::missingFile()
{
    QTemporaryDir dir;
    // Loading a path that does not exist gives an object that reports this and returns empty
    // values.
    const IniFile missing = IniFile::load(dir.filePath(QStringLiteral("SQLBackend.ini")));
    QVERIFY(!missing.exists());
    QCOMPARE(missing.value(QStringLiteral("SQLBackend"), QStringLiteral("SQLServerName")), QString());

    QFile file(dir.filePath(QStringLiteral("SQLBackend.ini")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[SQLBackend]\nSQLServerName=(localdb)\\ObellocalDB\n");
    file.close();
    const IniFile present = IniFile::load(file.fileName());
    QVERIFY(present.exists());
    QCOMPARE(present.value(QStringLiteral("SQLBackend"), QStringLiteral("SQLServerName")),
             QStringLiteral("(localdb)\\ObellocalDB"));
}

void TestIniFile::encoding_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("expected");

    QTest::newRow("utf-8") << QByteArray("[S]\r\nK=Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC\r\n")
                           << QString::fromUtf8("Grüße €");
    // A leading byte-order mark is skipped.
    QTest::newRow("utf-8 with BOM") << QByteArray("\xEF\xBB\xBF[S]\r\nK=Gr\xC3\xBC\xC3\x9F" "e\r\n")
                                    << QString::fromUtf8("Grüße");
    // Bytes that are not valid UTF-8 are read as single-byte characters and give the strings
    // shown.
    QTest::newRow("latin-1 bytes") << QByteArray("[S]\r\nK=Gr\xFC\xDF" "e\r\n") << QString::fromUtf8("Grüße");
    // Bare carriage returns also end lines, so K reads just v.
    QTest::newRow("carriage returns only") << QByteArray("[S]\rK=v\rL=w\r") << "v";
    QTest::newRow("windows-1252 euro and quotes") << QByteArray("[S]\r\nK=\x80 \x93x\x94\r\n")
                                                  << QString::fromUtf8("€ “x”");
}

void TestIniFile::encoding()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, expected);
    QCOMPARE(IniFile::parse(file).value(QStringLiteral("S"), QStringLiteral("K")), expected);
}

void TestIniFile::listsSectionsAndKeys()
{
    const IniFile ini = IniFile::parse(QByteArray(Sample));
    // Each section is listed once, in the spelling first met; the repeat in other case is merged
    // into it.
    QCOMPARE(ini.sections(), QStringList({QStringLiteral("SQLBackend"), QStringLiteral("Other")}));
    QCOMPARE(ini.keys(QStringLiteral("other")), QStringList{QStringLiteral("Key")});
    // A key given twice is listed once, and keys from the continued section are included.
    QCOMPARE(ini.keys(QStringLiteral("SQLBackend")).count(QStringLiteral("SQLServerName")), 1);
    QVERIFY(ini.keys(QStringLiteral("SQLBackend")).contains(QStringLiteral("Later")));
}

QTEST_APPLESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
