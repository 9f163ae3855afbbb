// SPDX-License-Identifier: GPL-3.0-or-later
#include "completion/StatementScope.h"

#include "core/SqlTokens.h"

#include <QSet>

namespace completion {

using query::SqlItem;

namespace {

using Items = QList<SqlItem>;

// An index outside items answers false, so callers can probe i - 1 or i + 1 without checking
// bounds first.
bool isWord(const Items &items, qsizetype i, std::initializer_list<const char *> words)
{
    if (i < 0 || i >= items.size())
        return false;
    for (const char *w : words) {
        if (items.at(i).isWord(w))
            return true;
    }
    return false;
}

bool is(const Items &items, qsizetype i, SqlItem::Kind kind)
{
    return i >= 0 && i < items.size() && items.at(i).kind == kind;
}

// A name part: a plain word that is no keyword, or a quoted name.
bool isNamePart(const Items &items, qsizetype i)
{
    if (i < 0 || i >= items.size())
        return false;
    const SqlItem &item = items.at(i);
    // A keyword is never a name part, so reading a name or alias stops at words such as WHERE or
    // JOIN.
    return item.kind == SqlItem::Name || (item.kind == SqlItem::Word && !query::isSqlKeyword(item.text));
}

bool isTempName(const Items &items, qsizetype i)
{
    // A #temp name counts only when the tokenizer gave it the kind Other.
    return is(items, i, SqlItem::Other) && items.at(i).text.startsWith(QLatin1Char('#'));
}

// The index after the parenthesis that closes the one opened at open.
qsizetype pastClose(const Items &items, qsizetype open)
{
    // Depth counts from the item at open, which is expected to be an Open item. For example, with
    // "( a ( b ) c )" and open 0, depth goes 1, 2, 1, 0 at index 6, so 7 is returned; an unclosed
    // parenthesis gives items.size().
    int depth = 0;
    for (qsizetype i = open; i < items.size(); ++i) {
        if (items.at(i).kind == SqlItem::Open)
            ++depth;
        else if (items.at(i).kind == SqlItem::Close && --depth == 0)
            return i + 1;
    }
    return items.size();
}

// Where the statements of a batch start: a semicolon ends one, a word that begins a statement
// at the outer level begins the next unless the statement under way takes it (the SELECT of a
// CTE, of INSERT ... SELECT, after UNION; the SET of an UPDATE; a table hint's WITH).
QList<qsizetype> statementStarts(const Items &items)
{
    static const QSet<QString> starters = {
        QStringLiteral("SELECT"),  QStringLiteral("INSERT"),   QStringLiteral("UPDATE"),  QStringLiteral("DELETE"),
        QStringLiteral("MERGE"),   QStringLiteral("WITH"),     QStringLiteral("EXEC"),    QStringLiteral("EXECUTE"),
        QStringLiteral("DECLARE"), QStringLiteral("SET"),      QStringLiteral("CREATE"),  QStringLiteral("ALTER"),
        QStringLiteral("DROP"),    QStringLiteral("IF"),       QStringLiteral("WHILE"),   QStringLiteral("PRINT"),
        QStringLiteral("USE"),     QStringLiteral("TRUNCATE"), QStringLiteral("RETURN"),  QStringLiteral("BEGIN"),
        QStringLiteral("COMMIT"),  QStringLiteral("ROLLBACK"), QStringLiteral("RAISERROR")};
    // The batch's first item always starts a statement.
    QList<qsizetype> starts{0};
    QString head;
    bool bodySeen = false; // the statement's SELECT (or a CTE's statement) came
    bool setSeen = false;
    bool valuesSeen = false;
    int depth = 0;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const SqlItem &item = items.at(i);
        // Parentheses are tracked so that words inside subqueries or argument lists never split
        // the outer statement.
        if (item.kind == SqlItem::Open) {
            ++depth;
            continue;
        }
        if (item.kind == SqlItem::Close) {
            // qMax keeps a stray closing parenthesis from driving depth negative and hiding the
            // rest of the batch.
            depth = qMax(0, depth - 1);
            continue;
        }
        if (depth > 0)
            continue;
        if (item.kind == SqlItem::Semicolon) {
            // After a semicolon the next statement starts at the following item. head is cleared
            // so the next word becomes the new head, and the flags are reset there.
            starts.append(i + 1);
            head.clear();
            continue;
        }
        if (item.kind != SqlItem::Word)
            continue;
        const QString word = item.text.toUpper();
        // VALUES is noted before the head check, so an INSERT ... VALUES later followed by SELECT
        // starts a new statement.
        if (word == QLatin1String("VALUES"))
            valuesSeen = true;
        if (head.isEmpty()) {
            head = word;
            bodySeen = word == QLatin1String("SELECT");
            setSeen = valuesSeen = false;
            continue;
        }
        // Words that never start a statement, and words right after a dot (a qualified name part),
        // cannot split the statement.
        if (!starters.contains(word) || is(items, i - 1, SqlItem::Dot))
            continue;
        bool continues = false;
        if (word == QLatin1String("SELECT")) {
            // SELECT continues after a set operator, after AS (CREATE VIEW ... AS SELECT) and
            // after FOR (a cursor's query). It also continues as the first body of a WITH or
            // INSERT without VALUES. For example, in "INSERT INTO t SELECT a FROM b SELECT 1" the
            // first SELECT continues and the second starts a new statement.
            continues = isWord(items, i - 1, {"UNION", "ALL", "EXCEPT", "INTERSECT", "AS", "FOR"}) ||
                        ((head == QLatin1String("WITH") || head == QLatin1String("INSERT")) && !bodySeen && !valuesSeen);
        } else if (word == QLatin1String("SET")) {
            // Only an UPDATE's first SET continues; a second SET starts a new statement.
            continues = head == QLatin1String("UPDATE") && !setSeen;
            setSeen = true;
        } else if (word == QLatin1String("WITH")) {
            // WITH followed by "(" is a table hint, not a new CTE list.
            continues = is(items, i + 1, SqlItem::Open);
        } else if (word == QLatin1String("INSERT") || word == QLatin1String("UPDATE") || word == QLatin1String("DELETE") ||
                   word == QLatin1String("MERGE")) {
            // After a WITH's CTEs, the first INSERT, UPDATE, DELETE or MERGE is its body, and
            // inside a MERGE these words belong to its WHEN clauses.
            continues = (head == QLatin1String("WITH") && !bodySeen) || head == QLatin1String("MERGE");
        } else if (word == QLatin1String("EXEC") || word == QLatin1String("EXECUTE")) {
            continues = head == QLatin1String("INSERT");
        }
        if (continues) {
            // Every continuing word but SET counts as the body. So after "WITH c AS (...) SELECT
            // ...", a later SELECT starts a statement of its own.
            bodySeen = bodySeen || word != QLatin1String("SET");
            continue;
        }
        // Any other starter begins a new statement, which takes this word as its head with fresh
        // flags.
        starts.append(i);
        head = word;
        bodySeen = word == QLatin1String("SELECT");
        setSeen = valuesSeen = false;
    }
    return starts;
}

// The names a SELECT list gives its columns, from the SELECT at or after from up to end: "x AS
// name", "expr name", a column's own name ("c.Name" gives Name); others have none.
QStringList selectListNames(const Items &items, qsizetype from, qsizetype end)
{
    qsizetype i = from;
    // The search begins at from, so callers may pass the item before the body or the SELECT
    // itself.
    while (i < end && !items.at(i).isWord("SELECT"))
        ++i;
    ++i;
    while (isWord(items, i, {"DISTINCT", "ALL"}))
        ++i;
    if (isWord(items, i, {"TOP"})) {
        // "TOP (n)" skips past its parenthesis, and "TOP n" skips two items. For example, in "TOP
        // (10) PERCENT" i moves from TOP to PERCENT, which the next line skips.
        i += is(items, i + 1, SqlItem::Open) ? pastClose(items, i + 1) - i : 2;
        if (isWord(items, i, {"PERCENT"}))
            ++i;
        if (isWord(items, i, {"WITH"}) && isWord(items, i + 1, {"TIES"}))
            i += 2;
    }
    QStringList names;
    qsizetype exprStart = i;
    int depth = 0;
    // An expression's last item decides its name. "x AS name", "expr name" and "c.Name" all end in
    // a name part, while an expression ending in ")" gives none. For example, "c.Name, COUNT(*) AS
    // n, MAX(x)" gives Name and n.
    const auto take = [&](qsizetype exprEnd) {
        const qsizetype length = exprEnd - exprStart;
        if (length <= 0)
            return;
        if (isNamePart(items, exprEnd - 1))
            names.append(items.at(exprEnd - 1).text);
    };
    for (; i < end; ++i) {
        const SqlItem &item = items.at(i);
        if (item.kind == SqlItem::Open) {
            ++depth;
        } else if (item.kind == SqlItem::Close) {
            // A closing parenthesis that is never opened in the list ends it, as at the end of a
            // parenthesised body.
            if (--depth < 0)
                break;
        } else if (depth == 0 && item.kind == SqlItem::Comma) {
            take(i);
            exprStart = i + 1;
        } else if (depth == 0 && isWord(items, i, {"FROM", "INTO", "WHERE", "UNION", "EXCEPT", "INTERSECT", "ORDER",
                                                   "GROUP", "HAVING", "OPTION"})) {
            break;
        } else if (depth == 0 && item.kind == SqlItem::Semicolon) {
            break;
        }
    }
    // The last expression is taken wherever the loop stopped: at a clause word, at the end, or at
    // the unmatched parenthesis.
    take(i);
    return names;
}

// Reads one table reference at i (after FROM, JOIN or a FROM list's comma); returns where it ends.
qsizetype readTable(const Items &items, qsizetype i, qsizetype end, QList<TableReference> *tables)
{
    TableReference table;
    if (is(items, i, SqlItem::Open)) {
        // A derived table gets no parts; only an alias after it is recorded.
        i = pastClose(items, i); // a derived table: only its alias is known
    } else {
        // Parts joined by dots: "db.schema.table", "db..table" (the default schema), "#t".
        bool partNext = true;
        while (i < end) {
            // partNext is true at the start and after each dot, so parts and dots must alternate.
            if (partNext && (isNamePart(items, i) || isTempName(items, i))) {
                table.parts.append(items.at(i).text);
                partNext = false;
            } else if (is(items, i, SqlItem::Dot) && !table.parts.isEmpty()) {
                // Two dots in a row record an empty part for the omitted name. For example,
                // "Shop..Orders" gives "Shop", "", "Orders".
                if (partNext)
                    table.parts.append(QString());
                partNext = true;
            } else {
                break;
            }
            ++i;
        }
        // If nothing nameable follows, no reference is added and i is returned unchanged.
        if (table.parts.isEmpty())
            return i;
        if (is(items, i, SqlItem::Open)) // a table-valued function's arguments
            i = pastClose(items, i);
    }
    if (isWord(items, i, {"AS"}))
        ++i;
    // A keyword is never taken as an alias, so "FROM t WHERE" leaves the alias empty.
    if (i < end && isNamePart(items, i)) {
        table.alias = items.at(i).text;
        ++i;
    }
    if (isWord(items, i, {"WITH"}) && is(items, i + 1, SqlItem::Open)) // table hints
        i = pastClose(items, i + 1);
    tables->append(table);
    return i;
}

void readTables(const Items &items, qsizetype from, qsizetype end, QList<TableReference> *tables)
{
    for (qsizetype i = from; i < end; ++i) {
        // UPDATE counts only as the statement's first item, so "UPDATE t SET ..." names t as a
        // table.
        if (!isWord(items, i, {"FROM", "JOIN"}) && !(isWord(items, i, {"UPDATE"}) && i == from))
            continue;
        // Only FROM takes a comma-separated list; each JOIN names one table.
        const bool list = items.at(i).isWord("FROM");
        qsizetype next = readTable(items, i + 1, end, tables);
        while (list && is(items, next, SqlItem::Comma))
            next = readTable(items, next + 1, end, tables);
        // Setting next - 1 lets the loop's increment resume exactly at next. When readTable
        // consumed nothing, this still moves one item forward.
        i = next - 1;
    }
}

void readCtes(const Items &items, qsizetype from, qsizetype end, QList<TextTable> *ctes)
{
    // CTEs are read only when the statement itself starts with WITH.
    if (!isWord(items, from, {"WITH"}))
        return;
    qsizetype i = from + 1;
    while (i < end && isNamePart(items, i)) {
        TextTable cte;
        cte.name = items.at(i).text;
        ++i;
        if (is(items, i, SqlItem::Open)) {
            const qsizetype close = pastClose(items, i);
            // An explicit column list "(a, b)" is read from between its parentheses.
            for (qsizetype k = i + 1; k < close - 1; ++k) {
                if (isNamePart(items, k))
                    cte.columns.append(items.at(k).text);
            }
            i = close;
        }
        // Anything but "AS (" after the name ends the CTE list, and that CTE is not recorded.
        if (!isWord(items, i, {"AS"}) || !is(items, i + 1, SqlItem::Open))
            break;
        const qsizetype bodyEnd = pastClose(items, i + 1);
        // Without an explicit list, the columns are the body's SELECT list names: i + 2 is the
        // first item inside the body, and bodyEnd - 1 is its closing parenthesis.
        if (cte.columns.isEmpty())
            cte.columns = selectListNames(items, i + 2, bodyEnd - 1);
        ctes->append(cte);
        i = bodyEnd;
        // A comma after the body means another CTE follows.
        if (!is(items, i, SqlItem::Comma))
            break;
        ++i;
    }
}

void readTemps(const Items &items, QList<TextTable> *temps)
{
    static const QSet<QString> notColumns = {QStringLiteral("CONSTRAINT"), QStringLiteral("PRIMARY"),
                                             QStringLiteral("UNIQUE"),     QStringLiteral("FOREIGN"),
                                             QStringLiteral("CHECK"),      QStringLiteral("INDEX"),
                                             QStringLiteral("PERIOD")};
    // The items scanned here are all the text before the position, so temp tables made in earlier
    // batches count too.
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (isWord(items, i, {"CREATE"}) && isWord(items, i + 1, {"TABLE"}) && isTempName(items, i + 2) &&
            is(items, i + 3, SqlItem::Open)) {
            TextTable temp;
            temp.name = items.at(i + 2).text;
            const qsizetype close = pastClose(items, i + 3);
            int depth = 0;
            bool columnStart = true;
            // A column definition starts the list or follows a top-level comma, and its first word
            // or name is the column unless it opens a constraint or index clause. For example,
            // "(Id int PRIMARY KEY, Name nvarchar(50), CONSTRAINT pk ...)" gives Id and Name.
            for (qsizetype k = i + 4; k < close - 1; ++k) {
                const SqlItem &item = items.at(k);
                // Depth keeps commas inside type arguments such as decimal(10, 2) from starting a
                // column.
                if (item.kind == SqlItem::Open)
                    ++depth;
                else if (item.kind == SqlItem::Close)
                    --depth;
                if (depth == 0 && item.kind == SqlItem::Comma) {
                    columnStart = true;
                    continue;
                }
                if (columnStart && (item.kind == SqlItem::Name || item.kind == SqlItem::Word) &&
                    !notColumns.contains(item.text.toUpper()))
                    temp.columns.append(item.text);
                columnStart = false;
            }
            temps->append(temp);
            // Scanning resumes after the definition's closing parenthesis.
            i = close - 1;
        } else if (isWord(items, i, {"INTO"}) && isTempName(items, i + 1) && !isWord(items, i - 1, {"INSERT"})) {
            // SELECT ... INTO #t: the list of the SELECT before it at the same level.
            int depth = 0;
            // The scan walks back from INTO to the SELECT at the same depth; an unmatched "("
            // means the INTO has no SELECT at its level.
            qsizetype select = i - 1;
            for (; select >= 0; --select) {
                const SqlItem &item = items.at(select);
                if (item.kind == SqlItem::Close)
                    ++depth;
                else if (item.kind == SqlItem::Open && --depth < 0)
                    break;
                else if (depth == 0 && item.isWord("SELECT"))
                    break;
            }
            // INSERT INTO #t was excluded above, because it fills a table rather than creating it.
            if (select >= 0 && items.at(select).isWord("SELECT"))
                temps->append({items.at(i + 1).text, selectListNames(items, select, i)});
        }
    }
}

} // namespace

const TableReference *StatementScope::byAlias(const QString &alias) const
{
    for (const TableReference &table : tables) {
        if (table.alias.compare(alias, Qt::CaseInsensitive) == 0)
            return &table;
    }
    return nullptr;
}

const TextTable *StatementScope::cte(const QString &name) const
{
    for (const TextTable &table : ctes) {
        if (table.name.compare(name, Qt::CaseInsensitive) == 0)
            return &table;
    }
    return nullptr;
}

const TextTable *StatementScope::temp(const QString &name) const
{
    for (auto it = temps.crbegin(); it != temps.crend(); ++it) { // the latest creation counts
        if (it->name.compare(name, Qt::CaseInsensitive) == 0)
            return &*it;
    }
    return nullptr;
}

StatementScope scopeAt(const QString &text, int position)
{
    StatementScope scope;
    // The batch around the position: between the GO lines before and after it.
    const QStringList lines = text.split(QLatin1Char('\n'));
    int batchStart = 0;
    int batchEnd = int(text.size());
    int lineStart = 0;
    for (const QString &line : lines) {
        const int lineEnd = lineStart + int(line.size());
        // A GO line ending before the position moves the batch start past it, and the first GO
        // line starting at or after the position ends the batch.
        if (query::isGoLine(line)) {
            if (lineEnd < position)
                batchStart = lineEnd + 1;
            else if (lineStart >= position) {
                batchEnd = lineStart;
                break;
            }
        }
        lineStart = lineEnd + 1;
    }
    // This keeps batchStart from passing position.
    batchStart = qMin(batchStart, position);
    const QString batch = text.mid(batchStart, batchEnd - batchStart);
    // Tokenising only the text up to the position gives the count of items before it, which is
    // taken as the index of the position's item in the whole batch's items.
    const Items before = query::sqlItems(text.mid(batchStart, position - batchStart));
    const Items items = query::sqlItems(batch);
    const qsizetype at = before.size(); // the position's item in items

    scope.afterExec = isWord(before, before.size() - 1, {"EXEC", "EXECUTE"});
    const QList<qsizetype> starts = statementStarts(items);
    qsizetype from = 0;
    qsizetype end = items.size();
    for (qsizetype i = 0; i < starts.size(); ++i) {
        // The last statement start at or before the item wins, and the next start ends it. For
        // example, with starts {0, 5, 12} and at 7, from is 5 and end is 12.
        if (starts.at(i) <= at) {
            from = starts.at(i);
            end = i + 1 < starts.size() ? starts.at(i + 1) : items.size();
        }
    }
    readTables(items, from, end, &scope.tables);
    readCtes(items, from, end, &scope.ctes);
    // Temp tables are read from all text before the position rather than just the batch, so a #t
    // made in an earlier batch is still known.
    readTemps(query::sqlItems(text.left(position)), &scope.temps);
    return scope;
}

} // namespace completion
