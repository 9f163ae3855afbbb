// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliOptions.h"

#include "export/ExportFormat.h"
#include "scripting/ObjectScript.h"

#include <QTextStream>

namespace cli {

QString usageText()
{
    return QStringLiteral(
        "Usage:\n"
        "  tarnwell-query (-S \"CONNECTION STRING\" | --ini PATH | --profile NAME) [-d DATABASE]\n"
        "                 (-q \"SQL\" | -f FILE.sql)\n"
        "  tarnwell-query (-S ... | --ini PATH) [-d DATABASE] --describe (-q \"SQL\" | -f FILE.sql)\n"
        "  tarnwell-query (-S ... | --ini PATH) [-d DATABASE] (-q \"SQL\" | -f FILE.sql)\n"
        "                 --export FORMAT -o FILE [export options]\n"
        "  tarnwell-query (-S ... | --ini PATH) [-d DATABASE] --databases | --tables\n"
        "  tarnwell-query (-S ... | --ini PATH) [-d DATABASE] --script-object NAME [--as FORM]\n"
        "  tarnwell-query (-S ... | --ini PATH) [-d DATABASE] --script-database -o FILE\n"
        "  tarnwell-query [--ini PATH] --servers\n"
        "  tarnwell-query --ini PATH --connection-string\n"
        "  tarnwell-query --profiles | --delete-profile NAME\n"
        "  tarnwell-query (-S ... | --ini PATH) [-d DATABASE] --save-profile NAME [--colour COLOUR]\n"
        "Options:\n"
        "  --live          run the text as the program's live mode: batches split at GO lines;\n"
        "                  every result set on standard output, a blank line between two, the\n"
        "                  server's messages, counts and errors on standard error in their place\n"
        "  --results       with --live: open every batch as returning rows\n"
        "  --read-only     the program's read-only mode, which is also the default without\n"
        "                  --live: the text must be one SELECT\n"
        "  --locale NAME   format dates and numbers for a locale such as de_DE (default: C)\n"
        "  --bench         open the query and report rows, time and memory instead of the rows\n"
        "  --raw           print values unchanged (tabs and line breaks in them break the lines)\n"
        "  --timeout SECONDS  how long a command may run (default 30, 0 = no limit)\n"
        "  --password-stdin   read the login's password from the first line of standard input\n"
        "                  (else the environment variable TARNWELL_PASSWORD is used when set);\n"
        "                  it replaces the password of -S or of the settings file\n"
        "  -h, --help      show this text\n"
        "  --version       show the version\n"
        "Export (the rows go straight from the server to the file; a file is replaced only\n"
        "when the export is complete):\n"
        "  --export FORMAT line, comma, quoted-comma, tab, bar, ms-sql, ib-sql, fb-sql\n"
        "                  (or their codes 0-7)\n"
        "  -o FILE         the file to write, - for standard output\n"
        "  --headers       text formats: a header line with the column names first\n"
        "  --delete-from   scripts: DELETE FROM the table first\n"
        "  --update-script scripts: UPDATE statements keyed on the first column\n"
        "  --quoted-identifiers  scripts: column names in double quotes\n"
        "  --replace-accents     INSERT scripts: accented A, E and O as plain letters\n"
        "  --table NAME    scripts: the table to name when the query names none\n"
        "Scripts (batches ended by GO lines, UTF-8):\n"
        "  --script-object NAME  print the script of one table, view, procedure or function,\n"
        "                  NAME as schema.object or [schema].[object] (schema dbo if left out)\n"
        "  --as FORM       create (the default), drop, drop-create, alter, create-or-alter,\n"
        "                  select, insert, update, delete or execute\n"
        "  --script-database  write the database's schemas, tables, functions, views and\n"
        "                  procedures as one script to -o FILE (- for standard output)\n"
        "%1"
        "Rows are printed one per line, values separated by tabs, header line first. In values\n"
        "a tab, carriage return, line feed and backslash are printed as \\t, \\r, \\n and \\\\.\n")
        .arg(profileUsageText());
}

// Walks the arguments once, left to right, and stops at the first argument that sets an error.
// Then, only if that walk went through, it checks the combination rules and what each action
// needs. The caller gets the options together with an error text, which is empty when the
// arguments are usable.
ParseResult parseArguments(const QStringList &arguments)
{
    ParseResult result;
    CliOptions &o = result.options;
    // Records whether any action flag has been seen. This is needed because the default action,
    // Query, cannot be told apart from an explicit one.
    bool actionSet = false;
    // Giving the same action twice is accepted, for example "--tables --tables". A second,
    // different action sets the error, and the loop's condition then ends the walk.
    const auto setAction = [&](CliAction action, const QString &flag) {
        if (actionSet && o.action != action) {
            result.error = QStringLiteral("%1 cannot be combined with another action.").arg(flag);
            return;
        }
        o.action = action;
        actionSet = true;
    };
    // The loop stops at the first error, so later arguments are never looked at and the error
    // names the first problem found.
    for (qsizetype i = 0; i < arguments.size() && result.error.isEmpty(); ++i) {
        const QString &arg = arguments.at(i);
        // Consumes the following argument and advances i past it, so the value is never parsed as
        // a flag. A flag given last sets "needs a value" and leaves its target unchanged; for
        // example, ["-q"] gives "-q needs a value.".
        const auto takeValue = [&](QString &target) {
            if (i + 1 >= arguments.size()) {
                result.error = QStringLiteral("%1 needs a value.").arg(arg);
                return;
            }
            target = arguments.at(++i);
        };
        // The next argument is taken as the value whatever it looks like, so "-q --live" sets the
        // SQL text to "--live".
        if (arg == QLatin1String("-S"))
            takeValue(o.connectionString);
        else if (arg == QLatin1String("--ini"))
            takeValue(o.iniPath);
        else if (arg == QLatin1String("-d"))
            takeValue(o.database);
        else if (arg == QLatin1String("-q"))
            takeValue(o.sql);
        else if (arg == QLatin1String("-f"))
            takeValue(o.sqlFile);
        else if (arg == QLatin1String("--locale"))
            takeValue(o.locale);
        else if (arg == QLatin1String("--live"))
            o.live = true;
        else if (arg == QLatin1String("--read-only"))
            o.readOnly = true;
        else if (arg == QLatin1String("--results"))
            o.results = true;
        else if (arg == QLatin1String("--raw"))
            o.raw = true;
        else if (arg == QLatin1String("--bench"))
            o.bench = true;
        else if (arg == QLatin1String("--timeout")) {
            // When the value is missing, seconds stays empty and toInt fails. The check below is
            // guarded by the empty error, so the "needs a value" message is the one that stays.
            QString seconds;
            takeValue(seconds);
            bool whole = false;
            o.timeout = seconds.toInt(&whole);
            // Both a fraction and a negative number are refused: "1.5" fails toInt, and "-3" is a
            // whole number but below 0. A value of 0 passes and means no limit.
            if (result.error.isEmpty() && (!whole || o.timeout < 0))
                result.error = QStringLiteral("--timeout needs a whole number of seconds (0 = no limit).");
        } else if (arg == QLatin1String("--password-stdin"))
            o.passwordStdin = true;
        else if (arg == QLatin1String("--export")) {
            QString name;
            takeValue(name);
            // Leaves the loop at once when the value is missing, so the format is never looked up
            // from an empty name.
            if (!result.error.isEmpty())
                break;
            o.exportFormat = exporting::formatFromName(name);
            // A negative result from formatFromName means the name matched neither a format name
            // nor a code 0-7. The message lists the known names.
            if (o.exportFormat < 0)
                result.error = QStringLiteral("Unknown export format: %1 (use %2 or 0-7).")
                                   .arg(name, exporting::formatNames().join(QLatin1String(", ")));
            setAction(CliAction::Export, arg);
        } else if (arg == QLatin1String("-o"))
            takeValue(o.output);
        else if (arg == QLatin1String("--headers"))
            o.headers = true;
        else if (arg == QLatin1String("--delete-from"))
            o.deleteFrom = true;
        else if (arg == QLatin1String("--update-script"))
            o.updateScript = true;
        else if (arg == QLatin1String("--quoted-identifiers"))
            o.quotedIdentifiers = true;
        else if (arg == QLatin1String("--replace-accents"))
            o.replaceAccents = true;
        else if (arg == QLatin1String("--table"))
            takeValue(o.table);
        else if (arg == QLatin1String("--script-object")) {
            // The object name is taken as given here; it is parsed only when the script is
            // written.
            takeValue(o.scriptObject);
            setAction(CliAction::ScriptObject, arg);
        } else if (arg == QLatin1String("--as")) {
            // The word is only checked here, and the parsed form is thrown away. The "--as without
            // --script-object" rule is enforced after the loop, by searching the whole argument
            // list.
            takeValue(o.scriptForm);
            scripting::ScriptForm form;
            if (result.error.isEmpty() && !scripting::formFromWord(o.scriptForm, &form))
                result.error = QStringLiteral("Unknown script form: %1 (use create, drop, drop-create, alter, "
                                              "create-or-alter, select, insert, update, delete or execute).")
                                   .arg(o.scriptForm);
        } else if (arg == QLatin1String("--script-database"))
            setAction(CliAction::ScriptDatabase, arg);
        else if (arg == QLatin1String("--describe"))
            setAction(CliAction::Describe, arg);
        else if (arg == QLatin1String("--databases"))
            setAction(CliAction::Databases, arg);
        else if (arg == QLatin1String("--tables"))
            setAction(CliAction::Tables, arg);
        else if (arg == QLatin1String("--servers"))
            setAction(CliAction::Servers, arg);
        else if (arg == QLatin1String("--connection-string"))
            setAction(CliAction::ConnectionString, arg);
        else if (arg == QLatin1String("-h") || arg == QLatin1String("--help"))
            setAction(CliAction::Help, arg);
        else if (arg == QLatin1String("--version"))
            setAction(CliAction::Version, arg);
        else if (const ProfileArgument p = takeProfileArgument(arguments, i, o.profiles); p.taken) {
            // Any argument not matched above is offered to takeProfileArgument. If it claims the
            // argument, its error is carried over, and the profile flag it reports is mapped onto
            // the matching CliAction; if it does not, the argument is unknown.
            result.error = p.error;
            if (result.error.isEmpty() && p.action == QLatin1String("--profiles"))
                setAction(CliAction::ListProfiles, p.action);
            else if (result.error.isEmpty() && p.action == QLatin1String("--save-profile"))
                setAction(CliAction::SaveProfile, p.action);
            else if (result.error.isEmpty() && p.action == QLatin1String("--delete-profile"))
                setAction(CliAction::DeleteProfile, p.action);
        } else
            result.error = QStringLiteral("Unknown argument: %1").arg(arg);
    }
    // A parse error is returned before the combination checks, so those checks see only fully read
    // options.
    if (!result.error.isEmpty())
        return result;

    const bool hasProfile = !o.profiles.profile.isEmpty();
    // A profile counts as a connection source here, but --save-profile below still asks for -S or
    // --ini in particular.
    const bool hasSource = !o.connectionString.isEmpty() || !o.iniPath.isEmpty() || hasProfile;
    const bool hasSql = !o.sql.isEmpty() || !o.sqlFile.isEmpty();
    // The three booleans add up as integers to count the connection sources given. For example, -S
    // together with --ini gives 2, which is refused.
    if (!o.connectionString.isEmpty() + !o.iniPath.isEmpty() + hasProfile > 1)
        result.error = QStringLiteral("Give one of -S, --ini and --profile.");
    else if (!o.profiles.colour.isEmpty() && o.action != CliAction::SaveProfile)
        result.error = QStringLiteral("--colour goes with --save-profile.");
    else if (!o.sql.isEmpty() && !o.sqlFile.isEmpty())
        result.error = QStringLiteral("Give either -q or -f, not both.");
    else if (o.live && o.readOnly)
        result.error = QStringLiteral("Give either --live or --read-only, not both.");
    else if (o.action == CliAction::ScriptDatabase && o.output.isEmpty())
        result.error = QStringLiteral("--script-database needs -o FILE (- for standard output).");
    else if (o.action != CliAction::Export
             && ((!o.output.isEmpty() && o.action != CliAction::ScriptDatabase) || o.headers || o.deleteFrom
                 || o.updateScript || o.quotedIdentifiers || o.replaceAccents || !o.table.isEmpty()))
        result.error = QStringLiteral("-o and the export options need --export FORMAT.");
    else if (o.action != CliAction::ScriptObject && arguments.contains(QLatin1String("--as")))
        result.error = QStringLiteral("--as needs --script-object NAME.");
    else if (o.action == CliAction::Export && o.output.isEmpty())
        result.error = QStringLiteral("--export needs -o FILE (- for standard output).");
    else if (o.action == CliAction::Export && (o.live || o.results || o.bench))
        result.error = QStringLiteral("--export runs one SELECT: --live, --results and --bench do not apply.");
    else if ((o.live || o.readOnly || o.results) && o.action != CliAction::Query && o.action != CliAction::Export)
        result.error = QStringLiteral("--live, --read-only and --results run a query only.");
    else if (o.results && !o.live)
        result.error = QStringLiteral("--results needs --live.");
    // Checks what each action needs in order to run. The Query, Describe and Export cases need a
    // connection and a command.
    switch (o.action) {
    case CliAction::Query:
    case CliAction::Describe:
    case CliAction::Export:
        if (!hasSource)
            result.error = QStringLiteral("A connection is needed: -S, --ini or --profile.");
        else if (!hasSql)
            result.error = QStringLiteral("A command is needed: -q or -f.");
        break;
    // These actions talk to a server but take no SQL text, so a connection is all they need.
    case CliAction::Databases:
    case CliAction::Tables:
    case CliAction::ScriptObject:
    case CliAction::ScriptDatabase:
        if (!hasSource)
            result.error = QStringLiteral("A connection is needed: -S, --ini or --profile.");
        break;
    case CliAction::SaveProfile:
        // Saving stores the connection of -S or --ini, so a --profile alone is not enough here. A
        // command given with it is refused because nothing is run.
        if (o.connectionString.isEmpty() && o.iniPath.isEmpty())
            result.error = QStringLiteral("--save-profile saves the connection of -S or --ini.");
        else if (hasSql)
            result.error = QStringLiteral("--save-profile runs no command.");
        break;
    case CliAction::ListProfiles:
    case CliAction::DeleteProfile:
        // Listing and deleting work on the stored profiles only, so any connection source or SQL
        // text is refused.
        if (hasSource || hasSql)
            result.error = QStringLiteral("--profiles and --delete-profile need no connection and run no command.");
        break;
    case CliAction::ConnectionString:
        // --connection-string needs --ini in particular; -S alone does not satisfy it.
        if (o.iniPath.isEmpty())
            result.error = QStringLiteral("--connection-string needs --ini PATH.");
        break;
    // These need nothing further; --servers may still use --ini for its discovery options.
    case CliAction::Servers:
    case CliAction::Help:
    case CliAction::Version:
        break;
    }
    return result;
}

// The password read here is applied to the connection string only when it is not null. A password
// from standard input therefore always replaces the connection string's own, even when it is
// empty.
void readPassword(CliOptions &options, QTextStream &in)
{
    if (options.passwordStdin) {
        QString line = in.readLine();
        // At the end of input readLine gives a null string. Turning it into an empty, non-null
        // string still makes the login use an empty password.
        if (line.isNull())
            line = QLatin1String(""); // nothing on standard input: an empty password
        // A carriage return left at the end of the line, as from a Windows-style line, is not
        // taken as part of the password.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        options.password = line;
    } else if (!qEnvironmentVariable("TARNWELL_PASSWORD").isEmpty()) {
        options.password = qEnvironmentVariable("TARNWELL_PASSWORD");
    }
}

} // namespace cli
