// SPDX-License-Identifier: GPL-3.0-or-later
#include "query/SqlHighlighter.h"

#include <QColor>
#include <QFont>

namespace query {

// One format per token kind. A kind with no entry gets an empty format from QMap::value, which
// leaves its text looking as it would without highlighting.
SqlHighlighter::SqlHighlighter(QTextDocument *document) : QSyntaxHighlighter(document)
{
    QTextCharFormat keyword;
    keyword.setForeground(QColor(0x00, 0x33, 0x99));
    keyword.setFontWeight(QFont::Bold);
    m_formats.insert(SqlTokenKind::Keyword, keyword);

    QTextCharFormat string;
    string.setForeground(QColor(0xA3, 0x15, 0x15));
    m_formats.insert(SqlTokenKind::String, string);

    QTextCharFormat number;
    number.setForeground(QColor(0x09, 0x86, 0x58));
    m_formats.insert(SqlTokenKind::Number, number);

    QTextCharFormat comment;
    comment.setForeground(QColor(0x5A, 0x7A, 0x5A));
    comment.setFontItalic(true);
    m_formats.insert(SqlTokenKind::Comment, comment);

    QTextCharFormat name;
    name.setForeground(QColor(0x80, 0x30, 0x80));
    m_formats.insert(SqlTokenKind::Name, name);

    // A batch boundary should stand out across the whole line.
    QTextCharFormat go;
    go.setForeground(QColor(0xFF, 0xFF, 0xFF));
    go.setBackground(QColor(0x6A, 0x7F, 0xA8));
    go.setFontWeight(QFont::Bold);
    m_formats.insert(SqlTokenKind::GoLine, go);
}

void SqlHighlighter::highlightBlock(const QString &text)
{
    // QSyntaxHighlighter gives -1 for the first block and for any block never highlighted; fromInt
    // reads every value of 0 or below as a line that starts plain.
    SqlLineState end;
    const QList<SqlToken> tokens =
            tokenizeSqlLine(text, SqlLineState::fromInt(previousBlockState()), &end);
    for (const SqlToken &token : tokens)
        setFormat(token.start, token.length, m_formats.value(token.kind));
    setCurrentBlockState(end.toInt());
}

} // namespace query
