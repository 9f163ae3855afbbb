// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/SqlLexer.h"

#include <Qsci/qsciscintilla.h>

#include <QColor>
#include <QFont>
#include <QFontDatabase>

namespace editor {

using query::SqlLineState;
using query::SqlTokenKind;

namespace {
// The paper behind every style.
const QColor EntryPaper(0xF7, 0xFD, 0xFD);
}

SqlLexer::SqlLexer(QObject *parent) : QsciLexerCustom(parent)
{
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    setDefaultFont(fixed);
    setDefaultPaper(EntryPaper);
    setDefaultColor(Qt::black);
    // Every style from Plain through GoLine's gets the fixed font, the paper and black first; the
    // kinds below then override only what differs.
    for (int style = Plain; style <= styleOf(SqlTokenKind::GoLine); ++style) {
        setFont(fixed, style);
        setPaper(EntryPaper, style);
        setColor(Qt::black, style);
    }
    QFont bold = fixed;
    bold.setBold(true);
    QFont italic = fixed;
    italic.setItalic(true);

    setColor(QColor(0x00, 0x33, 0x99), styleOf(SqlTokenKind::Keyword));
    setFont(bold, styleOf(SqlTokenKind::Keyword));
    setColor(QColor(0xA3, 0x15, 0x15), styleOf(SqlTokenKind::String));
    setColor(QColor(0x09, 0x86, 0x58), styleOf(SqlTokenKind::Number));
    setColor(QColor(0x5A, 0x7A, 0x5A), styleOf(SqlTokenKind::Comment));
    setFont(italic, styleOf(SqlTokenKind::Comment));
    setColor(QColor(0x80, 0x30, 0x80), styleOf(SqlTokenKind::Name));
    // A batch boundary stands out across the whole line.
    const int go = styleOf(SqlTokenKind::GoLine);
    setColor(QColor(0xFF, 0xFF, 0xFF), go);
    setPaper(QColor(0x6A, 0x7F, 0xA8), go);
    setFont(bold, go);
    // EOL fill paints the GO paper past the text. styleText gives the line end the GoLine style,
    // so the band fills the width.
    setEolFill(true, go);
}

const char *SqlLexer::language() const
{
    return "T-SQL";
}

// Styles are matched as 1 + the token kind, and any other number gives an empty string.
QString SqlLexer::description(int style) const
{
    switch (style) {
    case Plain:
        return tr("Default");
    case 1 + int(SqlTokenKind::Keyword):
        return tr("Keyword");
    case 1 + int(SqlTokenKind::String):
        return tr("String");
    case 1 + int(SqlTokenKind::Number):
        return tr("Number");
    case 1 + int(SqlTokenKind::Comment):
        return tr("Comment");
    case 1 + int(SqlTokenKind::Name):
        return tr("Quoted name");
    case 1 + int(SqlTokenKind::GoLine):
        return tr("Batch separator");
    default:
        return QString();
    }
}

// Restyles whole lines, from the line of start to the line of end - 1, beginning at the first
// line's start. The tokenizer state saved at the end of the line before lets it resume mid-text,
// for example inside a construct carried across lines.
void SqlLexer::styleText(int start, int end)
{
    QsciScintilla *ed = editor();
    if (!ed || end <= start)
        return;
    const int firstLine = int(ed->SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, start));
    const int lastLine = int(ed->SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, end - 1));
    SqlLineState state;
    if (firstLine > 0)
        state = SqlLineState::fromInt(int(ed->SendScintilla(QsciScintilla::SCI_GETLINESTATE, firstLine - 1)));
    startStyling(int(ed->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, firstLine)));
    QByteArray bytes;
    for (int line = firstLine; line <= lastLine; ++line) {
        const long from = ed->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, line);
        const long textEnd = ed->SendScintilla(QsciScintilla::SCI_GETLINEENDPOSITION, line);
        const long next = line + 1 < ed->lines()
                                  ? ed->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, line + 1)
                                  : ed->SendScintilla(QsciScintilla::SCI_GETLENGTH);
        // One byte more for the terminating NUL that SCI_GETTEXTRANGE writes, then cut back to the
        // text.
        bytes.resize(int(textEnd - from) + 1);
        ed->SendScintilla(QsciScintilla::SCI_GETTEXTRANGE, from, textEnd, bytes.data());
        bytes.resize(int(textEnd - from));
        const QString text = QString::fromUtf8(bytes);
        SqlLineState lineEnd;
        const QList<query::SqlToken> tokens = query::tokenizeSqlLine(text, state, &lineEnd);

        // Tokens count UTF-16 units; the editor styles bytes of UTF-8.
        const bool ascii = bytes.size() == text.size();
        const auto byteAt = [&](int unit) { return ascii ? unit : int(text.left(unit).toUtf8().size()); };
        int styled = 0;
        int lineStyle = Plain;
        for (const query::SqlToken &token : tokens) {
            const int tokenStart = byteAt(token.start);
            const int tokenEnd = byteAt(token.start + token.length);
            // The gap before a token is styled Plain, so the styling stays contiguous.
            if (tokenStart > styled)
                setStyling(tokenStart - styled, Plain);
            setStyling(tokenEnd - tokenStart, styleOf(token.kind));
            styled = tokenEnd;
            if (token.kind == SqlTokenKind::GoLine)
                lineStyle = styleOf(token.kind); // the line end too, so the band fills the line
        }
        // The rest of the line, its line end included, takes lineStyle, so the bytes styled add up
        // to the next line's start.
        if (next - from > styled)
            setStyling(int(next - from) - styled, lineStyle);
        // Saved for the next call that starts at line + 1.
        ed->SendScintilla(QsciScintilla::SCI_SETLINESTATE, line, lineEnd.toInt());
        state = lineEnd;
    }
}

} // namespace editor
