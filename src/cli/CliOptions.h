// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/ProfileOptions.h"

#include <QString>
#include <QStringList>

class QTextStream;

namespace cli {

enum class CliAction {
    Query, Describe, Export, Databases, Tables, Servers, ConnectionString, ScriptObject, ScriptDatabase, Help, Version,
    ListProfiles, SaveProfile, DeleteProfile
};

struct CliOptions
{
    CliAction action = CliAction::Query;
    QString connectionString; // -S
    QString iniPath;          // --ini
    QString database;         // -d
    QString sql;              // -q
    QString sqlFile;          // -f
    QString locale;           // --locale ("" = C locale)
    // Run the text like the program's "Execute SQL": --live (batches at "GO" lines, any SQL,
    // --results opens every batch) or --read-only (one SELECT only).
    bool live = false;
    bool readOnly = false;
    bool results = false;
    bool bench = false; // --bench: time and memory of opening the query instead of its rows
    bool raw = false;   // --raw: values printed unchanged, without escaping tabs and line breaks
    // The login's password from outside the command line, where other users could read it:
    // --password-stdin (the first line of standard input), else TARNWELL_PASSWORD. A null
    // password leaves the connection string's own.
    // --timeout: seconds a command may run (0 = no limit); -1 = the settings file's
    // CommandTimeout, or 30 without one. An export has no limit unless --timeout gives one.
    int timeout = -1;
    bool passwordStdin = false;
    QString password;
    // --export FORMAT -o FILE: the rows streamed into a file in one of the export formats.
    int exportFormat = -1;       // 0..7
    QString output;              // -o; "-" is standard output
    bool headers = false;        // --headers
    bool deleteFrom = false;     // --delete-from
    bool updateScript = false;   // --update-script
    bool quotedIdentifiers = false; // --quoted-identifiers
    bool replaceAccents = false; // --replace-accents
    QString table;               // --table: the scripts' table when the query names none
    // --script-object NAME --as FORM: one object's script; --script-database -o FILE: all of them.
    QString scriptObject;
    QString scriptForm = QStringLiteral("create");
    ProfileOptions profiles;     // --profile, --profiles, --save-profile, --delete-profile
};

struct ParseResult
{
    CliOptions options;
    QString error; // "" when the arguments are usable
};

// arguments without the program name.
ParseResult parseArguments(const QStringList &arguments);
// Fills options.password from standard input (--password-stdin) or from TARNWELL_PASSWORD.
void readPassword(CliOptions &options, QTextStream &in);
QString usageText();

} // namespace cli
