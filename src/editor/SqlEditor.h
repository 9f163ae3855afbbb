// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <Qsci/qsciscintilla.h>

namespace editor {

class ErrorMarks;
class SqlLexer;

// The SQL entry: a QScintilla editor drawn by the project's T-SQL lexer, with line numbers, the
// current line and matching brackets marked, the desktop's fixed font, and zoom by Ctrl+wheel,
// Ctrl++ and Ctrl+-. Lines end in "\n". The editor counts positions in bytes of UTF-8; the rest
// of the program counts UTF-16 units as QString does, so offsets are converted here.
class SqlEditor : public QsciScintilla
{
    Q_OBJECT
public:
    explicit SqlEditor(QWidget *parent = nullptr);

    // The whole text as the runner and the files take it.
    QString toPlainText() const { return text(); }

    // A QString offset into text() as an editor position, and back.
    long positionAt(int offset) const;
    int offsetAt(long position) const;
    // Selects [start, end) of text() (QString offsets) and shows it; the caret goes to end.
    void selectOffsets(int start, int end);
    int caretOffset() const;
    // The selected stretch as QString offsets into text(); start == end without a selection.
    void selectedOffsets(int *start, int *end) const;

    // The lines the last run's errors name.
    ErrorMarks *errorMarks() const { return m_errorMarks; }

    // The margin that carries line marks (errors), after the line numbers.
    static constexpr int MarkMargin = 1;

private:
    long call(unsigned int message, unsigned long w = 0, long l = 0) const { return SendScintilla(message, w, l); }
    void bindKeys();
    void fitLineNumbers();

    SqlLexer *m_lexer;
    ErrorMarks *m_errorMarks = nullptr;
    int m_numberDigits = 0;
};

} // namespace editor
