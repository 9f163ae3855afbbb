// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <stdexcept>

// Query files: the SQL entry's lines as plain text. Written as UTF-8 without a byte-order mark,
// every line ended by CR LF. Read as UTF-8 (a byte-order mark skipped), or as Windows-1252 when
// the bytes are not valid UTF-8, which is what older Windows tools wrote; LF, CR LF and CR all
// end a line.
namespace history {

class QueryFileError : public std::runtime_error
{
public:
    explicit QueryFileError(const QString &message);
};

QByteArray encodeQueryText(const QString &text);
QString decodeQueryText(const QByteArray &bytes);

// Both throw QueryFileError with a message naming the file.
QString readQueryFile(const QString &fileName);
void writeQueryFile(const QString &fileName, const QString &text);

} // namespace history
