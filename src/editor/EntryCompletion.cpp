// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/EntryCompletion.h"

#include "completion/SchemaNames.h"
#include "editor/SqlEditor.h"

#include <QGuiApplication>
#include <QKeyEvent>

namespace editor {

using S = QsciScintilla;

namespace {

// Between the choices of the list; no name holds it.
constexpr char Separator = '\x1e';
// Scintilla reads "?n" at an item's end as a picture number; no name holds this either.
constexpr char TypeSeparator = '\x1f';

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('@') || c == QLatin1Char('#') ||
           c == QLatin1Char('$');
}

} // namespace

EntryCompletion::EntryCompletion(SqlEditor *editor) : QObject(editor), m_editor(editor)
{
    m_editor->SendScintilla(S::SCI_AUTOCSETSEPARATOR, static_cast<unsigned long>(Separator));
    m_editor->SendScintilla(S::SCI_AUTOCSETTYPESEPARATOR, static_cast<unsigned long>(TypeSeparator));
    m_editor->SendScintilla(S::SCI_AUTOCSETIGNORECASE, 1UL);
    m_editor->SendScintilla(S::SCI_AUTOCSETCASEINSENSITIVEBEHAVIOUR, static_cast<unsigned long>(S::SC_CASEINSENSITIVEBEHAVIOUR_IGNORECASE));
    m_editor->SendScintilla(S::SCI_AUTOCSETORDER, static_cast<unsigned long>(S::SC_ORDER_CUSTOM));
    m_editor->SendScintilla(S::SCI_AUTOCSETMAXHEIGHT, 12UL);
    m_editor->SendScintilla(S::SCI_AUTOCSETMAXWIDTH, 60UL);
    // The list's own choice must not be drowned by a character the text needs ("[" or ".").
    m_editor->SendScintilla(S::SCI_AUTOCSETFILLUPS, static_cast<unsigned long>(0), "");
    connect(m_editor, &S::SCN_CHARADDED, this, &EntryCompletion::charAdded);
    m_editor->installEventFilter(this);
}

QString EntryCompletion::range(long from, long to) const
{
    QByteArray bytes(int(to - from) + 1, '\0');
    m_editor->SendScintilla(S::SCI_GETTEXTRANGE, from, to, bytes.data());
    bytes.chop(1);
    return QString::fromUtf8(bytes);
}

bool EntryCompletion::complete(bool asked)
{
    m_chosen = asked;
    const std::shared_ptr<const completion::SchemaNames> names = m_names ? m_names() : nullptr;
    // The lines around the caret are what a statement and its #temp tables are read from, so a
    // script of many thousand lines completes as fast as a short one.
    const long caret = m_editor->SendScintilla(S::SCI_GETCURRENTPOS);
    const long line = m_editor->SendScintilla(S::SCI_LINEFROMPOSITION, static_cast<unsigned long>(caret));
    const long first = qMax(0L, line - LinesBefore);
    const long last = qMin(long(m_editor->lines()) - 1, line + LinesAfter);
    const long from = m_editor->SendScintilla(S::SCI_POSITIONFROMLINE, static_cast<unsigned long>(first));
    const long to = m_editor->SendScintilla(S::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(last));
    m_offered = completion::completionsAt(range(from, to), m_editor->offsetAt(caret) - m_editor->offsetAt(from),
                                          names.get());
    if (m_offered.items.isEmpty()) {
        m_editor->SendScintilla(S::SCI_AUTOCCANCEL);
        return false;
    }
    // The list goes on the screen under the word; with no screen there (the window reaching
    // past the screens' edge) QScintilla cannot place it, so there is none.
    const long word = m_editor->positionAt(m_offered.start + (m_editor->offsetAt(from)));
    const QPoint at(int(m_editor->SendScintilla(S::SCI_POINTXFROMPOSITION, 0UL, word)),
                    int(m_editor->SendScintilla(S::SCI_POINTYFROMPOSITION, 0UL, word)));
    if (!QGuiApplication::screenAt(m_editor->viewport()->mapToGlobal(at)))
        return false;
    m_cut = m_offered.items.size() > MostShown;
    QStringList texts;
    texts.reserve(qMin(int(m_offered.items.size()), MostShown));
    for (const completion::CompletionItem &item : std::as_const(m_offered.items)) {
        if (texts.size() == MostShown)
            break;
        texts.append(item.text);
    }
    const QByteArray list = texts.join(QLatin1Char(Separator)).toUtf8();
    const long entered = long(m_offered.prefix.toUtf8().size());
    m_editor->SendScintilla(S::SCI_AUTOCSHOW, static_cast<unsigned long>(entered), list.constData());
    if (m_editor->SendScintilla(S::SCI_AUTOCACTIVE) == 0)
        return false;
    emit listShown();
    return true;
}

void EntryCompletion::charAdded(int ch)
{
    // A "." ends the name the open list was for and begins the next: a new list.
    if (ch == '.') {
        m_editor->SendScintilla(S::SCI_AUTOCCANCEL);
        complete(false);
        return;
    }
    if (m_editor->SendScintilla(S::SCI_AUTOCACTIVE) != 0) {
        // The list moves to the choice by itself; a cut list is read again for the longer word.
        if (m_cut && isNameChar(QChar(ch)))
            complete(m_chosen);
        return;
    }
    // The third letter of a name; a longer word was offered already or not wanted.
    if (!QChar(ch).isLetter())
        return;
    const long caret = m_editor->SendScintilla(S::SCI_GETCURRENTPOS);
    const long line = m_editor->SendScintilla(S::SCI_LINEFROMPOSITION, static_cast<unsigned long>(caret));
    const QString before = range(m_editor->SendScintilla(S::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line)), caret);
    int start = int(before.size());
    while (start > 0 && isNameChar(before.at(start - 1)))
        --start;
    if (before.size() - start == 3 && !before.at(start).isDigit())
        complete(false);
}

bool EntryCompletion::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && m_editor->SendScintilla(S::SCI_AUTOCACTIVE) != 0) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown)
            m_chosen = true;
        else if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !m_chosen)
            m_editor->SendScintilla(S::SCI_AUTOCCANCEL); // the key then breaks the line
    }
    return QObject::eventFilter(watched, event);
}

} // namespace editor
