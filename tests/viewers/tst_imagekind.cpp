// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewers/PictureFixtures.h"
#include "viewers/ImageKind.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QByteArray encoded(const char *format)
{
    return fixtures::picture(format);
}

QByteArray exifJpeg()
{
    return fixtures::exifJpegHead();
}

} // namespace

class TestImageKind : public QObject
{
    Q_OBJECT
private slots:
    void blobKind_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("kind");
        // BlobImageKind names the kind from leading signature bytes and gives "" when none
        // matches.
        QTest::newRow("bmp") << encoded("BMP") << "BMP";
        QTest::newRow("png") << encoded("PNG") << "PNG";
        QTest::newRow("gif") << encoded("GIF") << "GIF";
        QTest::newRow("jfif jpeg") << encoded("JPG") << "JPG";
        QTest::newRow("exif jpeg") << exifJpeg() << "JPG";
        QTest::newRow("empty") << QByteArray() << "";
        QTest::newRow("one byte B") << QByteArray("B") << "";
        // Two bytes "BM" are enough for BMP, so even text such as "BMW 320i" counts.
        QTest::newRow("just BM") << QByteArray("BM") << "BMP";
        // A PNG cut to 7 bytes gives no kind, so the PNG check needs its full 8-byte signature.
        QTest::newRow("png cut to 7 bytes") << encoded("PNG").left(7) << "";
        // The last signature byte is 0b instead of 0a.
        QTest::newRow("png signature, one byte wrong")
            << QByteArray::fromHex("89504e470d0a1a0b") << "";
        QTest::newRow("GI only") << QByteArray("GI") << "";
        QTest::newRow("single FF") << QByteArray::fromHex("ff") << "";
        QTest::newRow("plain text") << QByteArray("Hello, world") << "";
        QTest::newRow("text that starts like a bitmap") << QByteArray("BMW 320i") << "BMP";
        // A signature counts only at offset 0.
        QTest::newRow("signature later in the bytes") << QByteArray("xxBMxxxx") << "";
    }
    void blobKind()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, kind);
        QCOMPARE(BlobImageKind(content), kind);
    }

    void fileKind_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("kind");
        QTest::newRow("bmp") << encoded("BMP") << "BMP";
        QTest::newRow("png") << encoded("PNG") << "PNG";
        QTest::newRow("gif") << encoded("GIF") << "GIF";
        QTest::newRow("jfif jpeg") << encoded("JPG") << "JPG";
        // From a file, an Exif JPEG (FF D8 FF E1) gets no kind, unlike from a blob. FF D8 FF DB
        // gets none either.
        QTest::newRow("exif jpeg has no kind") << exifJpeg() << "";
        QTest::newRow("jpeg without app segment") << QByteArray::fromHex("ffd8ffdb00430001")
                                                  << "";
        QTest::newRow("text") << QByteArray("just some text") << "";
        // Byte values whose decimal digits would hide a signature inside larger numbers.
        QTest::newRow("171 73 70 is not GIF") << QByteArray::fromHex("ab4946000000000000") << "";
        QTest::newRow("66 77 later is not BMP") << QByteArray::fromHex("00000000424d0000") << "";
        // Exactly 8 bytes beginning "BM" is long enough.
        QTest::newRow("exactly 8 bytes of BM") << QByteArray("BM123456") << "BMP";
    }
    void fileKind()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, kind);
        // The directory and its file are removed when dir goes out of scope.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("picture.bin"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        QCOMPARE(GetFileImageKind(path), kind);
    }

    void fileKindFailsOnShortOrMissingFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("create");
        // Seven bytes make GetFileImageKind throw, while the 8-byte case above passes.
        QTest::newRow("7 bytes") << QByteArray("GIF89a!") << true;
        QTest::newRow("empty") << QByteArray() << true;
        // A missing file throws too.
        QTest::newRow("missing") << QByteArray() << false;
    }
    void fileKindFailsOnShortOrMissingFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, create);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("short.gif"));
        if (create) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The file is closed when it leaves scope, before it is read.
            file.write(content);
        }
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, GetFileImageKind(path));
    }

    // A blob that looks like a picture but does not decode must give no picture, not a crash.
    void decodeBlobPicture_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("png") << encoded("PNG") << true;
        QTest::newRow("jpeg") << encoded("JPG") << true;
        QTest::newRow("gif") << encoded("GIF") << true;
        QTest::newRow("bmp") << encoded("BMP") << true;
        // The signature is intact but the data stops after 20 bytes.
        QTest::newRow("truncated png") << encoded("PNG").left(20) << false;
        QTest::newRow("BM text") << QByteArray("BMW 320i, one owner") << false;
        QTest::newRow("FF D8 then junk") << QByteArray::fromHex("ffd8") + QByteArray(40, '\0')
                                         << false;
        QTest::newRow("no signature") << QByteArray("plain") << false;
    }
    void decodeBlobPicture()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, decodes);
        const QImage image = ::decodeBlobPicture(content);
        QCOMPARE(!image.isNull(), decodes);
        // Every decodable fixture uses the 6 x 4 default size of fixtures::picture.
        if (decodes)
            QCOMPARE(image.size(), QSize(6, 4));
    }
};

QTEST_MAIN(TestImageKind)
#include "tst_imagekind.moc"
