// SPDX-License-Identifier: GPL-3.0-or-later
#include "aboutbox/AdditionalInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

namespace about {

AdditionalSources AdditionalSources::live(const QRect &appFrame, const QString &settingsFolder)
{
    AdditionalSources s;
    const QList<QScreen *> screens = QGuiApplication::screens();
    s.screenCount = int(screens.size());
    QScreen *screen = QGuiApplication::screenAt(appFrame.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        s.currentScreen = int(screens.indexOf(screen)) + 1;
        s.screenSize = screen->size();
        s.colorDepth = screen->depth();
    }
    s.appSize = appFrame.size();
    s.locale = QLocale::system();
    s.timeZone = QTimeZone::systemTimeZone();
    s.now = QDateTime::currentDateTime();
    s.settingsFolder = settingsFolder;
    s.shellFolder = QFileInfo(QStringLiteral("/bin/sh")).absolutePath() + u'/';
    s.tempFolder = QDir::tempPath();
    return s;
}

QString languageName(const QLocale &locale)
{
    const QString language = QLocale::languageToString(locale.language());
    if (locale.territory() == QLocale::AnyTerritory)
        return language;
    return QStringLiteral("%1 (%2)").arg(language, QLocale::territoryToString(locale.territory()));
}

int utcBiasMinutes(const QTimeZone &zone, const QDateTime &at)
{
    return -zone.offsetFromUtc(at) / 60;
}

InfoRows additionalRows(const AdditionalSources &s)
{
    const auto pixels = [](int n) { return n > 0 ? QStringLiteral("%1 Pixels").arg(n) : QString(); };
    const auto number = [](int n) { return n > 0 ? QString::number(n) : QString(); };
    const bool zoneKnown = s.timeZone.isValid() && s.now.isValid();
    return {
        {QStringLiteral("Number of Monitors"), number(s.screenCount)},
        {QStringLiteral("Current Monitor"), number(s.currentScreen)},
        {QStringLiteral("Screen height"), pixels(s.screenSize.height())},
        {QStringLiteral("Screen width"), pixels(s.screenSize.width())},
        {QStringLiteral("Application height"), pixels(s.appSize.height())},
        {QStringLiteral("Application width"), pixels(s.appSize.width())},
        {QStringLiteral("Color depth"), s.colorDepth > 0 ? QStringLiteral("%1 bit").arg(s.colorDepth) : QString()},
        {QStringLiteral("Default Language"), languageName(s.locale)},
        {QStringLiteral("Timezone"), zoneKnown ? s.timeZone.displayName(s.now, QTimeZone::LongName) : QString()},
        {QStringLiteral("Time-difference to UTC"),
         zoneKnown ? QString::number(utcBiasMinutes(s.timeZone, s.now)) : QString()},
        {QStringLiteral("Windows-Directory"), s.settingsFolder},
        {QStringLiteral("System-Directory"), s.shellFolder},
        {QStringLiteral("Temporary Directory"), s.tempFolder},
    };
}

} // namespace about
