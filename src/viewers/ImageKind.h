// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

class TDataSource;

// Picture kinds told by a content's first bytes: "BMP", "PNG", "GIF", "JPG", or "" for none.
// A signature matches only when the content holds all of its bytes, so text or a short binary
// value is never taken for a picture.

// Kind of a blob value: "BM" -> BMP, the 8-byte PNG signature, "GIF", FF D8 -> JPG.
QString BlobImageKind(const QByteArray &content);

// Kind of a blob field in the current record of the source's data set ("" when there is none).
QString GetBlobImageKind(TDataSource *source, const QString &fieldName);

// Kind of a picture file, from its first 8 bytes: "GIF", PNG, JPEG with a JFIF header ("JPG"),
// "BM". A JPEG without the JFIF header (such as Exif) has no kind here. Throws
// std::runtime_error when the file cannot be read or is shorter than 8 bytes.
QString GetFileImageKind(const QString &fileName);

// Qt's image format name for a kind ("bmp", "png", "gif", "jpeg"), empty for "".
QByteArray imageFormatOf(const QString &kind);

// Decodes a blob value recognised by its signature; a null image when it is no picture.
QImage decodeBlobPicture(const QByteArray &content);
