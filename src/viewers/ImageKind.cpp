// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewers/ImageKind.h"

#include <QFile>

#include <stdexcept>

namespace {

// A kind name paired with the leading bytes that identify it.
struct Signature
{
    const char *kind;
    QByteArray bytes;
};

bool startsWith(const QByteArray &content, const QByteArray &signature)
{
    // The explicit size check means content shorter than a signature never matches it.
    return content.size() >= signature.size() && content.startsWith(signature);
}

// Signatures are tried in list order and the first match wins, so the order of each list matters.
QString firstMatch(const QByteArray &head, std::initializer_list<Signature> signatures)
{
    for (const Signature &s : signatures) {
        if (startsWith(head, s.bytes))
            return QString::fromLatin1(s.kind);
    }
    return {};
}

const QByteArray pngSignature = QByteArray::fromHex("89504e470d0a1a0a");

} // namespace

QString BlobImageKind(const QByteArray &content)
{
    // Eight bytes cover the longest signature, the PNG one; shorter content is passed whole and
    // can match only shorter signatures, such as "BM".
    return firstMatch(content.left(8), {
        {"BMP", QByteArrayLiteral("BM")},
        {"PNG", pngSignature},
        {"GIF", QByteArrayLiteral("GIF")},
        {"JPG", QByteArray::fromHex("ffd8")},
    });
}

QString GetFileImageKind(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("Cannot open file \"%1\". %2")
                                     .arg(fileName, file.errorString()).toStdString());
    // Only the first 8 bytes are read; the list below is checked against them.
    const QByteArray head = file.read(8);
    // A file shorter than 8 bytes throws even if it starts with a known signature such as "BM".
    if (head.size() < 8)
        throw std::runtime_error("Stream read error");
    // A JPEG counts only with the JFIF application segment right after its start marker.
    return firstMatch(head, {
        {"GIF", QByteArrayLiteral("GIF")},
        {"PNG", QByteArray::fromHex("89504e47")},
        {"JPG", QByteArray::fromHex("ffd8ffe000104a46")},
        {"BMP", QByteArrayLiteral("BM")},
    });
}

QByteArray imageFormatOf(const QString &kind)
{
    // Any other kind, including "", gives an empty format name.
    if (kind == QLatin1String("BMP"))
        return "bmp";
    if (kind == QLatin1String("PNG"))
        return "png";
    if (kind == QLatin1String("GIF"))
        return "gif";
    if (kind == QLatin1String("JPG"))
        return "jpeg";
    return {};
}

QImage decodeBlobPicture(const QByteArray &content)
{
    // Decoding uses the format found from the signature rather than letting Qt guess; content with
    // no known signature is not decoded.
    const QByteArray format = imageFormatOf(BlobImageKind(content));
    if (format.isEmpty())
        return {};
    // Still a null image when the bytes match a signature but fail to decode.
    return QImage::fromData(content, format.constData());
}
