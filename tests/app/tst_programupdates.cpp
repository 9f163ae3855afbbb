// SPDX-License-Identifier: GPL-3.0-or-later
// Program updates: the manifest check, the wizard's text and the archive copy before an update.
#include "app/ProgramUpdates.h"
#include "common/ScriptedInteraction.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Each test builds its own ProgramUpdates from a fresh temporary directory used as the program
// folder, the program file name and the running version, so no state carries from one test to the
// next.
class tst_ProgramUpdates : public QObject
{
    Q_OBJECT

private slots:
    void newVersion_data();
    void newVersion();
    void wizardSaysWhereToGetIt();
    void archiveAskedForFirstFileOnly_data();
    void archiveAskedForFirstFileOnly();
    void archiveUsesNumberedNames();

private:
    // Any earlier content at path is replaced, and the QFile closes when it goes out of scope, so
    // the bytes are on disk before the caller goes on.
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
};

void tst_ProgramUpdates::newVersion_data()
{
    QTest::addColumn<QByteArray>("manifest"); // null: no manifest configured
    QTest::addColumn<bool>("available");
    // A null array means the test leaves the manifest location empty, and no update is reported.
    QTest::newRow("none configured") << QByteArray() << false;
    QTest::newRow("newer") << QByteArray("version=1.3.0\nlocation=the project page\n") << true;
    // Spaces around the equals sign are still read as the version line; an equal version does not
    // count as newer.
    QTest::newRow("same") << QByteArray("version = 1.2.0\n") << false;
    QTest::newRow("older") << QByteArray("version=1.1.9\n") << false;
    QTest::newRow("no version line") << QByteArray("location=x\n") << false;
}

void tst_ProgramUpdates::newVersion()
{
    QFETCH(QByteArray, manifest);
    QFETCH(bool, available);
    QTemporaryDir dir;
    ProgramUpdates updates(dir.path(), QStringLiteral("tarnwell"), QStringLiteral("1.2.0"));
    // Cleared explicitly so that the null row checks the state with no location set at all.
    updates.setManifestLocation(QString());
    if (!manifest.isNull()) {
        const QString path = dir.filePath(QStringLiteral("manifest.txt"));
        writeFile(path, manifest);
        // Given here as a file URL; wizardSaysWhereToGetIt passes a plain path instead.
        updates.setManifestLocation(QUrl::fromLocalFile(path).toString());
    }
    QCOMPARE(updates.NewVersionAvailable(), available);
}

void tst_ProgramUpdates::wizardSaysWhereToGetIt()
{
    ScriptedInteraction ui;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("manifest.txt"));
    writeFile(path, "version=2.0\nlocation=https://example.invalid/tarnwell\n");
    ProgramUpdates updates(dir.path(), QStringLiteral("tarnwell"), QStringLiteral("1.0"));
    updates.setManifestLocation(path);
    // Execute ends in a single message through ScriptedInteraction, whose caption and text carry
    // the version and location read from the manifest.
    updates.Execute();
    QCOMPARE(ui.calls.size(), 1);
    // The trailing space is part of the expected caption.
    QCOMPARE(ui.calls.first().caption, QStringLiteral("Tarnwell Update "));
    QVERIFY(ui.calls.first().text.contains(QLatin1String("2.0")));
    QVERIFY(ui.calls.first().text.contains(QLatin1String("https://example.invalid/tarnwell")));
}

void tst_ProgramUpdates::archiveAskedForFirstFileOnly_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("copied");
    QTest::newRow("yes") << int(QMessageBox::Yes) << true;
    QTest::newRow("no") << int(QMessageBox::No) << false;
}

void tst_ProgramUpdates::archiveAskedForFirstFileOnly()
{
    QFETCH(int, answer);
    QFETCH(bool, copied);
    ScriptedInteraction ui;
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("tarnwell")), "program");
    ProgramUpdates updates(dir.path(), QStringLiteral("tarnwell"), QStringLiteral("1.0"));

    // For an index other than 0 nothing is asked and nothing is copied.
    updates.WebUpdate1BeforeFileDownload(1); // not the first file: no question
    QCOMPARE(ui.calls.size(), 0);
    // The answer is queued before the call that asks the question, because ScriptedInteraction
    // takes it from this queue.
    ui.answers.enqueue(QMessageBox::StandardButton(answer));
    updates.WebUpdate1BeforeFileDownload(0);
    QCOMPARE(ui.calls.size(), 1);
    QCOMPARE(ui.calls.first().caption, QStringLiteral("Recommended Action"));
    QCOMPARE(ui.calls.first().buttons, QMessageBox::Yes | QMessageBox::No);
    QVERIFY(ui.calls.first().text.endsWith(QLatin1String("\n\nWould you like this to be done now?")));
    // The copy lands in an Archive folder beside the program, under the program's own name, and
    // only after Yes.
    QCOMPARE(QFile::exists(dir.filePath(QStringLiteral("Archive/tarnwell"))), copied);
    QCOMPARE(updates.fDownloadFlagged(), copied);

    // Once answered Yes the question is not asked again; after No it is.
    ui.answers.enqueue(QMessageBox::No);
    updates.WebUpdate1BeforeFileDownload(0);
    // Worked through: in the yes row the second call for file 0 asks nothing, so the count stays
    // 1; in the no row it asks again, so the count becomes 2.
    QCOMPARE(ui.calls.size(), copied ? 1 : 2);
}

void tst_ProgramUpdates::archiveUsesNumberedNames()
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("tarnwell")), "v1");
    ProgramUpdates updates(dir.path(), QStringLiteral("tarnwell"), QStringLiteral("1.0"));
    // The first copy takes the plain name; each later one appends the next free number in
    // brackets, as the following two lines show.
    QCOMPARE(updates.archiveProgram(), dir.filePath(QStringLiteral("Archive/tarnwell")));
    QCOMPARE(updates.archiveProgram(), dir.filePath(QStringLiteral("Archive/tarnwell(1)")));
    QCOMPARE(updates.archiveProgram(), dir.filePath(QStringLiteral("Archive/tarnwell(2)")));
    QFile copy(dir.filePath(QStringLiteral("Archive/tarnwell(1)")));
    QVERIFY(copy.open(QIODevice::ReadOnly));
    // The numbered copy holds the original program bytes.
    QCOMPARE(copy.readAll(), QByteArray("v1"));

    ProgramUpdates missing(dir.path(), QStringLiteral("absent"), QStringLiteral("1.0"));
    // With no program file present there is nothing to copy, and the result is an empty string.
    QCOMPARE(missing.archiveProgram(), QString()); // gives up silently
}

QTEST_MAIN(tst_ProgramUpdates)
#include "tst_programupdates.moc"
