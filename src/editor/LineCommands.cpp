// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/LineCommands.h"

#include "editor/SqlEditor.h"
#include "ui/Interaction.h"

#include <algorithm>

namespace editor {

namespace {

// The line-comment prefix inserted and removed.
const QString Mark = QStringLiteral("--");

// Counts leading spaces and tabs, one unit each, whatever the tab width is. "\tx" gives 1 and "
// x" gives 4.
int indentOf(const QString &line)
{
    int i = 0;
    while (i < line.size() && (line.at(i) == QLatin1Char(' ') || line.at(i) == QLatin1Char('\t')))
        ++i;
    return i;
}

// Empty lines and lines of only spaces or tabs count as blank.
bool isBlank(const QString &line)
{
    return indentOf(line) == line.size();
}

} // namespace

// Two passes. The first finds the smallest indentation of the non-blank lines and whether each
// already has "--" after its own indentation. The second removes the marks or inserts them.
QStringList toggledLineComments(const QStringList &lines)
{
    bool allCommented = true;
    int indent = -1;
    for (const QString &line : lines) {
        if (isBlank(line))
            continue;
        const int at = indentOf(line);
        indent = indent < 0 ? at : std::min(indent, at);
        // "---" and "--x" also count as commented, because only the two-character prefix is
        // checked.
        if (!line.mid(at).startsWith(Mark))
            allCommented = false;
    }
    if (indent < 0)
        return lines; // nothing but blank lines
    QStringList out;
    out.reserve(lines.size());
    for (QString line : lines) {
        if (!isBlank(line)) {
            if (allCommented) {
                const int at = indentOf(line);
                // Removes "--" plus one following space if there is one: "  -- a" and "  --a" both
                // become "  a".
                const int length = line.mid(at + Mark.size()).startsWith(QLatin1Char(' ')) ? Mark.size() + 1 : Mark.size();
                line.remove(at, length);
            } else {
                // Inserted at the shared indentation, not each line's own: "  a" and "    b"
                // become "  -- a" and "  --   b".
                line.insert(indent, Mark + QLatin1Char(' '));
            }
        }
        out.append(line);
    }
    return out;
}

void toggleComment(SqlEditor *editor)
{
    using S = QsciScintilla;
    const long selectionStart = editor->SendScintilla(S::SCI_GETSELECTIONSTART);
    const long selectionEnd = editor->SendScintilla(S::SCI_GETSELECTIONEND);
    const long lineFrom = editor->SendScintilla(S::SCI_LINEFROMPOSITION, static_cast<unsigned long>(selectionStart));
    long lineTo = editor->SendScintilla(S::SCI_LINEFROMPOSITION, static_cast<unsigned long>(selectionEnd));
    // A selection that ends at the start of a line does not take that line in.
    if (lineTo > lineFrom && editor->SendScintilla(S::SCI_POSITIONFROMLINE, static_cast<unsigned long>(lineTo)) == selectionEnd)
        --lineTo;
    const long from = editor->SendScintilla(S::SCI_POSITIONFROMLINE, static_cast<unsigned long>(lineFrom));
    const long to = editor->SendScintilla(S::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(lineTo));
    const int fromOffset = editor->offsetAt(from);
    // The editor's lines end in "\n", so splitting on it gives the lines. The last line's end is
    // left out, because `to` is a line-end position.
    const QStringList lines = editor->text().mid(fromOffset, editor->offsetAt(to) - fromOffset).split(QLatin1Char('\n'));
    const QStringList changed = toggledLineComments(lines);
    // Only blank lines: no edit, so no empty undo step either.
    if (changed == lines)
        return;
    // One replacement: one step to undo.
    const QByteArray bytes = changed.join(QLatin1Char('\n')).toUtf8();
    editor->SendScintilla(S::SCI_SETTARGETRANGE, static_cast<unsigned long>(from), to);
    editor->SendScintilla(S::SCI_REPLACETARGET, static_cast<unsigned long>(bytes.size()), bytes.constData());
    // The rewritten lines stay selected so the command can be repeated to undo the toggle.
    editor->SendScintilla(S::SCI_SETSEL, static_cast<unsigned long>(from), from + long(bytes.size()));
}

void goToLine(SqlEditor *editor, QWidget *dialogParent)
{
    int line = 0;
    int index = 0;
    editor->getCursorPosition(&line, &index);
    bool ok = false;
    const QString answer = ui::Interaction::instance().getText(
            dialogParent, QObject::tr("Go to Line"), QObject::tr("Line number (1 - %1):").arg(editor->lines()),
            QString::number(line + 1), &ok);
    if (!ok)
        return;
    bool number = false;
    const int target = answer.trimmed().toInt(&number);
    if (!number || target < 1)
        return;
    const int to = std::min(target, editor->lines()) - 1;
    editor->setCursorPosition(to, 0);
    editor->ensureLineVisible(to);
    editor->setFocus(Qt::OtherFocusReason);
}

} // namespace editor
