// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

class TCEVersionInfo;

// The texts of the About box's heading labels.
namespace about::AboutTexts {

inline constexpr char16_t Publisher[] = u"The Tarnwell developers";

// "last modified: " and the time in the locale's short date and long time formats; the time is
// left out at exactly midnight.
QString fileDateText(const QDateTime &modified, const QLocale &locale);
// The product version, " Release compile - " and the internal name.
QString commentText(const TCEVersionInfo &info);
// The publisher's notice, ending with the year.
QString noticeText(int year);

} // namespace about::AboutTexts
