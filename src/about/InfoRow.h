// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace about {

// One captioned value of an About page.
struct InfoRow
{
    QString caption;
    QString value;
};
using InfoRows = QList<InfoRow>;

// The value of the row with this caption, if there is such a row.
std::optional<QString> rowValue(const InfoRows &rows, const QString &caption);

// The text of a file, or "" when it cannot be read; sources that are missing leave rows empty.
QString readTextFile(const QString &path);

} // namespace about
