// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/IniEdit.h"
#include "core/IniFile.h"

#include <QTest>

// One key set in a settings file: the reader finds the new value, and nothing else of the file
// changes, byte for byte.
class TestIniEdit : public QObject
{
    Q_OBJECT

private slots:
    void setsOneKey_data();
    void setsOneKey();
    void removesOneKey_data();
    void removesOneKey();
};

void TestIniEdit::setsOneKey_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");

    // The key matches case-insensitively despite the spaces around it; its line is rewritten with
    // the given spelling and keeps its CRLF, while every other line stays as it was.
    QTest::newRow("key replaced, comments and line ends kept")
            << QByteArray("; mine\r\n[SQLBackend]\r\nSQLServerName=HOST\r\n  keepsession = no \r\nX=1\r\n")
            << QByteArray("; mine\r\n[SQLBackend]\r\nSQLServerName=HOST\r\nKeepSession=YES\r\nX=1\r\n");
    // Only the first occurrence changes, because that is the one the reader returns.
    QTest::newRow("first occurrence is the one read")
            << QByteArray("[SQLBackend]\nKeepSession=NO\nKeepSession=NO\n")
            << QByteArray("[SQLBackend]\nKeepSession=YES\nKeepSession=NO\n");
    // A commented key and the same key in another section do not count; the new line goes after
    // the section's last entry, ahead of the blank line.
    QTest::newRow("commented key and other section left alone")
            << QByteArray("[Other]\r\nKeepSession=NO\r\n[sqlbackend]\r\n;KeepSession=NO\r\nA=1\r\n\r\n[Last]\r\nB=2\r\n")
            << QByteArray("[Other]\r\nKeepSession=NO\r\n[sqlbackend]\r\n;KeepSession=NO\r\nA=1\r\n"
                          "KeepSession=YES\r\n\r\n[Last]\r\nB=2\r\n");
    // A section named twice counts as one, so the key in its second block is found and replaced.
    QTest::newRow("repeated section continues the first")
            << QByteArray("[SQLBackend]\nA=1\n[Other]\nB=2\n[SQLBackend]\nKeepSession=NO\n")
            << QByteArray("[SQLBackend]\nA=1\n[Other]\nB=2\n[SQLBackend]\nKeepSession=YES\n");
    // Without a final line break, a break is put before the new line and none after it.
    QTest::newRow("added after the last entry, file without a final break")
            << QByteArray("[SQLBackend]\nA=1") << QByteArray("[SQLBackend]\nA=1\nKeepSession=YES");
    // A missing section is appended using the file's own CRLF breaks; an empty file, which has no
    // breaks to copy, gets LF.
    QTest::newRow("section added at the end")
            << QByteArray("[Other]\r\nB=2") << QByteArray("[Other]\r\nB=2\r\n[SQLBackend]\r\nKeepSession=YES\r\n");
    QTest::newRow("empty file") << QByteArray() << QByteArray("[SQLBackend]\nKeepSession=YES\n");
    // A Windows-1252 password is no UTF-8: its bytes stay as they are.
    QTest::newRow("Windows-1252 bytes kept")
            << QByteArray("[SQLBackend]\r\nSQLPASSWORD=p\xe4ss\r\nKeepSession=NO\r\n")
            << QByteArray("[SQLBackend]\r\nSQLPASSWORD=p\xe4ss\r\nKeepSession=YES\r\n");
}

void TestIniEdit::setsOneKey()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    const QByteArray edited = core::setIniValue(before, "SQLBackend", "KeepSession", "YES");
    QCOMPARE(edited, after);
    // The edited bytes are parsed as well, so the check covers what a reader sees and not only the
    // bytes.
    const core::IniFile read = core::IniFile::parse(edited);
    QCOMPARE(read.value("SQLBackend", "KeepSession"), QString("YES"));
    // Every other key reads as before.
    const core::IniFile original = core::IniFile::parse(before);
    for (const QString &section : original.sections()) {
        for (const QString &key : original.keys(section)) {
            if (key.compare("KeepSession", Qt::CaseInsensitive) != 0
                || section.compare("SQLBackend", Qt::CaseInsensitive) != 0)
                QCOMPARE(read.value(section, key), original.value(section, key));
        }
    }
}

void TestIniEdit::removesOneKey_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("key gone, comments and line ends kept")
            << QByteArray("; mine\r\n[SQLBackend]\r\nSQLServerName=HOST\r\n  sqlpassword = a=b \r\nX=1\r\n")
            << QByteArray("; mine\r\n[SQLBackend]\r\nSQLServerName=HOST\r\nX=1\r\n");
    // Unlike setting, removal takes every occurrence in every block of the section; the commented
    // line and the other section stay.
    QTest::newRow("every occurrence, repeated section too; commented and other sections stay")
            << QByteArray("[SQLBackend]\nSQLPASSWORD=1\n;SQLPASSWORD=c\n[Other]\nSQLPASSWORD=o\n[SQLBackend]\nSQLPASSWORD=2\nY=3")
            << QByteArray("[SQLBackend]\n;SQLPASSWORD=c\n[Other]\nSQLPASSWORD=o\n[SQLBackend]\nY=3");
    // When the key is missing, the bytes come back unchanged.
    QTest::newRow("no such key") << QByteArray("[SQLBackend]\r\nA=1\r\n") << QByteArray("[SQLBackend]\r\nA=1\r\n");
}

void TestIniEdit::removesOneKey()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    const QByteArray edited = core::removeIniValue(before, "SQLBackend", "SQLPASSWORD");
    QCOMPARE(edited, after);
    const core::IniFile read = core::IniFile::parse(edited);
    QVERIFY(!read.contains(QStringLiteral("SQLBackend"), QStringLiteral("SQLPASSWORD")));
}

// No application object is created, since these tests touch no widget or event loop.
QTEST_APPLESS_MAIN(TestIniEdit)
#include "tst_iniedit.moc"
