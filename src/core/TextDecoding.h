// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

namespace core {

// Windows-1252, what older Windows tools wrote: Latin-1 except for 0x80..0x9F; the five bytes the
// code page leaves unassigned map to the C1 controls of the same value, as Windows itself does.
QString fromWindows1252(const QByteArray &bytes);

// Text files of unknown origin (settings, query files): UTF-8 when the bytes are valid UTF-8
// (a byte-order mark skipped), else Windows-1252. One stray byte decides for the whole text.
QString decodeUtf8OrWindows1252(const QByteArray &bytes);

} // namespace core
