// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Turning a chosen picture file into the JPEG content stored in a picture field.
namespace picturefile {

// Largest file stored into a picture field, in bytes (this size itself is accepted).
constexpr qint64 MaxBytes = 160000;

// The file whose content gets stored for a file of the given kind (GetFileImageKind): a JPEG
// itself; a BMP converted into "TempImg.jpg", a PNG or GIF converted into "TempImg.png" (JPEG
// data, despite the name) in the chosen file's folder, where the copy stays. Empty for a kind
// that cannot be stored. Throws std::runtime_error when the picture cannot be read or the
// converted file cannot be written.
QString PrepareFile(const QString &fileName, const QString &kind);

void ConvertBmpToJpeg(const QString &source, const QString &target);
void ConvertPngToJpeg(const QString &source, const QString &target);
void ConvertGifToJpeg(const QString &source, const QString &target);

// The text of the "Image size problem!" box for a file of this many bytes.
QString TooLargeMessage(qint64 size);

} // namespace picturefile
