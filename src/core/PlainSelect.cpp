// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/PlainSelect.h"

#include "core/SqlTokens.h"

#include <QSet>

namespace core {

using query::SqlItem;

namespace {

// Walks the statement's items; past the end every look finds nothing that matches.
class ItemReader
{
public:
    explicit ItemReader(QList<SqlItem> items) : m_items(std::move(items)) {}

    bool atEnd() const { return m_at >= m_items.size(); }
    const SqlItem &peek() const { return m_items.at(m_at); } // only when !atEnd()

    bool take(SqlItem::Kind kind)
    {
        if (atEnd() || peek().kind != kind)
            return false;
        ++m_at;
        return true;
    }
    bool takeWord(const char *upper)
    {
        if (atEnd() || !peek().isWord(upper))
            return false;
        ++m_at;
        return true;
    }
    // A name: a quoted one, or a word that is no keyword of the language.
    bool atName() const
    {
        return !atEnd() && !peek().text.isEmpty()
               && (peek().kind == SqlItem::Name
                   || (peek().kind == SqlItem::Word && !query::isSqlKeyword(peek().text)));
    }
    std::optional<QString> takeName()
    {
        if (!atName())
            return std::nullopt;
        return m_items.at(m_at++).text;
    }
    bool atOneOf(std::initializer_list<const char *> words) const
    {
        for (const char *w : words)
            if (!atEnd() && peek().isWord(w))
                return true;
        return false;
    }
    void skip() { ++m_at; }

private:
    QList<SqlItem> m_items;
    qsizetype m_at = 0;
};

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

struct ListEntry
{
    QString qualifier; // "" when not qualified
    QString column;    // "" for a star
};

// The select list up to FROM; empty when it is not a plain one.
QList<ListEntry> readSelectList(ItemReader &r)
{
    QList<ListEntry> list;
    do {
        ListEntry entry;
        if (!r.take(SqlItem::Star)) {
            const std::optional<QString> first = r.takeName();
            if (!first)
                return {};
            if (r.take(SqlItem::Dot)) {
                entry.qualifier = *first;
                if (!r.take(SqlItem::Star)) {
                    const std::optional<QString> column = r.takeName();
                    if (!column)
                        return {};
                    entry.column = *column;
                }
            } else {
                entry.column = *first;
            }
            // An alias may only repeat the column's own name.
            if (!entry.column.isEmpty() && (r.takeWord("AS") || r.atName())) {
                const std::optional<QString> alias = r.takeName();
                if (!alias || !sameName(*alias, entry.column))
                    return {};
            }
        }
        list.append(entry);
    } while (r.take(SqlItem::Comma));
    return list;
}

// db.schema.table, schema.table, db..table or table, as parts from the database down.
QStringList readTableName(ItemReader &r)
{
    QStringList parts;
    const std::optional<QString> first = r.takeName();
    if (!first)
        return {};
    parts.append(*first);
    while (r.take(SqlItem::Dot)) {
        if (parts.size() == 1 && r.take(SqlItem::Dot)) {
            parts.append(QString()); // db..table: the default schema
            if (!r.atName())
                return {};
        }
        const std::optional<QString> part = r.takeName();
        if (!part)
            return {};
        parts.append(*part);
    }
    if (parts.size() > 3 || (parts.size() == 2 && parts.first().isEmpty()))
        return {};
    return parts;
}

// What may follow the table: nothing, or a filter, an order and query hints, none of which
// changes where a row comes from as long as no clause at this level combines or groups rows.
bool plainTail(ItemReader &r)
{
    if (r.atEnd())
        return true;
    if (!r.atOneOf({"WHERE", "ORDER", "OPTION"}))
        return false;
    int depth = 0;
    for (; !r.atEnd(); r.skip()) {
        const SqlItem &item = r.peek();
        if (item.kind == SqlItem::Semicolon)
            return false;
        if (item.kind == SqlItem::Open)
            ++depth;
        else if (item.kind == SqlItem::Close)
            --depth;
        else if (depth == 0 && r.atOneOf({"UNION", "EXCEPT", "INTERSECT", "GROUP", "HAVING", "INTO",
                                          "FOR", "COMPUTE", "JOIN", "APPLY", "PIVOT", "UNPIVOT"}))
            return false;
    }
    return true;
}

} // namespace

std::optional<PlainSelect> plainSelect(const QString &sql)
{
    if (query::holdsSeveralStatements(sql))
        return std::nullopt;
    QList<SqlItem> items = query::sqlItems(sql);
    if (!items.isEmpty() && items.last().kind == SqlItem::Semicolon)
        items.removeLast();
    ItemReader r(std::move(items));

    if (!r.takeWord("SELECT"))
        return std::nullopt;
    if (r.takeWord("TOP")) {
        const bool count = r.take(SqlItem::Number)
                           || (r.take(SqlItem::Open) && r.take(SqlItem::Number) && r.take(SqlItem::Close));
        if (!count)
            return std::nullopt;
    }
    const QList<ListEntry> list = readSelectList(r);
    if (list.isEmpty() || !r.takeWord("FROM"))
        return std::nullopt;
    const QStringList table = readTableName(r);
    if (table.isEmpty())
        return std::nullopt;
    QString alias;
    if (r.takeWord("AS") || r.atName()) {
        const std::optional<QString> name = r.takeName();
        if (!name)
            return std::nullopt;
        alias = *name;
    }
    if (!plainTail(r))
        return std::nullopt;

    PlainSelect select;
    select.table = table.last();
    if (table.size() >= 2)
        select.schema = table.at(table.size() - 2);
    if (table.size() == 3)
        select.database = table.first();
    // With an alias, only the alias qualifies a column; without one, the table's name.
    const QString qualifier = alias.isEmpty() ? select.table : alias;
    QSet<QString> seen;
    for (const ListEntry &entry : list) {
        if (!entry.qualifier.isEmpty() && !sameName(entry.qualifier, qualifier))
            return std::nullopt;
        if (entry.column.isEmpty()) {
            if (list.size() > 1) // * beside columns repeats them
                return std::nullopt;
            continue;
        }
        const QString key = entry.column.toLower();
        if (seen.contains(key))
            return std::nullopt;
        seen.insert(key);
        select.columns.append(entry.column);
    }
    return select;
}

bool hasFromClause(const QString &sql)
{
    int depth = 0;
    for (const SqlItem &item : query::sqlItems(sql)) {
        if (item.kind == SqlItem::Open)
            ++depth;
        else if (item.kind == SqlItem::Close)
            depth = qMax(0, depth - 1);
        else if (depth == 0 && item.isWord("FROM"))
            return true;
    }
    return false;
}

} // namespace core
