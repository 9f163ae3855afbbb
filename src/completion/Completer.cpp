// SPDX-License-Identifier: GPL-3.0-or-later
#include "completion/Completer.h"

#include "completion/SchemaNames.h"
#include "completion/SqlVocabulary.h"
#include "completion/StatementScope.h"
#include "core/SqlTokens.h"

#include <QSet>

#include <algorithm>

namespace completion {

using query::SqlLineState;
using query::SqlTokenKind;

namespace {

// Counts @, # and $ as part of a word, so variables and #temp names complete as one word.
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('@') || c == QLatin1Char('#') ||
           c == QLatin1Char('$');
}

// Whether offset falls inside a string or a comment.
bool insideStringOrComment(const QString &text, int offset)
{
    // The state at the caret's line start is found by tokenizing every earlier line in turn, so a
    // string or comment opened on an earlier line is carried over.
    const int lineStart = int(text.lastIndexOf(QLatin1Char('\n'), offset - 1)) + 1;
    SqlLineState state;
    int from = 0;
    while (from < lineStart) { // the state the caret's line starts in
        const int next = int(text.indexOf(QLatin1Char('\n'), from));
        query::tokenizeSqlLine(text.mid(from, next - from), state, &state);
        from = next + 1;
    }
    int lineEnd = int(text.indexOf(QLatin1Char('\n'), offset));
    if (lineEnd < 0)
        lineEnd = int(text.size());
    const QString line = text.mid(lineStart, lineEnd - lineStart);
    SqlLineState end;
    const QList<query::SqlToken> tokens = query::tokenizeSqlLine(line, state, &end);
    const int column = offset - lineStart;
    for (int i = 0; i < tokens.size(); ++i) {
        const query::SqlToken &token = tokens.at(i);
        if (token.kind != SqlTokenKind::String && token.kind != SqlTokenKind::Comment)
            continue;
        const int tokenEnd = token.start + token.length;
        // A token counts as open when it is the line's last token, runs to the line's end, and is
        // either unterminated or a -- comment.
        const bool open = i == tokens.size() - 1 && tokenEnd == line.size() &&
                          (end.open == SqlLineState::InString || end.open == SqlLineState::InComment ||
                           line.mid(token.start, 2) == QLatin1String("--"));
        // The caret is inside when it is past the token's first character and before its end, or
        // at its end while the token is open. Example: "'abc" with the caret at 4 is inside, but
        // "'abc'" with the caret at 5 is not.
        if (token.start < column && (column < tokenEnd || (column == tokenEnd && open)))
            return true;
    }
    return false;
}

// Reads a name ending just before at ("[a]]b]" or "word"), unquoted; returns where it starts, or
// -1 when there is none.
int nameBefore(const QString &text, int at, QString *name)
{
    // Bracketed form: searches back for the nearest '[' and turns "]]" into "]". Example: "[a]]b]"
    // with at = 6 finds '[' at 0 and reads mid(1, 4) = "a]]b", giving "a]b".
    if (at > 0 && text.at(at - 1) == QLatin1Char(']')) {
        const int i = int(text.lastIndexOf(QLatin1Char('['), at - 2));
        if (i < 0)
            return -1;
        *name = text.mid(i + 1, at - i - 2).replace(QStringLiteral("]]"), QStringLiteral("]"));
        return i;
    }
    int i = at;
    while (i > 0 && isWordChar(text.at(i - 1)))
        --i;
    if (i == at)
        return -1;
    *name = text.mid(i, at - i);
    return i;
}

// Gathers the items that match the typed prefix, keeps each text once, and sorts them for the
// popup.
class Offer
{
public:
    Offer(const QString &prefix, bool bracketed) : m_prefix(prefix), m_bracketed(bracketed) {}

    // A name: offered when it begins with the prefix, written as it must be.
    void name(const QString &name, CompletionItem::Kind kind)
    {
        // The prefix is matched against the bare name, before any bracketing.
        if (!name.startsWith(m_prefix, Qt::CaseInsensitive))
            return;
        QString text = writtenName(name);
        // When the user opened a bracket, every name is bracketed; text that writtenName already
        // bracketed is left as it is.
        if (m_bracketed && !text.startsWith(QLatin1Char('[')))
            text = QLatin1Char('[') + text + QLatin1Char(']');
        add(text, kind);
    }
    // A word of the language, as it is.
    void word(const QString &word, CompletionItem::Kind kind)
    {
        // Keywords and functions are not offered once a '[' is open.
        if (!m_bracketed && word.startsWith(m_prefix, Qt::CaseInsensitive))
            add(word, kind);
    }
    void columns(const QStringList &columns)
    {
        for (const QString &column : columns)
            name(column, CompletionItem::Column);
    }
    QList<CompletionItem> sorted()
    {
        // By the name itself: a bracket does not put a name first.
        const auto key = [](const QString &text) {
            return text.startsWith(QLatin1Char('[')) ? QStringView(text).mid(1) : QStringView(text);
        };
        // Sorts case-insensitively on the name without a leading '[', so "[Zeta]" still comes
        // after "alpha". Names equal but for case are ordered by their exact text.
        std::sort(m_items.begin(), m_items.end(), [&](const CompletionItem &a, const CompletionItem &b) {
            const int c = key(a.text).compare(key(b.text), Qt::CaseInsensitive);
            return c != 0 ? c < 0 : a.text < b.text;
        });
        return m_items;
    }

private:
    void add(const QString &text, CompletionItem::Kind kind)
    {
        // A text offered twice keeps the first kind it was added with, so the order of the offers
        // in completionsAt decides the kind.
        if (m_seen.contains(text))
            return;
        m_seen.insert(text);
        m_items.append({text, kind});
    }

    QString m_prefix;
    bool m_bracketed;
    QSet<QString> m_seen;
    QList<CompletionItem> m_items;
};

// The columns of a table the text names in a FROM clause or by itself.
QStringList columnsOf(const QStringList &parts, const StatementScope &scope, const SchemaNames *names)
{
    // A single name is tried as a CTE, then as a #temp table of the text, then in the schema
    // names.
    if (parts.size() == 1) {
        if (const TextTable *cte = scope.cte(parts.first()))
            return cte->columns;
        if (const TextTable *temp = scope.temp(parts.first()))
            return temp->columns;
    }
    if (!names || parts.isEmpty())
        return {};
    // The schema is the part before the table. Example: db.sales.Orders gives "sales"; a bare
    // table gives an empty schema.
    const QString schema = parts.size() >= 2 ? parts.at(parts.size() - 2) : QString();
    if (const SchemaObject *object = names->find(schema, parts.last()))
        return object->columns;
    return {};
}

void offerObjects(Offer &offer, const SchemaNames &names, const QString &schema, bool procedures)
{
    // Only objects of the given schema, compared without case, are offered. It offers procedures
    // alone or else tables and views alone, with views keeping their own kind.
    for (const SchemaObject &object : names.objects) {
        if (object.schema.compare(schema, Qt::CaseInsensitive) != 0)
            continue;
        if ((object.kind == SchemaObject::Procedure) != procedures)
            continue;
        offer.name(object.name, procedures ? CompletionItem::Procedure
                                           : object.kind == SchemaObject::View ? CompletionItem::View
                                                                               : CompletionItem::Table);
    }
}

} // namespace

Completion completionsAt(const QString &text, int offset, const SchemaNames *names)
{
    Completion completion;
    // Clamps the caret into the text so every later index is valid.
    offset = qBound(0, offset, int(text.size()));
    completion.start = completion.end = offset;
    if (insideStringOrComment(text, offset))
        return completion;

    // The word typed so far: a bracketed name still open, or plain word characters.
    const int lineStart = int(text.lastIndexOf(QLatin1Char('\n'), offset - 1)) + 1;
    int start = offset;
    const int bracket = int(text.lastIndexOf(QLatin1Char('['), offset - 1));
    const int close = bracket < 0 ? -1 : int(text.indexOf(QLatin1Char(']'), bracket));
    // A '[' on the caret's line with no ']' before the caret starts the word. Example: "SELECT [my
    // col" with the caret at the end gives start 7, prefix "[my col", and matching against "my
    // col".
    if (bracket >= lineStart && (close < 0 || close >= offset)) {
        start = bracket;
    } else {
        while (start > 0 && isWordChar(text.at(start - 1)))
            --start;
    }
    completion.start = start;
    completion.prefix = text.mid(start, offset - start);
    const bool bracketed = completion.prefix.startsWith(QLatin1Char('['));
    Offer offer(bracketed ? completion.prefix.mid(1) : completion.prefix, bracketed);

    // "a.b." before the word: the qualifier's parts, outermost first.
    QStringList parts;
    int at = start;
    // Walks back over at most three dotted qualifiers. Example: "dbo.Orders." yields ["dbo",
    // "Orders"]. "db.." yields ["db", ""], the empty part standing for the omitted schema.
    while (at > 0 && text.at(at - 1) == QLatin1Char('.') && parts.size() < 3) {
        QString part;
        const int partStart = nameBefore(text, at - 1, &part);
        if (partStart < 0) {
            if (at - 1 > 0 && text.at(at - 2) == QLatin1Char('.')) { // db..table
                parts.prepend(QString());
                at -= 1;
                continue;
            }
            break;
        }
        parts.prepend(part);
        at = partStart;
    }
    completion.afterDot = !parts.isEmpty();
    // The scope is read at the start of the whole qualified name, not at the caret.
    const StatementScope scope = scopeAt(text, at);

    if (!parts.isEmpty()) {
        const QString &last = parts.last();
        if (parts.size() == 1) {
            // An alias takes precedence. Otherwise the one part is tried as a table (its columns),
            // as a schema (its objects, or its procedures after EXEC), and as a database. Schemas
            // are listed only for the database the names were read from.
            if (const TableReference *table = scope.byAlias(last)) {
                offer.columns(columnsOf(table->parts, scope, names));
            } else {
                offer.columns(columnsOf(parts, scope, names));
                if (names && names->hasSchema(last))
                    offerObjects(offer, *names, last, scope.afterExec);
                if (names && names->databases.contains(last, Qt::CaseInsensitive) &&
                    last.compare(names->database, Qt::CaseInsensitive) == 0) {
                    for (const QString &schema : names->schemas)
                        offer.name(schema, CompletionItem::Schema);
                }
            }
        } else {
            offer.columns(columnsOf(parts, scope, names));
            // database.schema.: the schema's tables, when the database is the one read.
            if (names && parts.size() == 2 && parts.first().compare(names->database, Qt::CaseInsensitive) == 0)
                offerObjects(offer, *names, last.isEmpty() ? QStringLiteral("dbo") : last, scope.afterExec);
        }
        completion.items = offer.sorted();
        return completion;
    }

    // After EXEC with no qualifier, only procedures and schemas are offered, with no keywords.
    if (scope.afterExec) {
        if (names) {
            for (const SchemaObject &object : names->objects) {
                if (object.kind == SchemaObject::Procedure)
                    offer.name(object.name, CompletionItem::Procedure);
            }
            for (const QString &schema : names->schemas)
                offer.name(schema, CompletionItem::Schema);
        }
        completion.items = offer.sorted();
        return completion;
    }

    // Keywords and functions come first, then the statement's aliases, CTEs and temp tables, then
    // the server's names, so a duplicate text keeps the earliest kind.
    for (const QString &word : sqlKeywordList())
        offer.word(word, CompletionItem::Keyword);
    for (const QString &function : builtInFunctions())
        offer.word(function, CompletionItem::Function);
    for (const TableReference &table : scope.tables) {
        if (!table.alias.isEmpty())
            offer.name(table.alias, CompletionItem::Alias);
    }
    for (const TextTable &cte : scope.ctes)
        offer.name(cte.name, CompletionItem::Cte);
    for (const TextTable &temp : scope.temps)
        offer.name(temp.name, CompletionItem::TempTable);
    if (names) {
        for (const QString &database : names->databases)
            offer.name(database, CompletionItem::Database);
        for (const QString &schema : names->schemas)
            offer.name(schema, CompletionItem::Schema);
        for (const SchemaObject &object : names->objects) {
            if (object.kind != SchemaObject::Procedure)
                offer.name(object.name, object.kind == SchemaObject::View ? CompletionItem::View : CompletionItem::Table);
        }
    }
    completion.items = offer.sorted();
    return completion;
}

} // namespace completion
