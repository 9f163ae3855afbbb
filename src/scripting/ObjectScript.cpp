// SPDX-License-Identifier: GPL-3.0-or-later
#include "scripting/ObjectScript.h"

#include "scripting/CatalogReader.h"
#include "scripting/TableScript.h"

#include "db/DbError.h"

#include <QRegularExpression>
#include <QStringList>

namespace scripting {

namespace {

// One row of the form table: the word is what formFromWord accepts and formWord returns, the
// caption what error messages show.
struct FormNames
{
    ScriptForm form;
    const char *word;
    const char *caption;
};

// Drives formWord, formFromWord and formCaption by linear search; a form with no row gives an
// empty string from both lookups.
const FormNames Forms[] = {
    {ScriptForm::Create, "create", "CREATE"},
    {ScriptForm::Drop, "drop", "DROP"},
    {ScriptForm::DropCreate, "drop-create", "DROP And CREATE"},
    {ScriptForm::Alter, "alter", "ALTER"},
    {ScriptForm::CreateOrAlter, "create-or-alter", "CREATE OR ALTER"},
    {ScriptForm::Select, "select", "SELECT"},
    {ScriptForm::Insert, "insert", "INSERT"},
    {ScriptForm::Update, "update", "UPDATE"},
    {ScriptForm::Delete, "delete", "DELETE"},
    {ScriptForm::Execute, "execute", "EXECUTE"},
};

// Every kind but table, view and procedure gets FUNCTION, which covers the three function kinds.
QString dropWord(const CatalogObject &object)
{
    switch (object.kind) {
    case ObjectKind::Table:
        return QStringLiteral("TABLE");
    case ObjectKind::View:
        return QStringLiteral("VIEW");
    case ObjectKind::Procedure:
        return QStringLiteral("PROCEDURE");
    default:
        return QStringLiteral("FUNCTION");
    }
}

// A value's place in a template: <name, type,>, to be filled in by the user.
QString placeholder(const QString &name, const QString &type)
{
    // Example: placeholder("Id", "int") gives "<Id, int,>".
    return QStringLiteral("<%1, %2,>").arg(name, type);
}

// A module's text with its first word CREATE (or CREATE OR ALTER) made another: the comments
// and blanks before it, and everything after it, stay as the server keeps them.
QString withLeadingVerb(const QString &definition, const QString &verb)
{
    static const QRegularExpression leading(
        QStringLiteral("^((?:\\s+|--[^\\n]*\\n|/\\*.*?\\*/)*)CREATE(?:\\s+OR\\s+ALTER)?\\b"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    QString text = definition;
    const QRegularExpressionMatch match = leading.match(text);
    if (match.hasMatch())
        text.replace(0, match.capturedLength(), match.captured(1) + verb);
    return text;
}

QString moduleScript(const CatalogReader &reader, const CatalogObject &object, const QString &verb)
{
    // An empty module text is raised as db::DbError rather than producing an empty script.
    const QString text = reader.moduleText(object.id);
    if (text.isEmpty())
        throw db::DbError(QStringLiteral("The server keeps no text of %1.").arg(object.name.quoted()));
    // CREATE gives the text as the server keeps it
    return (verb == QLatin1String("CREATE") ? text : withLeadingVerb(text, verb)) + QLatin1String("\nGO\n");
}

// Tables are rebuilt from their catalog parts; every other kind uses the stored module text.
QString createScript(const CatalogReader &reader, const CatalogObject &object)
{
    if (object.kind != ObjectKind::Table)
        return moduleScript(reader, object, QStringLiteral("CREATE"));
    const TableDefinition table = reader.table(object);
    return createTableText(table) + indexesText(table) + foreignKeysText(table) + triggersText(table);
}

// Lists every column, computed ones included, one per line, aligned under the first name after
// "SELECT ".
QString selectScript(const CatalogObject &object, const QList<ColumnDefinition> &columns)
{
    QStringList names;
    for (const ColumnDefinition &column : columns)
        names.append(quotedName(column.name));
    return batch(QStringLiteral("SELECT %1\nFROM %2").arg(names.join(QLatin1String(",\n       ")), object.name.quoted()));
}

QString insertScript(const CatalogObject &object, const QList<ColumnDefinition> &columns)
{
    QStringList names, values;
    for (const ColumnDefinition &column : columns) {
        // Columns that writable() rejects get neither a name nor a value, keeping both lists the
        // same length.
        if (!column.writable())
            continue;
        names.append(quotedName(column.name));
        values.append(placeholder(column.name, column.type.text()));
    }
    return batch(QStringLiteral("INSERT INTO %1 (%2)\nVALUES (%3)")
                     .arg(object.name.quoted(), names.join(QLatin1String(", ")), values.join(QLatin1String(", "))));
}

// WHERE on the table's key, or a placeholder for the condition when it has none.
QString whereClause(const TableDefinition &table)
{
    // Each key's placeholder carries its column's type, looked up by name; a key with no matching
    // column gets an empty type.
    const QStringList keys = table.keyColumns();
    if (keys.isEmpty())
        return QStringLiteral("WHERE <Search Conditions,,>");
    QStringList terms;
    for (const QString &key : keys) {
        QString type;
        for (const ColumnDefinition &column : table.columns)
            if (column.name == key)
                type = column.type.text();
        terms.append(QStringLiteral("%1 = %2").arg(quotedName(key), placeholder(key, type)));
    }
    return QLatin1String("WHERE ") + terms.join(QLatin1String("\n  AND "));
}

// Only writable columns appear in SET; the WHERE comes from the table's key.
QString updateScript(const CatalogObject &object, const TableDefinition &table)
{
    QStringList sets;
    for (const ColumnDefinition &column : table.columns)
        if (column.writable())
            sets.append(QStringLiteral("%1 = %2").arg(quotedName(column.name), placeholder(column.name, column.type.text())));
    return batch(QStringLiteral("UPDATE %1\nSET %2\n%3")
                     .arg(object.name.quoted(), sets.join(QLatin1String(",\n    ")), whereClause(table)));
}

// Declares @RC and one variable per parameter under the parameter's own name, then calls the
// procedure with them. Example: parameters @a int and @b int OUTPUT give "EXECUTE @RC = [dbo].[p]
// @a, @b OUTPUT". The variables get no values; assigning them is left to the user.
QString executeScript(const CatalogReader &reader, const CatalogObject &object)
{
    QStringList lines{QStringLiteral("DECLARE @RC int;")};
    QStringList arguments;
    for (const ParameterDefinition &p : reader.parameters(object.id)) {
        lines.append(QStringLiteral("DECLARE %1 %2;").arg(p.name, p.type.text()));
        arguments.append(p.output ? p.name + QLatin1String(" OUTPUT") : p.name);
    }
    QString call = QStringLiteral("EXECUTE @RC = %1").arg(object.name.quoted());
    if (!arguments.isEmpty())
        call += QLatin1Char(' ') + arguments.join(QLatin1String(", "));
    lines.append(call);
    return batch(lines.join(QLatin1Char('\n')));
}

} // namespace

QString formWord(ScriptForm form)
{
    for (const FormNames &names : Forms)
        if (names.form == form)
            return QLatin1String(names.word);
    return QString();
}

// Matching is exact and case-sensitive; on failure *form is left untouched.
bool formFromWord(const QString &word, ScriptForm *form)
{
    for (const FormNames &names : Forms)
        if (word == QLatin1String(names.word)) {
            *form = names.form;
            return true;
        }
    return false;
}

QString formCaption(ScriptForm form)
{
    for (const FormNames &names : Forms)
        if (names.form == form)
            return QLatin1String(names.caption);
    return QString();
}

// Every object gets Create, Drop and DropCreate; modules add Alter and CreateOrAlter, tables and
// views the four data forms, and procedures Execute. scriptObject rejects any form not listed
// here.
QList<ScriptForm> formsFor(const CatalogObject &object)
{
    QList<ScriptForm> forms{ScriptForm::Create, ScriptForm::Drop, ScriptForm::DropCreate};
    if (object.isModule())
        forms << ScriptForm::Alter << ScriptForm::CreateOrAlter;
    if (object.kind == ObjectKind::Table || object.kind == ObjectKind::View)
        forms << ScriptForm::Select << ScriptForm::Insert << ScriptForm::Update << ScriptForm::Delete;
    if (object.kind == ObjectKind::Procedure)
        forms << ScriptForm::Execute;
    return forms;
}

// Resolves the name through the catalog first, so an unknown name fails before any script is
// built.
QString scriptObject(db::Connection *connection, const ObjectName &name, ScriptForm form)
{
    const std::optional<CatalogObject> object = CatalogReader(connection).find(name);
    if (!object)
        throw db::DbError(QStringLiteral("Unknown object %1: no table, view, procedure or function of that name.")
                              .arg(name.quoted()));
    return scriptObject(connection, *object, form);
}

QString scriptObject(db::Connection *connection, const CatalogObject &object, ScriptForm form)
{
    // Checked before any catalog query, so for example Execute on a table throws at once.
    if (!formsFor(object).contains(form))
        throw db::DbError(QStringLiteral("%1 cannot be scripted as %2.").arg(object.name.quoted(), formCaption(form)));
    const CatalogReader reader(connection);
    // Built for every form, though only Drop and DropCreate use it.
    const QString drop = batch(QStringLiteral("DROP %1 %2").arg(dropWord(object), object.name.quoted()));
    switch (form) {
    case ScriptForm::Create:
        return createScript(reader, object);
    case ScriptForm::Drop:
        return drop;
    case ScriptForm::DropCreate:
        return drop + createScript(reader, object);
    case ScriptForm::Alter:
        return moduleScript(reader, object, QStringLiteral("ALTER"));
    case ScriptForm::CreateOrAlter:
        return moduleScript(reader, object, QStringLiteral("CREATE OR ALTER"));
    case ScriptForm::Select:
        // Select and Insert need only the columns; Update and Delete read the whole table to find
        // its key.
        return selectScript(object, reader.columns(object.id));
    case ScriptForm::Insert:
        return insertScript(object, reader.columns(object.id));
    case ScriptForm::Update:
        return updateScript(object, reader.table(object));
    case ScriptForm::Delete:
        return batch(QStringLiteral("DELETE FROM %1\n%2").arg(object.name.quoted(), whereClause(reader.table(object))));
    case ScriptForm::Execute:
        return executeScript(reader, object);
    }
    return QString();
}

} // namespace scripting
