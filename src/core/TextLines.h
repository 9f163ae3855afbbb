// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

namespace core {

// The text split at its line breaks (CR LF, LF or CR), lines unchanged otherwise. A break at the
// very end adds no empty line, and an empty text has no lines (as a memo's line list).
QStringList splitLines(const QString &text);

} // namespace core
