// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "about/InfoRow.h"

#include <QDateTime>
#include <QLocale>
#include <QRect>
#include <QSize>
#include <QTimeZone>

namespace about {

// What the "Additional" page is made of: screens, language, time zone and folders.
struct AdditionalSources
{
    int screenCount = 0;
    int currentScreen = 0; // the screen showing the main window, counted from 1; 0 when unknown
    QSize screenSize;      // of that screen
    QSize appSize;         // of the main window with its frame
    int colorDepth = 0;    // bits per pixel
    QLocale locale = QLocale::c();
    QTimeZone timeZone;
    QDateTime now;
    QString settingsFolder; // where the program's settings file is looked for first
    QString shellFolder;    // the folder of /bin/sh, with its trailing "/"
    QString tempFolder;

    // appFrame: the main window's frame in global coordinates.
    static AdditionalSources live(const QRect &appFrame, const QString &settingsFolder);
};

InfoRows additionalRows(const AdditionalSources &sources);

// "English (United States)"
QString languageName(const QLocale &locale);
// The minutes to add to local time to get UTC at that moment (a zone east of Greenwich is
// negative).
int utcBiasMinutes(const QTimeZone &zone, const QDateTime &at);

} // namespace about
