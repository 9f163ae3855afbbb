// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ScriptedInteraction.h"
#include "viewers/PictureFixtures.h"
#include "viewers/ImageKind.h"
#include "viewers/PictureFile.h"
#include "viewers/PixView.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Always 40 x 30. GIF comes from the fixture because QImage cannot save GIF. qFatal aborts the run
// if the file cannot be written.
QString writePicture(const QTemporaryDir &dir, const QString &name, const char *format,
                     bool transparent = false)
{
    const QString path = dir.filePath(name);
    if (QByteArray(format) == "GIF") {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(fixtures::gif(40, 30)) < 0)
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    QImage image(40, 30, transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // The transparent fill is blue with alpha 0.
    image.fill(transparent ? QColor(0, 0, 255, 0) : QColor(Qt::darkYellow));
    if (!image.save(path, format))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

QString writeBytes(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write(bytes);
    return path;
}

// Gives an empty array when the file cannot be opened.
QByteArray head(const QString &path, int n)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(n) : QByteArray();
}

} // namespace

class TestPictureFile : public QObject
{
    Q_OBJECT
private slots:
    // Converted copies stay beside the chosen file under the fixed names, holding JPEG data.
    void prepareConvertsBesideTheFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QString>("stored"); // "" = the chosen file itself
        // BMP converts to TempImg.jpg and PNG or GIF to TempImg.png, in the chosen file's
        // directory. A JPEG is returned as it is.
        QTest::newRow("bmp") << "photo.bmp" << QByteArray("BMP") << "TempImg.jpg";
        QTest::newRow("png") << "photo.png" << QByteArray("PNG") << "TempImg.png";
        QTest::newRow("gif") << "photo.gif" << QByteArray("GIF") << "TempImg.png";
        QTest::newRow("jpeg") << "photo.jpg" << QByteArray("JPG") << "";
    }
    void prepareConvertsBesideTheFile()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, format);
        QFETCH(QString, stored);
        QTemporaryDir dir;
        // A subdirectory shows the copy goes beside the chosen file, not into the temporary root.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("pictures")));
        const QString chosen = writePicture(dir, QStringLiteral("pictures/") + name, format);
        const QString kind = GetFileImageKind(chosen);

        const QString result = picturefile::PrepareFile(chosen, kind);

        const QString expected = stored.isEmpty() ? chosen
                                                  : dir.filePath(QStringLiteral("pictures/") + stored);
        // Absolute paths make relative and absolute results compare equal.
        QCOMPARE(QFileInfo(result).absoluteFilePath(), QFileInfo(expected).absoluteFilePath());
        QVERIFY(QFile::exists(result));
        // Whatever the extension, the result starts FF D8 and decodes as JPEG.
        QCOMPARE(head(result, 2), QByteArray::fromHex("ffd8"));
        QImage back;
        QVERIFY(back.load(result, "jpeg"));
        QCOMPARE(back.size(), QSize(40, 30));
        // Nothing else is written next to it.
        const int files = QDir(dir.filePath(QStringLiteral("pictures"))).entryList(QDir::Files).size();
        // A conversion adds exactly one file. A JPEG adds none.
        QCOMPARE(files, stored.isEmpty() ? 1 : 2);
    }

    void transparentPngBecomesWhite()
    {
        QTemporaryDir dir;
        const QString chosen = writePicture(dir, QStringLiteral("clear.png"), "PNG", true);
        const QString result = picturefile::PrepareFile(chosen, QStringLiteral("PNG"));
        QImage back(result, "jpeg");
        QVERIFY(!back.isNull());
        // The transparent centre turns near white (grey above 240) instead of dark.
        QVERIFY(qGray(back.pixel(20, 15)) > 240);
    }

    void prepareRefusesUnknownKinds()
    {
        QTemporaryDir dir;
        const QString chosen = writeBytes(dir, QStringLiteral("notes.txt"), "some text here");
        // An empty kind gives an empty path and writes no file.
        QCOMPARE(picturefile::PrepareFile(chosen, QString()), QString());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
    }

    void damagedPictureFailsToConvert()
    {
        QTemporaryDir dir;
        // "BM" plus 30 bytes of 0x01 carries the signature but does not decode, so conversion
        // throws.
        const QString chosen = writeBytes(dir, QStringLiteral("broken.bmp"),
                                          QByteArray("BM") + QByteArray(30, '\x01'));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 picturefile::PrepareFile(chosen, QStringLiteral("BMP")));
    }

    void tooLargeMessage()
    {
        // The limit is 160000 and the size passed follows "Currently it is".
        QCOMPARE(picturefile::TooLargeMessage(160001),
                 QStringLiteral("JPEG is too large - the set limit maximum is 160000\n"
                                "Currently it is 160001\n\n"
                                "Using large images will impact on your data storage "
                                "requirements and may slow up responses.\n\n"
                                "We recommend that you contrain the image size to less than "
                                "160000"));
    }

    // The size limit is checked before anything touches the data set: one byte over is refused
    // with the size named; the limit itself passes on to storing (which fails here for want of
    // a result to store into).
    void sizeBoundary_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("refused");
        QTest::newRow("160000") << 160000 << false;
        QTest::newRow("160001") << 160001 << true;
        QTest::newRow("1") << 1 << false;
    }
    void sizeBoundary()
    {
        QFETCH(int, size);
        QFETCH(bool, refused);
        QTemporaryDir dir;
        // Only the size of the file matters. Its bytes are all 'j'.
        const QString path = writeBytes(dir, QStringLiteral("big.jpg"), QByteArray(size, 'j'));
        ScriptedInteraction ui;
        TViewPix viewer(nullptr);
        bool threw = false;
        try {
            viewer.LoadBlobFromFile(path, QStringLiteral("Picture"), nullptr);
        } catch (const std::runtime_error &) {
            threw = true;
        }
        // A size within the limit goes on to storing, which throws for lack of a result. A refused
        // size returns without throwing.
        QCOMPARE(threw, !refused);
        const auto boxes = ui.callsOf(ScriptedInteraction::Kind::MessageBox);
        // A refused size shows exactly one warning box, with only an OK button.
        QCOMPARE(boxes.size(), refused ? 1 : 0);
        if (refused) {
            QCOMPARE(boxes[0].caption, QStringLiteral("Image size problem!"));
            QCOMPARE(boxes[0].icon, QMessageBox::Warning);
            QCOMPARE(boxes[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
            QVERIFY(boxes[0].text.contains(QStringLiteral("Currently it is %1").arg(size)));
        }
    }

    void unknownFileIsNotStored_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("exif jpeg") << fixtures::exifJpegHead();
        QTest::newRow("text") << QByteArray("this is not a picture");
    }
    void unknownFileIsNotStored()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = writeBytes(dir, QStringLiteral("camera.jpg"), content);
        ScriptedInteraction ui;
        TViewPix viewer(nullptr);
        // Both contents give kind "", so nothing is stored and only the message is shown.
        viewer.StorePictureFile(path, GetFileImageKind(path), QStringLiteral("Picture"), nullptr);
        QCOMPARE(ui.messages(),
                 QStringList{QStringLiteral("Only image type of JPEG can be used - not saved!")});
    }
};

// Creates the application object and runs every private slot in order.
QTEST_MAIN(TestPictureFile)
#include "tst_picturefile.moc"
