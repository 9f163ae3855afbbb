// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>

namespace core {

// What the find bar looks for: the text, or a regular expression, in any case or the one typed,
// anywhere or as a whole word (not inside a longer name, @variables and #temp names included).
struct SearchOptions
{
    QString pattern;
    bool matchCase = false;
    bool wholeWord = false;
    bool regularExpression = false;
};

struct TextMatch
{
    int start = 0; // QString offsets
    int length = 0;
};

class TextSearch
{
public:
    explicit TextSearch(const SearchOptions &options);

    // False for an empty pattern or a regular expression that does not compile.
    bool isValid() const;
    QString errorText() const; // why a regular expression does not compile

    // Every match, in order; empty matches (a pattern such as "x*") are skipped.
    QList<TextMatch> findAll(const QString &text) const;
    // What a match turns into: the replacement as typed, or for a regular expression with \0 to
    // \9 standing for the match and its groups (\\ for one backslash).
    QString replacementFor(const QString &text, const TextMatch &match, const QString &replacement) const;

private:
    SearchOptions m_options;
    QRegularExpression m_expression;
};

} // namespace core
