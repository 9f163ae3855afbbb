// SPDX-License-Identifier: GPL-3.0-or-later
#include "about/AboutTexts.h"

#include "about/CEVersionInfo.h"

namespace about::AboutTexts {

QString fileDateText(const QDateTime &modified, const QLocale &locale)
{
    // The time is converted to local time first, so both the date and the midnight test below use
    // the local clock.
    const QDateTime local = modified.toLocalTime();
    QString text = locale.toString(local.date(), QLocale::ShortFormat);
    // Only exactly 00:00:00.000 counts as midnight and is left out; 00:00:01 still prints the
    // time.
    if (local.time() != QTime(0, 0))
        text += u' ' + locale.toString(local.time(), QLocale::LongFormat);
    return QStringLiteral("last modified: ") + text;
}

QString commentText(const TCEVersionInfo &info)
{
    return info.ProductVersion() + QStringLiteral(" Release compile - ") + info.Internalname();
}

QString noticeText(int year)
{
    return QStringLiteral("Copyright \u00a9 %1").arg(year);
}

} // namespace about::AboutTexts
