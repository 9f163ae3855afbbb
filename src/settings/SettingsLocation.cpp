// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SettingsLocation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace connection::SettingsLocation {

QString settingsFilePath(const QString &appFolder, const QString &configHome)
{
    const QString fileName = QString::fromLatin1(FileName);
    const QString beside = QDir(QFileInfo(appFolder).absoluteFilePath()).filePath(fileName);
    // An empty configHome means no per-user folder is looked at. The path beside the executable is
    // then returned whether or not that file exists.
    if (QFileInfo(beside).isFile() || configHome.isEmpty())
        return beside;
    const QString perUser = QDir(configHome).filePath(QStringLiteral("tarnwell/") + fileName);
    return QFileInfo(perUser).isFile() ? perUser : beside;
}

QString settingsFilePath()
{
    return settingsFilePath(QCoreApplication::applicationDirPath(), defaultConfigHome());
}

QString defaultConfigHome()
{
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, falling back to .config in the home folder.
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return xdg;
    return QDir::home().filePath(QStringLiteral(".config"));
}

} // namespace connection::SettingsLocation
