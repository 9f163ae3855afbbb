// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/QueryFile.h"

#include "core/TextLines.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace history {

QueryFileError::QueryFileError(const QString &message) : std::runtime_error(message.toStdString())
{
}

// 0x80..0x9F of Windows-1252; every other byte is the Latin-1 code point of the same value. The
// five bytes the code page leaves unassigned map to the C1 controls, as Windows itself does.
static const char16_t cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QString decodeWindows1252(const QByteArray &bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    QChar *dst = out.data();
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *dst++ = (b >= 0x80 && b <= 0x9F) ? QChar(cp1252High[b - 0x80]) : QChar(b);
    }
    return out;
}

QString decodeQueryText(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = decodeWindows1252(bytes);
    else if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // Read line by line into the entry: the entry's lines end up joined by LF. A final empty
    // line needs a break of its own, or saving the entry would drop it.
    const QStringList lines = core::splitLines(text);
    QString entry = lines.join(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        entry += QLatin1Char('\n');
    return entry;
}

QByteArray encodeQueryText(const QString &text)
{
    QByteArray out;
    for (const QString &line : core::splitLines(text)) {
        out += line.toUtf8();
        out += "\r\n";
    }
    return out;
}

QString readQueryFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw QueryFileError(QStringLiteral("Cannot open file \"%1\". %2")
                                     .arg(fileName, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw QueryFileError(QStringLiteral("Cannot read file \"%1\". %2")
                                     .arg(fileName, file.errorString()));
    return decodeQueryText(bytes);
}

void writeQueryFile(const QString &fileName, const QString &text)
{
    // QSaveFile keeps the old content when the write fails half-way.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(encodeQueryText(text)) < 0 || !file.commit())
        throw QueryFileError(QStringLiteral("Cannot create file \"%1\". %2")
                                     .arg(fileName, file.errorString()));
}

} // namespace history
