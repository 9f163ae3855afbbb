// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/QueryFile.h"

#include "core/TextDecoding.h"
#include "core/TextLines.h"

#include <QFile>
#include <QSaveFile>

namespace history {

QueryFileError::QueryFileError(const QString &message) : std::runtime_error(message.toStdString())
{
}

QString decodeQueryText(const QByteArray &bytes)
{
    const QString text = core::decodeUtf8OrWindows1252(bytes);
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
