// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Where SQLBackend.ini lives: beside the executable, or else in the user's configuration folder
// ($XDG_CONFIG_HOME/tarnwell, default ~/.config/tarnwell) so that an installed program can have a
// per-user file.
namespace connection::SettingsLocation {

inline constexpr char FileName[] = "SQLBackend.ini";

// The file beside the executable when it exists, else the per-user file when that exists, else
// the one beside the executable (which then does not exist). Both folders are parameters so that
// tests control them.
QString settingsFilePath(const QString &appFolder, const QString &configHome);

// With the executable's folder and the user's configuration folder.
QString settingsFilePath();

// $XDG_CONFIG_HOME when set and absolute, else ~/.config.
QString defaultConfigHome();

} // namespace connection::SettingsLocation
