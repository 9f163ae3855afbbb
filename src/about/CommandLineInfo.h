// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// What the programs print for --version and --help.
namespace about::CommandLineInfo {

// "tarnwell 0.1.0  (Build 0)"
QString versionLine(const QString &programName);

// The usage of the window program: the query file or "Updated" argument and the options.
QString programUsage();

// The text the window program prints instead of starting when its arguments (without the
// program name) ask for the version or the usage; a null string otherwise.
QString programInfoRequest(const QStringList &arguments);

} // namespace about::CommandLineInfo
