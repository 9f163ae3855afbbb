// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewers/PictureFile.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <stdexcept>

namespace picturefile {
namespace {

// Every failure here becomes std::runtime_error carrying the message.
[[noreturn]] void fail(const QString &message)
{
    throw std::runtime_error(message.toStdString());
}

QImage readPicture(const QString &source, const char *format)
{
    // The format is forced, so a file whose content does not match the given format fails to read
    // instead of being read as something else.
    QImageReader reader(source, format);
    QImage image = reader.read();
    if (image.isNull())
        fail(QStringLiteral("Cannot read the picture \"%1\": %2").arg(source, reader.errorString()));
    return image;
}

void writeJpeg(const QImage &image, const QString &target)
{
    // Always writes JPEG data, whatever the target's extension, which is why TempImg.png holds
    // JPEG.
    QImageWriter writer(target, "jpeg");
    if (!writer.write(image))
        fail(QStringLiteral("Cannot write \"%1\": %2").arg(target, writer.errorString()));
}

// JPEG has no transparency: transparent parts come out white, as on a fresh bitmap.
QImage flattened(const QImage &picture)
{
    // A picture without alpha only changes pixel format, to 32-bit RGB.
    if (!picture.hasAlphaChannel())
        return picture.convertToFormat(QImage::Format_RGB32);
    // With alpha, the picture is drawn over a white RGB canvas at the origin, so transparent
    // pixels become white.
    QImage bitmap(picture.size(), QImage::Format_RGB32);
    bitmap.fill(Qt::white);
    QPainter painter(&bitmap);
    painter.drawImage(0, 0, picture);
    return bitmap;
}

} // namespace

void ConvertBmpToJpeg(const QString &source, const QString &target)
{
    writeJpeg(flattened(readPicture(source, "bmp")), target);
}

void ConvertPngToJpeg(const QString &source, const QString &target)
{
    writeJpeg(flattened(readPicture(source, "png")), target);
}

void ConvertGifToJpeg(const QString &source, const QString &target)
{
    writeJpeg(flattened(readPicture(source, "gif")), target);
}

QString PrepareFile(const QString &fileName, const QString &kind)
{
    // Converted copies go next to the chosen file, in its absolute folder.
    const QDir folder = QFileInfo(fileName).absoluteDir();
    // A JPEG is stored unchanged; its size is checked later, by the caller.
    if (kind == QLatin1String("JPG"))
        return fileName;
    if (kind == QLatin1String("BMP")) {
        // A fixed name: each BMP conversion overwrites the TempImg.jpg left in that folder.
        const QString target = folder.filePath(QStringLiteral("TempImg.jpg"));
        ConvertBmpToJpeg(fileName, target);
        return target;
    }
    if (kind == QLatin1String("PNG") || kind == QLatin1String("GIF")) {
        // PNG and GIF share one target name, so each overwrites the other's TempImg.png.
        const QString target = folder.filePath(QStringLiteral("TempImg.png"));
        if (kind == QLatin1String("PNG"))
            ConvertPngToJpeg(fileName, target);
        else
            ConvertGifToJpeg(fileName, target);
        return target;
    }
    // Any other kind, such as "" for an Exif JPEG, gives an empty path, which the caller reports
    // as not saved.
    return {};
}

QString TooLargeMessage(qint64 size)
{
    // With MaxBytes at 160000 and a file of 200000 bytes, the text names both numbers and repeats
    // the limit in its advice.
    const QString limit = QString::number(MaxBytes);
    return QStringLiteral("JPEG is too large - the set limit maximum is ") + limit
        + QStringLiteral("\nCurrently it is ") + QString::number(size)
        + QStringLiteral("\n\nUsing large images will impact on your data storage requirements "
                         "and may slow up responses.")
        + QStringLiteral("\n\nWe recommend that you contrain the image size to less than ") + limit;
}

} // namespace picturefile
