// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

namespace core {

// The bytes of an INI file with one key set, everything else kept as it was (comments, other
// keys, the file's line ends and its encoding, since names and value are plain ASCII). The key
// is found the way IniFile reads it: section and key without regard to case, the first
// occurrence in the section (a repeated section continues the earlier one). A missing key is
// added after the section's last entry; a missing section is added at the end.
QByteArray setIniValue(const QByteArray &bytes, const QByteArray &section, const QByteArray &key,
                       const QByteArray &value);

// The bytes of an INI file without a key: every line that sets it in the section (a repeated
// section included) goes, so that no later occurrence takes its place; everything else is kept
// as it was. Without the key the bytes come back unchanged.
QByteArray removeIniValue(const QByteArray &bytes, const QByteArray &section, const QByteArray &key);

} // namespace core
