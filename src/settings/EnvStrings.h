// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Expansion of folder placeholders in paths.
namespace connection::EnvStrings {

// The environment variable's value trimmed of leading and trailing blanks and control
// characters; "" when it does not exist.
QString getEnvStr(const QString &envKey);

// The executable's folder ending with "/".
QString appPath();

// Replaces, in this order and without regard to case, every %USERPROFILE%, %ALLUSERSPROFILE%,
// %HOMEDRIVE%, %HOMESHARE%, %windir% (environment values) and %AppPath% (appFolder, or the
// executable's folder when appFolder is empty; a trailing "/" is added when missing), then turns
// every "//" into "/" scanning left to right ("///" gives "//").
QString expandEnvStrings(const QString &astr, const QString &appFolder = QString());

} // namespace connection::EnvStrings
