// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/MemoryRows.h"
#include "export/ExportFile.h"

#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace exporting;

// The export file: written aside and put in place at the end, so a failure never leaves a cut
// file and never spoils an earlier one; failures name the step and the system's words.
class TestExportFile : public QObject
{
    Q_OBJECT
private slots:
    void replacesEarlierFileWhenComplete();
    void unwritableFolder();
    void fullDevice();
    void failureMidwayKeepsEarlierFile();
    void errorWords_data();
    void errorWords();

private:
    // Returns the marker "<missing>" when the file cannot be opened, so a comparison fails with a
    // readable value instead of matching empty content.
    static QByteArray read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    static QStringList entries(const QString &dir)
    {
        // Hidden files are listed too, so a dot-named file written aside next to the target is
        // still counted; dot and dot-dot are left out, so an empty folder gives an empty list.
        return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }
};

void TestExportFile::replacesEarlierFileWhenComplete()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("out.asc");
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("earlier");
    old.close();
    // Owner read and write plus group read is mode 0640, the value checked after the commit.
    QVERIFY(old.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));

    ExportFile file(path);
    file.open();
    file.write("new ", 4);
    QCOMPARE(read(path), "earlier"); // still the earlier file while the export runs
    // There are two entries mid-export: the earlier out.asc and the file being written aside,
    // which is why the earlier content is still read back above.
    QCOMPARE(entries(dir.path()).size(), 2);
    file.write("text", 4);
    // After the commit only out.asc remains, and it holds both writes, "new " and "text".
    file.commit();
    QCOMPARE(read(path), "new text");
    QCOMPARE(entries(dir.path()), QStringList{"out.asc"});
    struct stat mode;
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &mode), 0);
    QCOMPARE(mode.st_mode & 0777, 0640u); // the earlier file's permissions, not the temporary's
}

void TestExportFile::unwritableFolder()
{
    QTemporaryDir dir;
    QString folder = dir.filePath("locked");
    QVERIFY(QDir().mkdir(folder));
    // With only read and execute for the owner, the folder can be listed but nothing can be
    // created in it.
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    if (::geteuid() == 0)
        folder = "/sys/kernel"; // root writes anywhere a mode allows; sysfs refuses even root
    ExportFile file(folder + "/out.asc");
    try {
        file.open();
        QFAIL("a file was created in a folder that cannot be written");
    } catch (const ExportError &e) {
        QVERIFY2(e.message().startsWith("Creating the file"), qPrintable(e.message()));
        QVERIFY2(e.message().contains("File access denied (Permission denied)"), qPrintable(e.message()));
    }
    // A failed open must not leave an empty file behind.
    QVERIFY(!QFile::exists(folder + "/out.asc"));
    // Write permission is given back so QTemporaryDir can remove the folder at cleanup.
    QFile::setPermissions(dir.filePath("locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestExportFile::fullDevice()
{
    MemoryRows rows;
    rows.column("n", core::FieldType::ftWideString);
    // 50000 rows of about 40 characters come to well over a megabyte, so the failure may come from
    // a write during writeExport or from commit; the test accepts either.
    for (int i = 0; i < 50000; ++i)
        rows.row({QStringLiteral("a line long enough to fill the buffer %1").arg(i)});
    // Every write to /dev/full fails with ENOSPC, which the message gives as "Disk full".
    ExportFile file("/dev/full");
    file.open();
    ExportOptions options;
    options.format = CommaDelimited;
    try {
        writeExport(rows, options, file);
        file.commit();
        QFAIL("writing to a full device succeeded");
    } catch (const ExportError &e) {
        QVERIFY2(e.message().contains("Writing the file \"/dev/full\" failed: Disk full"), qPrintable(e.message()));
    }
}

void TestExportFile::failureMidwayKeepsEarlierFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("out.sql");
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("earlier");
    old.close();

    // A file size limit makes the disk "fill up" after 64 KiB.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved;
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // Only the soft limit is lowered, so the saved limits can be put back afterwards.
    small.rlim_cur = 64 * 1024;
    ::setrlimit(RLIMIT_FSIZE, &small);
    QString message;
    {
        MemoryRows rows;
        rows.column("n", core::FieldType::ftInteger);
        // 100000 INSERT statements take far more than 64 KiB, so the limit is reached midway
        // through the export.
        for (int i = 0; i < 100000; ++i)
            rows.row({i});
        ExportFile file(path);
        try {
            file.open();
            ExportOptions options;
            options.format = MSSQLScript;
            options.tableName = "[T]";
            writeExport(rows, options, file);
            file.commit();
        } catch (const ExportError &e) {
            message = e.message();
        }
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // The limit was restored just above, before any check that could return early and leave it
    // lowered for the rest of the run.
    QVERIFY2(message.contains("Writing the file") && message.contains("Disk full"), qPrintable(message));
    QCOMPARE(read(path), "earlier");
    QCOMPARE(entries(dir.path()), QStringList{"out.sql"}); // the partial file is gone
}

void TestExportFile::errorWords_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("words");
    QTest::newRow("ENOENT") << ENOENT << "File not found";
    QTest::newRow("ENAMETOOLONG") << ENAMETOOLONG << "Invalid filename";
    QTest::newRow("EMFILE") << EMFILE << "Too many open files";
    QTest::newRow("EACCES") << EACCES << "File access denied";
    QTest::newRow("EROFS") << EROFS << "File access denied";
    QTest::newRow("ENOSPC") << ENOSPC << "Disk full";
    // An error without words of its own falls back to "I/O error" followed by its number.
    QTest::newRow("EIO") << EIO << QString("I/O error %1").arg(EIO);
}

void TestExportFile::errorWords()
{
    QFETCH(int, error);
    // QTEST compares the result with the "words" column of the current row.
    QTEST(ioErrorWords(error), "words");
}

QTEST_GUILESS_MAIN(TestExportFile)
#include "tst_exportfile.moc"
