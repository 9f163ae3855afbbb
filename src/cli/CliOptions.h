#pragma once

#include <QString>
#include <QStringList>

namespace cli {

enum class CliAction { Query, Describe, Export, Databases, Tables, Servers, ConnectionString, Help, Version };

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
    // --export FORMAT -o FILE: the rows streamed into a file in one of the export formats.
    int exportFormat = -1;       // 0..7
    QString output;              // -o; "-" is standard output
    bool headers = false;        // --headers
    bool deleteFrom = false;     // --delete-from
    bool updateScript = false;   // --update-script
    bool quotedIdentifiers = false; // --quoted-identifiers
    bool replaceAccents = false; // --replace-accents
    QString table;               // --table: the scripts' table when the query names none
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
