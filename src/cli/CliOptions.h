#pragma once

#include <QString>
#include <QStringList>

namespace cli {

enum class CliAction { Query, Describe, Databases, Tables, Servers, ConnectionString, Help };

struct CliOptions
{
    CliAction action = CliAction::Query;
    QString connectionString; // -S
    QString iniPath;          // --ini
    QString database;         // -d
    QString sql;              // -q
    QString sqlFile;          // -f
    QString locale;           // --locale ("" = C locale)
};

struct ParseResult
{
    CliOptions options;
    QString error; // "" when the arguments are usable
};

// arguments without the program name.
ParseResult parseArguments(const QStringList &arguments);
QString usageText();

} // namespace cli
