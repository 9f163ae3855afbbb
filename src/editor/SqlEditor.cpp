// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/SqlEditor.h"

#include "editor/ErrorMarks.h"
#include "editor/SqlLexer.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>

#include <QFontDatabase>

namespace editor {

SqlEditor::SqlEditor(QWidget *parent) : QsciScintilla(parent), m_lexer(new SqlLexer(this))
{
    // Positions become UTF-8 byte offsets, which positionAt and offsetAt convert to and from
    // QString offsets.
    setUtf8(true);
    // toggleComment splits lines on "\n" alone, which this mode keeps true for new line ends.
    setEolMode(EolUnix);
    setLexer(m_lexer);
    setFrameShape(QFrame::NoFrame);
    setWrapMode(WrapWord);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setTabWidth(4);
    setIndentationsUseTabs(false);
    setAutoIndent(true);
    setAcceptDrops(true);

    // Line numbers, then a narrow margin for marks on lines.
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    setMarginsFont(fixed);
    setMarginType(0, NumberMargin);
    // MarkMargin becomes a symbol margin, for the signs put on lines.
    setMarginType(MarkMargin, SymbolMargin);
    setMarginWidth(MarkMargin, 14);
    setMarginsBackgroundColor(QColor(0xE8, 0xF0, 0xF7));
    setMarginsForegroundColor(QColor(0x6A, 0x7F, 0xA8));
    // Sized now, then again each time the number of lines changes.
    fitLineNumbers();
    connect(this, &QsciScintilla::linesChanged, this, &SqlEditor::fitLineNumbers);

    // Wrapped lines need no horizontal scrolling; the bar comes only for a long unbroken word.
    SendScintilla(SCI_SETSCROLLWIDTH, 1);
    SendScintilla(SCI_SETSCROLLWIDTHTRACKING, 1);

    // See-through, so a GO line's band still shows on the caret's line.
    setCaretLineVisible(true);
    // The alpha of 70 lets a GO line's paper show through the caret line.
    setCaretLineBackgroundColor(QColor(0x9F, 0xC6, 0xE8, 70));
    setBraceMatching(SloppyBraceMatch);
    setMatchedBraceBackgroundColor(QColor(0xC8, 0xE6, 0xC9));
    setUnmatchedBraceForegroundColor(QColor(0xD0, 0x00, 0x00));

    // QString offsets are turned into positions through the editor's own UTF-16 line index.
    SendScintilla(SCI_ALLOCATELINECHARACTERINDEX, SC_LINECHARACTERINDEX_UTF16);
    bindKeys();
    // Created last, so the marks get an editor that is already fully set up.
    m_errorMarks = new ErrorMarks(this);
}

// Each bind first takes its keys away from any other command, so each key runs only one command.
void SqlEditor::bindKeys()
{
    QsciCommandSet *commands = standardCommands();
    // Ctrl+Y redoes on every desktop; Ctrl++ (also Ctrl+= without Shift) and Ctrl+- zoom.
    const auto bind = [&](QsciCommand::Command command, int key, int alternate) {
        for (int k : {key, alternate}) {
            // A command may hold the key as its main or its alternate key; only the matching one
            // is cleared.
            if (QsciCommand *taken = commands->boundTo(k)) {
                if (taken->key() == k)
                    taken->setKey(0);
                else
                    taken->setAlternateKey(0);
            }
        }
        QsciCommand *c = commands->find(command);
        c->setKey(key);
        c->setAlternateKey(alternate);
    };
    const int ctrl = Qt::ControlModifier;
    bind(QsciCommand::Redo, ctrl | Qt::Key_Y, ctrl | Qt::ShiftModifier | Qt::Key_Z);
    bind(QsciCommand::ZoomIn, ctrl | Qt::Key_Plus, ctrl | Qt::Key_Equal);
    bind(QsciCommand::ZoomOut, ctrl | Qt::Key_Minus, 0);
}

void SqlEditor::fitLineNumbers()
{
    // Five lines give 1 digit and a width of "999"; 150 lines give 3 digits and "9999". There are
    // at least two digits plus one spare.
    const int digits = int(QString::number(qMax(lines(), 1)).size());
    if (digits == m_numberDigits)
        return;
    m_numberDigits = digits;
    setMarginWidth(0, QString(qMax(digits, 2) + 1, QLatin1Char('9')));
}

// Finds the line holding the UTF-16 offset, then moves from that line's byte start by the units
// left. Example: a line at UTF-16 index 10 and byte 12 with offset 13 moves 3 units from byte 12,
// which is byte 15 if those units are ASCII.
long SqlEditor::positionAt(int offset) const
{
    const long line = call(SCI_LINEFROMINDEXPOSITION, offset, SC_LINECHARACTERINDEX_UTF16);
    const long lineStart = call(SCI_POSITIONFROMLINE, line);
    const long lineIndex = call(SCI_INDEXPOSITIONFROMLINE, line, SC_LINECHARACTERINDEX_UTF16);
    return call(SCI_POSITIONRELATIVECODEUNITS, lineStart, offset - lineIndex);
}

// The reverse: the line's UTF-16 index plus the code units from the line's byte start to the
// position.
int SqlEditor::offsetAt(long position) const
{
    const long line = call(SCI_LINEFROMPOSITION, position);
    const long lineStart = call(SCI_POSITIONFROMLINE, line);
    return int(call(SCI_INDEXPOSITIONFROMLINE, line, SC_LINECHARACTERINDEX_UTF16) +
               call(SCI_COUNTCODEUNITS, lineStart, position));
}

void SqlEditor::selectOffsets(int start, int end)
{
    call(SCI_SETSEL, positionAt(start), positionAt(end));
}

int SqlEditor::caretOffset() const
{
    return offsetAt(call(SCI_GETCURRENTPOS));
}

void SqlEditor::selectedOffsets(int *start, int *end) const
{
    *start = offsetAt(call(SCI_GETSELECTIONSTART));
    *end = offsetAt(call(SCI_GETSELECTIONEND));
}

} // namespace editor
