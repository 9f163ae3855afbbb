// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/ErrorMarks.h"

#include "editor/SqlEditor.h"

#include <QToolTip>

namespace editor {

using S = QsciScintilla;

ErrorMarks::ErrorMarks(SqlEditor *editor) : QObject(editor), m_editor(editor)
{
    // Marker is a red circle in the mark margin, and the margin mask shows only this marker there.
    // After the mouse rests for 400 ms, SCN_DWELLSTART calls rest.
    m_editor->markerDefine(S::Circle, Marker);
    m_editor->setMarkerBackgroundColor(QColor(0xD0, 0x20, 0x20), Marker);
    m_editor->setMarkerForegroundColor(QColor(0x80, 0x00, 0x00), Marker);
    m_editor->setMarginMarkerMask(SqlEditor::MarkMargin, 1 << Marker);
    m_editor->indicatorDefine(S::SquiggleIndicator, Indicator);
    m_editor->setIndicatorForegroundColor(QColor(0xD0, 0x20, 0x20), Indicator);
    m_editor->SendScintilla(S::SCI_SETMOUSEDWELLTIME, 400);
    connect(m_editor, &S::SCN_MODIFIED, this,
            [this](int position, int type, const char *, int, int, int, int, int, int, int) { edited(position, type); });
    connect(m_editor, &S::SCN_DWELLSTART, this, &ErrorMarks::rest);
    connect(m_editor, &S::SCN_DWELLEND, this, [] { QToolTip::hideText(); });
}

void ErrorMarks::mark(int line, const QString &message)
{
    // Out-of-range lines are ignored.
    if (line < 0 || line >= m_editor->lines())
        return;
    const unsigned long at = static_cast<unsigned long>(line);
    // A line holds one marker at most: a second message is appended to the first with a newline.
    // Lines are found through marker handles, which follow the text as lines are inserted or
    // removed.
    if ((m_editor->SendScintilla(S::SCI_MARKERGET, at) & (1 << Marker)) != 0) {
        for (auto it = m_messages.begin(); it != m_messages.end(); ++it) {
            if (m_editor->SendScintilla(S::SCI_MARKERLINEFROMHANDLE, it.key()) == line) {
                it.value() += QLatin1Char('\n') + message;
                return;
            }
        }
    }
    const int handle = int(m_editor->SendScintilla(S::SCI_MARKERADD, at, long(Marker)));
    m_messages.insert(handle, message);
    // Under the line's text, from its first character that is no blank.
    const long start = m_editor->SendScintilla(S::SCI_GETLINEINDENTPOSITION, at);
    const long end = m_editor->SendScintilla(S::SCI_GETLINEENDPOSITION, at);
    m_editor->SendScintilla(S::SCI_SETINDICATORCURRENT, static_cast<unsigned long>(Indicator));
    // The length is at least 1, so an empty line still shows a squiggle.
    m_editor->SendScintilla(S::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(start), qMax(1L, end - start));
}

void ErrorMarks::clear()
{
    m_messages.clear();
    // This removes every marker of this number and the indicator over the whole text.
    m_editor->SendScintilla(S::SCI_MARKERDELETEALL, static_cast<unsigned long>(Marker));
    m_editor->SendScintilla(S::SCI_SETINDICATORCURRENT, static_cast<unsigned long>(Indicator));
    m_editor->SendScintilla(S::SCI_INDICATORCLEARRANGE, 0UL, m_editor->SendScintilla(S::SCI_GETLENGTH));
}

bool ErrorMarks::isMarked(int line) const
{
    // A mark with an empty message counts as unmarked.
    return !messageAt(line).isEmpty();
}

QString ErrorMarks::messageAt(int line) const
{
    // Each handle is resolved to its current line on every call, so the lookup is linear in the
    // number of marks.
    for (auto it = m_messages.cbegin(); it != m_messages.cend(); ++it) {
        if (m_editor->SendScintilla(S::SCI_MARKERLINEFROMHANDLE, it.key()) == line)
            return it.value();
    }
    return QString();
}

QList<int> ErrorMarks::markedLines() const
{
    QList<int> lines;
    for (auto it = m_messages.cbegin(); it != m_messages.cend(); ++it)
        lines.append(int(m_editor->SendScintilla(S::SCI_MARKERLINEFROMHANDLE, it.key())));
    std::sort(lines.begin(), lines.end());
    return lines;
}

void ErrorMarks::edited(int position, int type)
{
    // Only text insertions and deletions count; style changes keep the marks.
    if (m_messages.isEmpty() || !(type & (S::SC_MOD_INSERTTEXT | S::SC_MOD_DELETETEXT)))
        return;
    const long line = m_editor->SendScintilla(S::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position));
    // keys() returns a copy, so unmark may remove entries from m_messages while the loop runs.
    for (const int handle : m_messages.keys()) {
        if (m_editor->SendScintilla(S::SCI_MARKERLINEFROMHANDLE, handle) == line)
            unmark(handle);
    }
}

void ErrorMarks::unmark(int handle)
{
    // The line is read before the marker is deleted, since afterwards the handle resolves to no
    // line. Scintilla returns -1 for a handle that is already gone, and then only the message is
    // dropped.
    const long line = m_editor->SendScintilla(S::SCI_MARKERLINEFROMHANDLE, handle);
    m_messages.remove(handle);
    m_editor->SendScintilla(S::SCI_MARKERDELETEHANDLE, handle);
    if (line < 0)
        return;
    // The clear starts at the line's start, not its indent, so it covers everything mark filled.
    const long start = m_editor->SendScintilla(S::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    const long end = m_editor->SendScintilla(S::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
    m_editor->SendScintilla(S::SCI_SETINDICATORCURRENT, static_cast<unsigned long>(Indicator));
    m_editor->SendScintilla(S::SCI_INDICATORCLEARRANGE, static_cast<unsigned long>(start), qMax(1L, end - start));
}

void ErrorMarks::rest(int, int x, int y)
{
    if (m_messages.isEmpty())
        return;
    // The margin has no text position: the line is found from the height alone.
    const long position = m_editor->SendScintilla(S::SCI_POSITIONFROMPOINT, static_cast<unsigned long>(qMax(x, 0)), long(y));
    const int line = int(m_editor->SendScintilla(S::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position)));
    const QString message = messageAt(line);
    if (!message.isEmpty())
        QToolTip::showText(m_editor->viewport()->mapToGlobal(QPoint(x, y)), message, m_editor);
}

} // namespace editor
