// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/TextSearch.h"

namespace core {

TextSearch::TextSearch(const SearchOptions &options) : m_options(options)
{
    // Without the regular-expression option, the typed text is escaped so that ( . * and the like
    // match themselves. The whole-word wrap below groups the pattern as (?:...), so an expression
    // such as a|b is bounded on both sides.
    QString pattern = options.regularExpression ? options.pattern : QRegularExpression::escape(options.pattern);
    // A name goes on through letters, digits, _, @, # and $: "id" is no whole word in "@id".
    if (options.wholeWord)
        pattern = QStringLiteral("(?<![\\w@#$])(?:%1)(?![\\w@#$])").arg(pattern);
    // UseUnicodePropertiesOption lets \w in the whole-word guards cover non-ASCII letters and
    // digits, so é counts as part of a word.
    QRegularExpression::PatternOptions flags = QRegularExpression::UseUnicodePropertiesOption;
    if (!options.matchCase)
        flags |= QRegularExpression::CaseInsensitiveOption;
    m_expression.setPattern(pattern);
    m_expression.setPatternOptions(flags);
}

bool TextSearch::isValid() const
{
    // An empty pattern compiles but would match everywhere with zero length, so it counts as
    // invalid.
    return !m_options.pattern.isEmpty() && m_expression.isValid();
}

QString TextSearch::errorText() const
{
    return m_expression.isValid() ? QString() : m_expression.errorString();
}

QList<TextMatch> TextSearch::findAll(const QString &text) const
{
    QList<TextMatch> matches;
    if (!isValid())
        return matches;
    QRegularExpressionMatchIterator it = m_expression.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        // globalMatch steps past empty matches by itself, and skipping them here keeps zero-length
        // hits out: "x*" over "axb" yields only the x at 1.
        if (match.capturedLength() > 0)
            matches.append({int(match.capturedStart()), int(match.capturedLength())});
    }
    return matches;
}

QString TextSearch::replacementFor(const QString &text, const TextMatch &match, const QString &replacement) const
{
    // A plain search takes the replacement literally, backslashes included.
    if (!m_options.regularExpression)
        return replacement;
    // findAll keeps no groups, so the expression is run again, anchored at the match's start, to
    // recover them.
    const QRegularExpressionMatch found =
            m_expression.match(text, match.start, QRegularExpression::NormalMatch,
                               QRegularExpression::AnchorAtOffsetMatchOption);
    QString out;
    for (int i = 0; i < replacement.size(); ++i) {
        const QChar c = replacement.at(i);
        if (c == QLatin1Char('\\') && i + 1 < replacement.size()) {
            const QChar next = replacement.at(i + 1);
            // \1 takes group 1, and a group the expression lacks gives an empty text. With
            // (\w+)@(\w+) and the replacement \2 at \1, "ann@host" becomes "host at ann".
            if (next.isDigit()) {
                out += found.captured(next.digitValue());
                ++i;
                continue;
            }
            if (next == QLatin1Char('\\')) {
                out += next;
                ++i;
                continue;
            }
        }
        // Any other backslash is kept together with the character after it, and a backslash at the
        // very end stays as typed.
        out += c;
    }
    return out;
}

} // namespace core
