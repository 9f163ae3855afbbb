// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ScriptedInteraction.h"
#include "viewers/DBImg.h"
#include "viewers/LiveResult.h"
#include "viewers/PictureFixtures.h"
#include "viewers/PixView.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Writes the bytes to a file of that name inside the temporary directory and returns its full
// path, which the tests then queue as the file-dialog answer; a failed open or a short write stops
// the whole run through qFatal.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Pads a 20x20 JPEG fixture with zero bytes to exactly size bytes, so the file still starts as a
// JPEG while its length is set precisely; size must be at least the fixture's own length.
QByteArray bigJpeg(int size)
{
    QByteArray bytes = fixtures::picture("JPG", 20, 20);
    return bytes + QByteArray(size - bytes.size(), '\0');
}

// Finds the action by object name among the popup menu's children; callers trigger the result
// directly, so the name must exist.
QAction *menuItem(TViewPix &viewer, const char *name)
{
    return viewer.JPEGPopupMenu()->findChild<QAction *>(QString::fromLatin1(name));
}

} // namespace

// The picture viewer's context menu and storing a picture file into the field.
class TestPixView : public QObject
{
    Q_OBJECT
private slots:
    // Creates one scratch table for the whole class, with a nullable varbinary pic column keyed by
    // id; cleanupTestCase drops it again.
    void initTestCase()
    {
        m_table = LiveResult::scratchName("viewers_pix");
        LiveResult r;
        r.exec(QStringLiteral("CREATE TABLE dbo.%1 (id int NOT NULL PRIMARY KEY, "
                              "pic varbinary(max) NULL)").arg(m_table));
    }
    // Runs before every test function and every data row, resetting the table to the single row id
    // 1 holding original() as a hex literal, so each case starts from the same known picture.
    void init()
    {
        LiveResult r;
        r.exec(QStringLiteral("DELETE FROM dbo.%1").arg(m_table));
        r.exec(QStringLiteral("INSERT INTO dbo.%1 VALUES (1, 0x%2)")
                   .arg(m_table, QString::fromLatin1(original().toHex())));
    }
    void cleanupTestCase() { LiveResult().exec(QStringLiteral("DROP TABLE dbo.%1").arg(m_table)); }

    // Separators are recorded as "-" so the expected list shows menu order and grouping; captions
    // keep their two leading spaces, except Exit.
    void menuItems()
    {
        TViewPix viewer(nullptr);
        QStringList captions;
        for (QAction *a : viewer.JPEGPopupMenu()->actions())
            captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(captions, (QStringList{"  Show enlarged photo", "-", "  Copy to clipboard",
                                        "  Save to JPEG", "-", "  Paste from clipboard",
                                        "  Load from graphic file", "-", "  Clear picture", "-",
                                        "Exit"}));
        QCOMPARE(menuItem(viewer, "Loadfromgraphicfile1")->toolTip(),
                 QStringLiteral("JPEG, PNG, BMP and GIF only"));
        QCOMPARE(viewer.windowTitle(), QStringLiteral("View Picture"));
        QCOMPARE(viewer.size(), QSize(432, 317));
    }

    // One row per menu action other than loading a file, named by the action's object name.
    void otherItemsDoNothing_data()
    {
        QTest::addColumn<QByteArray>("item");
        for (const char *name : {"ShowEnlargedPhoto1", "Copytoclipboard1", "SavetoJPEG1",
                                 "PasteFromClipboard1", "Clearpicture1", "MenuItem2"})
            QTest::newRow(name) << QByteArray(name);
    }
    void otherItemsDoNothing()
    {
        QFETCH(QByteArray, item);
        ScriptedInteraction ui;
        // Because a file name is queued, an item that opened a dialog would get an answer and show
        // up in ui.calls.
        ui.fileNames.enqueue(QStringLiteral("/nonexistent.jpg")); // would be used if asked
        LiveResult r;
        TViewPix viewer(&r.source);
        viewer.JPEGImage1()->SetDataField(QStringLiteral("pic"));
        // The second argument opens the result as live and editable; the read-only case passes
        // false instead.
        r.open(select(), true);
        menuItem(viewer, item.constData())->trigger();
        QVERIFY(ui.calls.isEmpty());
        QCOMPARE(r.ds.editing().state(), db::DataSetState::Browse);
        QCOMPARE(r.ds.current().asBytes(1), original());
        // The 4x4 size is that of original(), so the shown picture is still the seeded one.
        QCOMPARE(viewer.JPEGImage1()->Picture().size(), QSize(4, 4));
    }

    // Each kind ends up stored as JPEG, on the server at once; converted copies stay beside the
    // chosen file.
    void loadFromGraphicFile_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QString>("tempFile"); // "" when the chosen file is stored itself
        QTest::newRow("bmp") << QByteArray("BMP") << "TempImg.jpg";
        QTest::newRow("png") << QByteArray("PNG") << "TempImg.png";
        QTest::newRow("gif") << QByteArray("GIF") << "TempImg.png";
        QTest::newRow("jfif jpeg") << QByteArray("JPG") << "";
    }
    // For rows with a tempFile, that file must appear beside the chosen file and hold exactly the
    // bytes stored on the server; for the JPG row, the server must hold the chosen file byte for
    // byte.
    void loadFromGraphicFile()
    {
        QFETCH(QByteArray, format);
        QFETCH(QString, tempFile);
        QTemporaryDir dir;
        const QString chosen = writeFile(dir, QStringLiteral("chosen.") + QString::fromLatin1(format).toLower(),
                                         fixtures::picture(format.constData(), 30, 20));
        ScriptedInteraction ui;
        ui.fileNames.enqueue(chosen);
        LiveResult r;
        TViewPix viewer(&r.source);
        viewer.JPEGImage1()->SetDataField(QStringLiteral("pic"));
        r.open(select(), true);

        menuItem(viewer, "Loadfromgraphicfile1")->trigger();

        QCOMPARE(ui.messages(), QStringList());
        const auto dialogs = ui.callsOf(ScriptedInteraction::Kind::OpenFile);
        // Exactly one open-file dialog is expected, with an empty starting directory.
        QCOMPARE(dialogs.size(), 1);
        QCOMPARE(dialogs[0].dir, QString());
        // Browse state with no pending changes means the new value was posted, not left in an
        // edit.
        QCOMPARE(r.ds.editing().state(), db::DataSetState::Browse);
        QVERIFY(!r.ds.editing().hasPendingChanges());
        const QByteArray onServer = r.scalar(QStringLiteral("SELECT pic FROM dbo.%1 WHERE id = 1")
                                                 .arg(m_table)).toByteArray();
        // ffd8 is the JPEG start-of-image marker, so even BMP, PNG and GIF input is stored as
        // JPEG.
        QVERIFY(onServer.startsWith(QByteArray::fromHex("ffd8")));
        QCOMPARE(QImage::fromData(onServer, "jpeg").size(), QSize(30, 20));
        QCOMPARE(viewer.JPEGImage1()->Picture().size(), QSize(30, 20)); // shown at once
        if (tempFile.isEmpty()) {
            QCOMPARE(onServer, fixtures::picture(format.constData(), 30, 20));
        } else {
            QFile temp(dir.filePath(tempFile));
            QVERIFY(temp.open(QIODevice::ReadOnly));
            QCOMPARE(temp.readAll(), onServer);
        }
    }

    // Each row gives the file content, the expected message-box caption ("" when the caption is
    // not checked) and text the single message must contain.
    void refusedFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("message");
        QTest::newRow("exif jpeg") << fixtures::exifJpegHead() << ""
                                   << "Only image type of JPEG can be used - not saved!";
        QTest::newRow("text") << QByteArray("a text file, no picture") << ""
                              << "Only image type of JPEG can be used - not saved!";
        // 160001 bytes is one byte more than limitItselfIsStored shows is accepted, and the
        // message reports the actual size.
        QTest::newRow("over the limit") << bigJpeg(160001) << "Image size problem!"
                                        << "Currently it is 160001";
        // Three bytes, fewer than eight, so reading fails before any format check.
        QTest::newRow("shorter than 8 bytes") << QByteArray("GIF") << "" << "Stream read error";
    }
    void refusedFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, caption);
        QFETCH(QString, message);
        QTemporaryDir dir;
        ScriptedInteraction ui;
        ui.fileNames.enqueue(writeFile(dir, QStringLiteral("refused.jpg"), content));
        LiveResult r;
        TViewPix viewer(&r.source);
        viewer.JPEGImage1()->SetDataField(QStringLiteral("pic"));
        r.open(select(), true);

        menuItem(viewer, "Loadfromgraphicfile1")->trigger();

        QCOMPARE(ui.messages().size(), 1);
        QVERIFY2(ui.messages()[0].contains(message), qPrintable(ui.messages()[0]));
        // Only rows with a non-empty caption check the message box caption.
        if (!caption.isEmpty())
            QCOMPARE(ui.callsOf(ScriptedInteraction::Kind::MessageBox)[0].caption, caption);
        QCOMPARE(r.ds.editing().state(), db::DataSetState::Browse);
        // The table has only one row, so selecting without a WHERE clause reads the seeded
        // picture, which must be unchanged.
        QCOMPARE(r.scalar(QStringLiteral("SELECT pic FROM dbo.%1").arg(m_table)).toByteArray(),
                 original());
    }

    // A file of exactly 160000 bytes is stored without any message, so the limit itself is
    // allowed.
    void limitItselfIsStored()
    {
        QTemporaryDir dir;
        ScriptedInteraction ui;
        ui.fileNames.enqueue(writeFile(dir, QStringLiteral("exact.jpg"), bigJpeg(160000)));
        LiveResult r;
        TViewPix viewer(&r.source);
        viewer.JPEGImage1()->SetDataField(QStringLiteral("pic"));
        r.open(select(), true);
        menuItem(viewer, "Loadfromgraphicfile1")->trigger();
        QCOMPARE(ui.messages(), QStringList());
        QCOMPARE(r.scalar(QStringLiteral("SELECT DATALENGTH(pic) FROM dbo.%1").arg(m_table)).toInt(),
                 160000);
    }

    void cancelledDialogStoresNothing()
    {
        // An empty fileNames queue makes the dialog return no file.
        ScriptedInteraction ui; // no file queued: the dialog is cancelled
        LiveResult r;
        TViewPix viewer(&r.source);
        viewer.JPEGImage1()->SetDataField(QStringLiteral("pic"));
        r.open(select(), true);
        menuItem(viewer, "Loadfromgraphicfile1")->trigger();
        QCOMPARE(ui.messages(), QStringList());
        QCOMPARE(r.ds.editing().state(), db::DataSetState::Browse);
    }

    void storingNeedsLiveResultAndBoundControl_data()
    {
        QTest::addColumn<bool>("live");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("message");
        // Opening with live false gives a read-only result, and storing reports that instead of
        // writing.
        QTest::newRow("read-only") << false << "pic" << "The query was opened read-only.";
        // The result is live, but the JPEG control's data field is empty, so the lookup fails with
        // the empty field name in the message.
        QTest::newRow("standard control open, JPEG one unbound")
            << true << "" << "Error loading file: Field '' not found";
    }
    void storingNeedsLiveResultAndBoundControl()
    {
        QFETCH(bool, live);
        QFETCH(QString, field);
        QFETCH(QString, message);
        QTemporaryDir dir;
        ScriptedInteraction ui;
        ui.fileNames.enqueue(writeFile(dir, QStringLiteral("ok.jpg"), fixtures::picture("JPG")));
        LiveResult r;
        TViewPix viewer(&r.source);
        viewer.JPEGImage1()->SetDataField(field);
        r.open(select(), live);
        menuItem(viewer, "Loadfromgraphicfile1")->trigger();
        QCOMPARE(ui.messages(), QStringList{message});
        QCOMPARE(r.ds.editing().state(), db::DataSetState::Browse);
        QVERIFY(!r.ds.editing().hasPendingChanges());
    }

private:
    // The 4x4 PNG that init seeds and that refused or no-op actions must leave untouched.
    static QByteArray original() { return fixtures::picture("PNG", 4, 4); }
    QString select() const { return QStringLiteral("SELECT id, pic FROM dbo.%1").arg(m_table); }
    QString m_table;
};

// QTEST_MAIN supplies main(), and the moc include is needed because the Q_OBJECT class is declared
// in this .cpp file.
QTEST_MAIN(TestPixView)
#include "tst_pixview.moc"
