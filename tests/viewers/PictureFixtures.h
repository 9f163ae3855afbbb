// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>

// Small pictures of every kind, made in memory. Qt cannot write GIF, so GIFs are built here.
namespace fixtures {

// A w x h two-colour GIF (every pixel colour 0). The LZW stream restarts with a clear code every
// two pixels so that every code stays 3 bits wide.
inline QByteArray gif(int w, int h)
{
    QByteArray out("GIF89a");
    const auto le16 = [&out](int v) {
        out.append(char(v & 0xff));
        out.append(char((v >> 8) & 0xff));
    };
    le16(w);
    le16(h);
    out.append(char(0x80)).append('\0').append('\0');
    out.append(QByteArray::fromHex("808000000000")); // palette: olive, black
    out.append(char(0x2c));
    le16(0);
    le16(0);
    le16(w);
    le16(h);
    out.append('\0');
    out.append(char(2)); // minimum code size

    QByteArray data;
    quint32 bits = 0;
    int count = 0;
    const auto code = [&](int c) {
        bits |= quint32(c) << count;
        count += 3;
        while (count >= 8) {
            data.append(char(bits & 0xff));
            bits >>= 8;
            count -= 8;
        }
    };
    for (int i = 0; i < w * h; ++i) {
        if (i % 2 == 0)
            code(4); // clear
        code(0);
    }
    code(5); // end of information
    if (count > 0)
        data.append(char(bits & 0xff));
    for (int i = 0; i < data.size(); i += 255) {
        const QByteArray block = data.mid(i, 255);
        out.append(char(block.size())).append(block);
    }
    out.append('\0').append(char(0x3b));
    return out;
}

// A w x h picture in the given format ("BMP", "PNG", "JPG", "GIF").
inline QByteArray picture(const char *format, int w = 6, int h = 4)
{
    if (QByteArray(format) == "GIF")
        return gif(w, h);
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Qt writes JPEG with a JFIF segment; a camera's Exif JPEG starts FF D8 FF E1.
inline QByteArray exifJpegHead()
{
    return QByteArray::fromHex("ffd8ffe1001845786966000049492a00") + QByteArray(64, 'x');
}

} // namespace fixtures
