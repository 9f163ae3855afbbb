// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures from blob columns and from picture files: the kind told by the first bytes, the
// decoding for the picture control, and the conversion a file goes through before it is stored.

#include "FuzzSupport.h"

#include "viewers/ImageKind.h"
#include "viewers/PictureFile.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <stdexcept>

using fuzz::check;

namespace {
QTemporaryDir *folder = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Image plugins and the painter want an application object; no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_picture";
    static char *argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    folder = new QTemporaryDir;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzz::bytesOf(data, size);

    const QString blobKind = BlobImageKind(bytes);
    const QImage picture = decodeBlobPicture(bytes);
    check(picture.isNull() || !blobKind.isEmpty(), "a value of no kind decoded as a picture");

    const QString path = folder->filePath(QStringLiteral("chosen"));
    {
        QFile file(path);
        check(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size(),
              "cannot write the picture file");
    }
    QString kind;
    try {
        kind = GetFileImageKind(path);
    } catch (const std::runtime_error &) {
        check(size < 8, "a file of 8 bytes or more is not read");
        return 0;
    }
    check(size >= 8, "a file shorter than 8 bytes is read");
    try {
        const QString stored = picturefile::PrepareFile(path, kind);
        check(stored.isEmpty() == imageFormatOf(kind).isEmpty(), "a kind without its conversion");
        // What the viewer then stores, or refuses as too large.
        const qint64 storedSize = stored.isEmpty() ? 0 : QFileInfo(stored).size();
        if (storedSize > picturefile::MaxBytes)
            picturefile::TooLargeMessage(storedSize);
    } catch (const std::runtime_error &) {
        // A damaged picture is refused with the reader's message.
    }
    return 0;
}
