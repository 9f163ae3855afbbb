// SPDX-License-Identifier: GPL-3.0-or-later
#include "about/CommandLineInfo.h"

#include "about/CEVersionInfo.h"

namespace about::CommandLineInfo {

QString versionLine(const QString &programName)
{
    // The name and versionText are joined by one blank, e.g. "tarnwell 2.1.0  (Build 57)", with
    // two blanks before the parenthesis.
    return programName + u' ' + versionText(programFixedVersion());
}

QString programUsage()
{
    return QStringLiteral(
        "Usage: tarnwell [QUERYFILE | Updated]\n"
        "A query tool for Microsoft SQL Server.\n"
        "\n"
        "Arguments:\n"
        "  QUERYFILE      a .sql file to load into the SQL entry at start-up\n"
        "  Updated        report that a program update has been completed\n"
        "Options:\n"
        "  -h, --help     show this text\n"
        "  -v, --version  show the version\n"
        "Qt's own options, such as -platform, are accepted as well.\n"
        "\n"
        "The connection is read from SQLBackend.ini beside the program or in\n"
        "$XDG_CONFIG_HOME/tarnwell/ (by default ~/.config/tarnwell/).\n");
}

QString programInfoRequest(const QStringList &arguments)
{
    // Only as the first argument: a query file may have any name after it.
    if (arguments.isEmpty())
        return {};
    const QString &first = arguments.first();
    // The forms must match exactly, so "--version=x" or a "-v" after a query file is not
    // recognised and the program starts normally.
    if (first == QLatin1String("--version") || first == QLatin1String("-v"))
        return versionLine(QStringLiteral("tarnwell")) + u'\n';
    if (first == QLatin1String("--help") || first == QLatin1String("-h"))
        return programUsage();
    // Any other first argument, such as a query file path, gives a null string and the program
    // goes on to start.
    return {};
}

} // namespace about::CommandLineInfo
