// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ScriptedInteraction.h"
#include "editor/SqlEditor.h"
#include "history/QueryFile.h"
#include "history/QueryHistory.h"
#include "query/QueryFileActions.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace history;

class tst_QueryFile : public QObject
{
    Q_OBJECT
private slots:
    void decode_data();
    void decode();
    void encode_data();
    void encode();
    void roundTrip();
    void savedAsRead_data();
    void savedAsRead();

    void openCancelKeepsTextButSetsNameAndClearsModified();
    void saveGoesToOpenedOrSavedFile();
    void saveWithoutExistingCurrentFileDoesNothing();
    void saveAsAddsDefaultExtensionAndReplaces();
    void unreadableFileLeavesEntry();
    void fileNewEmptiesEntryAndHistory();

private:
    static QString writeBytes(const QTemporaryDir &dir, const QString &name, const QByteArray &b);
    static QByteArray readBytes(const QString &path);
};

void tst_QueryFile::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    // Decoding splits on CR LF or LF and joins the lines with a single LF.
    QTest::newRow("CR LF lines") << QByteArray("SELECT 1\r\nGO\r\n") << "SELECT 1\nGO";
    QTest::newRow("LF lines") << QByteArray("a\nb\n") << "a\nb";
    // A missing final break changes nothing: "a\r\nb" decodes the same as "a\r\nb\r\n".
    QTest::newRow("no final break") << QByteArray("a\r\nb") << "a\nb";
    QTest::newRow("empty file") << QByteArray() << "";
    QTest::newRow("blank lines kept") << QByteArray("a\r\n\r\nb\r\n") << "a\n\nb";
    // A final break after a non-blank line is dropped ("a\r\n" gives "a"), but one after a blank
    // last line is kept ("a\r\n\r\n" gives "a\n\n", and "\r\n" alone gives "\n").
    QTest::newRow("final blank line kept") << QByteArray("a\r\n\r\n") << "a\n\n";
    QTest::newRow("only a blank line") << QByteArray("\r\n") << "\n";
    QTest::newRow("UTF-8") << QByteArray("SELECT 'Gr\xC3\xBC\xC3\x9F' -- \xE2\x82\xAC\r\n")
                           << QString::fromUtf8("SELECT 'Grüß' -- €");
    QTest::newRow("UTF-8 byte-order mark skipped")
            << QByteArray("\xEF\xBB\xBFSELECT '\xC3\xA9'\r\n") << QString::fromUtf8("SELECT 'é'");
    // Bytes that are not valid UTF-8 make the whole file decode as Windows-1252.
    QTest::newRow("invalid UTF-8 read as Windows-1252")
            << QByteArray("SELECT 'Gr\xFC\xDF' -- \x80 \x93q\x94\r\n")
            << QString::fromUtf8("SELECT 'Grüß' -- € “q”");
    // One stray byte anywhere decides for the whole file.
    QTest::newRow("valid UTF-8 then a 1252 byte")
            << QByteArray("\xC3\xA9\r\n\xE9\r\n") << QString::fromUtf8("Ã©\né");
}

void tst_QueryFile::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(decodeQueryText(bytes), text);
}

void tst_QueryFile::encode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    // Encoding ends every line in CR LF, including the last one.
    QTest::newRow("lines end in CR LF") << "SELECT 1\nGO" << QByteArray("SELECT 1\r\nGO\r\n");
    // A trailing LF in the entry ends the last line and does not start an empty one, so decoding
    // "a\r\n" gives back "a" and not "a\n".
    QTest::newRow("final break adds no line") << "a\n" << QByteArray("a\r\n");
    // A CR already followed by LF is not expanded again, so "a\r\nb" keeps a single CR LF.
    QTest::newRow("CR LF in the entry not doubled") << "a\r\nb" << QByteArray("a\r\nb\r\n");
    QTest::newRow("empty entry, empty file") << "" << QByteArray();
    // Output is UTF-8 and never starts with a byte-order mark, even when the text holds characters
    // outside ASCII.
    QTest::newRow("UTF-8 without byte-order mark")
            << QString::fromUtf8("SELECT N'€'") << QByteArray("SELECT N'\xE2\x82\xAC'\r\n");
}

void tst_QueryFile::encode()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(encodeQueryText(text), bytes);
}

// Writing through writeQueryFile and reading back through readQueryFile must give the identical
// text, including blank lines, leading spaces, non-ASCII characters and the missing final break.
void tst_QueryFile::roundTrip()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("q.sql");
    const QString text = QString::fromUtf8("SELECT N'Ωmega'\n\n  FROM t\nGO");
    writeQueryFile(path, text);
    QCOMPARE(readQueryFile(path), text);
}

// Opening a file and saving it unchanged writes the same lines back.
void tst_QueryFile::savedAsRead_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("saved");

    QTest::newRow("final blank line")
            << QByteArray("select 1\r\n\r\n") << QByteArray("select 1\r\n\r\n");
    QTest::newRow("blank lines only")
            << QByteArray("\r\n\r\n\r\n") << QByteArray("\r\n\r\n\r\n");
    // A bare LF and a bare CR each end a line, and LF followed by CR counts as two breaks.
    // "a\n\rb\r\r" reads as a, blank, b, blank and is saved back with CR LF.
    QTest::newRow("LF and CR ends") << QByteArray("a\n\rb\r\r") << QByteArray("a\r\n\r\nb\r\n\r\n");
    // A file read as Windows-1252 is written back as UTF-8, so the bytes change while the lines
    // and the final blank line stay.
    QTest::newRow("Windows-1252 with a final blank line")
            << QByteArray("'\x80 \x93q\x94'\r\n\r\n")
            << QByteArray("'\xE2\x82\xAC \xE2\x80\x9Cq\xE2\x80\x9D'\r\n\r\n");
}

void tst_QueryFile::savedAsRead()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, saved);
    QTemporaryDir dir;
    const QString path = writeBytes(dir, QStringLiteral("q.sql"), bytes);
    // This opens and saves the file unchanged, with nothing edited in between.
    writeQueryFile(path, readQueryFile(path));
    QCOMPARE(readBytes(path), saved);
}

// qFatal stops the whole test run, since nothing after a failed write could be meaningful. The
// QFile closes when it goes out of scope, so the bytes are on disk before the caller reads them.
QString tst_QueryFile::writeBytes(const QTemporaryDir &dir, const QString &name, const QByteArray &b)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write(b);
    return path;
}

QByteArray tst_QueryFile::readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll();
}

void tst_QueryFile::openCancelKeepsTextButSetsNameAndClearsModified()
{
    QTemporaryDir dir;
    const QString first = writeBytes(dir, "first.sql", "SELECT 1\r\n");
    ScriptedInteraction seam;
    editor::SqlEditor entry;
    QueryFileActions files(&entry);

    // The open dialog takes its answer from seam.fileNames. When the queue is empty, the dialog
    // counts as cancelled, as the second FileOpen below shows.
    seam.fileNames.enqueue(first);
    files.FileOpen();
    QCOMPARE(entry.toPlainText(), QString("SELECT 1"));
    QCOMPARE(files.FCurrentFile, first);
    // After loading, the caret is at the start and the entry counts as unmodified.
    QCOMPARE(entry.caretOffset(), 0);
    QVERIFY(!entry.isModified());

    entry.setText("typed");
    // FCurrentFile is overwritten to show that a cancelled open resets it to the dialog's
    // remembered name rather than leaving the field alone.
    files.FCurrentFile = "elsewhere";
    files.FileOpen(); // cancelled
    QCOMPARE(entry.toPlainText(), QString("typed"));
    QCOMPARE(files.FCurrentFile, first); // the dialog's remembered name
    QVERIFY(!entry.isModified());

    const auto dialogs = seam.callsOf(ScriptedInteraction::Kind::OpenFile);
    QCOMPARE(dialogs.size(), 2);
    // The second dialog starts at the file opened first, with the query-file filter.
    QCOMPARE(dialogs.at(1).dir, first);
    QCOMPARE(dialogs.at(1).filter, QueryFileActions::Filter);
}

void tst_QueryFile::saveGoesToOpenedOrSavedFile()
{
    QTemporaryDir dir;
    const QString opened = writeBytes(dir, "opened.sql", "old\r\n");
    ScriptedInteraction seam;
    editor::SqlEditor entry;
    QueryFileActions files(&entry);

    seam.fileNames.enqueue(opened);
    files.FileOpen();
    entry.setText("SELECT 2\nGO");
    // Save writes to the file that was opened, with CR LF line ends, and asks for no name.
    files.FileSave();
    QCOMPARE(readBytes(opened), QByteArray("SELECT 2\r\nGO\r\n"));
    QVERIFY(entry.isModified()); // Save leaves the flag alone

    const QString saved = dir.filePath("saved.sql");
    seam.fileNames.enqueue(saved);
    files.FileSaveAs();
    QCOMPARE(files.FCurrentFile, saved);
    // Unlike Save, Save As clears the modified flag and makes the new file current.
    QVERIFY(!entry.isModified());
    entry.setText("SELECT 3");
    files.FileSave();
    QCOMPARE(readBytes(saved), QByteArray("SELECT 3\r\n"));
    // Once Save As has switched files, later saves leave the opened file as it was.
    QCOMPARE(readBytes(opened), QByteArray("SELECT 2\r\nGO\r\n"));
    // Of the two saves and one Save As, only Save As showed a dialog.
    QCOMPARE(seam.callsOf(ScriptedInteraction::Kind::SaveFile).size(), 1);
}

void tst_QueryFile::saveWithoutExistingCurrentFileDoesNothing()
{
    QTemporaryDir dir;
    ScriptedInteraction seam;
    editor::SqlEditor entry;
    entry.setText("SELECT 1");
    QueryFileActions files(&entry);

    files.FileSave(); // no current file
    files.FCurrentFile = dir.filePath("gone.sql");
    files.FileSave(); // current file does not exist
    QVERIFY(!QFile::exists(files.FCurrentFile));
    // Neither call showed any dialog, so Save never falls back to Save As.
    QVERIFY(seam.calls.isEmpty());
}

void tst_QueryFile::saveAsAddsDefaultExtensionAndReplaces()
{
    QTemporaryDir dir;
    const QString existing = writeBytes(dir, "report.sql", "a much longer old content\r\n");
    ScriptedInteraction seam;
    editor::SqlEditor entry;
    QueryFileActions files(&entry);

    entry.setText("SELECT 1");
    seam.fileNames.enqueue(dir.filePath("report")); // typed without extension
    files.FileSaveAs();
    // ".sql" is appended to the typed name, which then matches the existing file.
    QCOMPARE(files.FCurrentFile, existing);
    // The existing file is replaced, not overwritten in place: the old, longer content leaves no
    // tail behind.
    QCOMPARE(readBytes(existing), QByteArray("SELECT 1\r\n"));

    files.FileSaveAs(); // cancelled: nothing changes
    QCOMPARE(files.FCurrentFile, existing);
    // The cancelled second dialog started at the current file.
    QCOMPARE(seam.callsOf(ScriptedInteraction::Kind::SaveFile).at(1).dir, existing);
}

void tst_QueryFile::unreadableFileLeavesEntry()
{
    QTemporaryDir dir;
    ScriptedInteraction seam;
    editor::SqlEditor entry;
    entry.setText("keep me");
    QueryFileActions files(&entry);

    seam.fileNames.enqueue(dir.filePath("missing.sql"));
    // A file that cannot be read throws QueryFileError before the entry is touched.
    QVERIFY_THROWS_EXCEPTION(QueryFileError, files.FileOpen());
    QCOMPARE(entry.toPlainText(), QString("keep me"));

    entry.setText("SELECT 1");
    seam.fileNames.enqueue(dir.filePath("no/such/folder/x.sql"));
    QVERIFY_THROWS_EXCEPTION(QueryFileError, files.FileSaveAs());
    // A Save As that fails to write throws and does not set FCurrentFile.
    QVERIFY(files.FCurrentFile.isEmpty());
}

void tst_QueryFile::fileNewEmptiesEntryAndHistory()
{
    editor::SqlEditor entry;
    entry.setText("SELECT 1");
    QueryFileActions files(&entry);
    files.FCurrentFile = "/tmp/x.sql";
    QueryHistory history;
    history.add("SELECT 1");

    // FileNew empties both the entry and the history but keeps the current file name. The second
    // argument may be null.
    files.FileNew(&history, nullptr);
    QVERIFY(entry.toPlainText().isEmpty());
    QVERIFY(history.SQLList().isEmpty());
    QVERIFY(!history.prevEnabled());
    QCOMPARE(files.FCurrentFile, QString("/tmp/x.sql"));
}

QTEST_MAIN(tst_QueryFile)
#include "tst_queryfile.moc"
