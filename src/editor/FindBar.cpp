// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/FindBar.h"

#include "editor/SqlEditor.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace editor {

// The constructor builds every child, lays them out and wires the counting; the bar starts hidden
// and only open() shows it again.
FindBar::FindBar(SqlEditor *editor, QWidget *parent)
    : QWidget(parent), m_editor(editor), m_find(new QLineEdit(this)), m_replace(new QLineEdit(this)),
      m_matchCase(new QCheckBox(tr("Match case"), this)), m_wholeWord(new QCheckBox(tr("Whole word"), this)),
      m_regularExpression(new QCheckBox(tr("Regular expression"), this)), m_count(new QLabel(this)),
      m_replaceRow(new QWidget(this)), m_recount(new QTimer(this))
{
    setObjectName(QStringLiteral("FindBar"));
    m_find->setObjectName(QStringLiteral("FindText"));
    m_find->setPlaceholderText(tr("Find"));
    m_find->setAccessibleName(tr("Find"));
    // Thirty widths of 'x' in the field's own font give the pattern room without tying the width
    // to a pixel count.
    m_find->setMinimumWidth(m_find->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 30);
    m_replace->setObjectName(QStringLiteral("ReplaceText"));
    m_replace->setPlaceholderText(tr("Replace with"));
    m_replace->setAccessibleName(tr("Replace with"));
    m_replace->setMinimumWidth(m_find->minimumWidth());
    m_matchCase->setObjectName(QStringLiteral("MatchCase"));
    m_wholeWord->setObjectName(QStringLiteral("WholeWord"));
    m_regularExpression->setObjectName(QStringLiteral("RegularExpression"));
    m_count->setObjectName(QStringLiteral("MatchCount"));
    // Sized for the widest text expected, so the label keeps its width while counts of up to four
    // digits come and go.
    m_count->setMinimumWidth(m_count->fontMetrics().horizontalAdvance(QStringLiteral("0000 of 0000 matches")));

    // Return in the fields is taken by eventFilter, so no button may act as the default. Tab focus
    // only means a click leaves the focus in the field being typed in.
    const auto button = [this](const QString &name, const QString &text, const QString &tip, void (FindBar::*slot)()) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setToolTip(tip);
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::TabFocus);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    auto *previous = button(QStringLiteral("FindPreviousBtn"), tr("Previous"), tr("Previous match (Shift+F3)"),
                            &FindBar::findPrevious);
    auto *next = button(QStringLiteral("FindNextBtn"), tr("Next"), tr("Next match (F3)"), &FindBar::findNext);
    auto *replace = button(QStringLiteral("ReplaceBtn"), tr("Replace"), tr("Replace this match and find the next"),
                           &FindBar::replaceOne);
    auto *replaceAll = button(QStringLiteral("ReplaceAllBtn"), tr("Replace All"),
                              tr("Replace every match (one step to undo)"), &FindBar::replaceAll);
    auto *closeButton = new QToolButton(this);
    closeButton->setObjectName(QStringLiteral("FindCloseBtn"));
    closeButton->setText(QStringLiteral("×"));
    closeButton->setToolTip(tr("Close (Escape)"));
    closeButton->setAutoRaise(true);
    connect(closeButton, &QToolButton::clicked, this, &FindBar::close);

    // Row 0 holds the find field, the buttons, the options, the count and the close button. Row 1
    // is the replace row across all eight columns, shown only through open(true).
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setVerticalSpacing(2);
    layout->addWidget(m_find, 0, 0);
    layout->addWidget(previous, 0, 1);
    layout->addWidget(next, 0, 2);
    layout->addWidget(m_matchCase, 0, 3);
    layout->addWidget(m_wholeWord, 0, 4);
    layout->addWidget(m_regularExpression, 0, 5);
    layout->addWidget(m_count, 0, 6);
    layout->addWidget(closeButton, 0, 7);
    auto *replaceLayout = new QHBoxLayout(m_replaceRow);
    replaceLayout->setContentsMargins(0, 0, 0, 0);
    replaceLayout->addWidget(m_replace, 1);
    replaceLayout->addWidget(replace);
    replaceLayout->addWidget(replaceAll);
    replaceLayout->addStretch(2);
    layout->addWidget(m_replaceRow, 1, 0, 1, 8);
    // Column 0 alone stretches, so the find field takes any extra width.
    layout->setColumnStretch(0, 1);

    // The filters turn Escape and Return in either field into close, find or replace (see
    // eventFilter).
    m_find->installEventFilter(this);
    m_replace->installEventFilter(this);
    // Pattern and option changes recount at once; only edits to the entry itself go through the
    // timer.
    connect(m_find, &QLineEdit::textChanged, this, [this] { showCount(); });
    for (QCheckBox *box : {m_matchCase, m_wholeWord, m_regularExpression})
        connect(box, &QCheckBox::toggled, this, [this] { showCount(); });
    // Counting a long script at every key would slow typing: once typing pauses.
    m_recount->setSingleShot(true);
    m_recount->setInterval(200);
    connect(m_recount, &QTimer::timeout, this, [this] { showCount(); });
    // A hidden bar starts no timer, so open() counts again itself. showCount stops the timer, so a
    // count taken for another reason cancels the pending one.
    connect(m_editor, &QsciScintilla::textChanged, this, [this] {
        if (isVisible())
            m_recount->start();
    });
    hide();
}

void FindBar::openFind()
{
    open(false);
}

void FindBar::openReplace()
{
    open(true);
}

void FindBar::open(bool replace)
{
    // A selection within one line is what the user wants to find.
    const QString selected = m_editor->selectedText();
    // A selection that spans lines would not fit the one-line field, so the last pattern stays
    // instead.
    if (!selected.isEmpty() && !selected.contains(QLatin1Char('\n')))
        m_find->setText(selected);
    m_replaceRow->setVisible(replace);
    show();
    // The entry may have changed while the bar was hidden and no recount ran, so the count is
    // taken again here.
    showCount();
    m_find->setFocus(Qt::ShortcutFocusReason);
    // Selecting the old pattern lets typing replace it.
    m_find->selectAll();
}

void FindBar::close()
{
    hide();
    // Closing hands the focus back to the entry, so Escape returns straight to typing.
    m_editor->setFocus(Qt::OtherFocusReason);
}

core::SearchOptions FindBar::options() const
{
    core::SearchOptions o;
    o.pattern = m_find->text();
    o.matchCase = m_matchCase->isChecked();
    o.wholeWord = m_wholeWord->isChecked();
    o.regularExpression = m_regularExpression->isChecked();
    return o;
}

void FindBar::findNext()
{
    step(true);
}

void FindBar::findPrevious()
{
    step(false);
}

// Searches the whole text on every step. Forward takes the first match starting at or after the
// selection's end, wrapping to the first match. Backward takes the last match starting before the
// selection's start, wrapping to the last match. Example: matches at 5, 20 and 40 with the caret
// at 20 and no selection: forward picks 20, backward picks 5. With [20, 23) selected, forward
// picks 40.
void FindBar::step(bool forward)
{
    const core::TextSearch search(options());
    const QList<core::TextMatch> matches = search.findAll(m_editor->text());
    // Nothing to select; the label is refreshed without a position.
    if (matches.isEmpty()) {
        showCount();
        return;
    }
    int start = 0;
    int end = 0;
    m_editor->selectedOffsets(&start, &end);
    int index = -1;
    if (forward) {
        // From the selection's end, round to the first match past the last.
        for (int i = 0; i < matches.size() && index < 0; ++i) {
            if (matches.at(i).start >= end)
                index = i;
        }
        if (index < 0)
            index = 0;
    } else {
        for (int i = int(matches.size()) - 1; i >= 0 && index < 0; --i) {
            if (matches.at(i).start < start)
                index = i;
        }
        if (index < 0)
            index = int(matches.size()) - 1;
    }
    // index is in range here: both branches fall back to an end of a non-empty list.
    const core::TextMatch &match = matches.at(index);
    m_editor->selectOffsets(match.start, match.start + match.length);
    // The 0-based index becomes "n of m" in the label.
    showCount(index);
}

// Replaces only when the selection is exactly a match. So with a bare caret the first press only
// selects the next match, and the second press replaces it.
void FindBar::replaceOne()
{
    const core::TextSearch search(options());
    const QString text = m_editor->text();
    int start = 0;
    int end = 0;
    m_editor->selectedOffsets(&start, &end);
    for (const core::TextMatch &match : search.findAll(text)) {
        if (match.start == start && match.start + match.length == end) {
            // The replacement is worked out by the search from the match in the text as it was
            // before this edit.
            m_editor->replaceSelectedText(search.replacementFor(text, match, m_replace->text()));
            break;
        }
    }
    // Moves on from the selection left by the replacement to the next match in the edited text.
    step(true);
}

void FindBar::replaceAll()
{
    const core::TextSearch search(options());
    const QString text = m_editor->text();
    const QList<core::TextMatch> matches = search.findAll(text);
    if (matches.isEmpty()) {
        showCount();
        return;
    }
    // From the last match back, so the positions of those before stay where they were.
    m_editor->beginUndoAction();
    for (auto it = matches.crbegin(); it != matches.crend(); ++it) {
        // Offsets come from the text before any edit. Going from the last match back keeps them
        // valid: with matches at 3 and 10, replacing at 10 first leaves 3 where it was.
        const QByteArray replacement = search.replacementFor(text, *it, m_replace->text()).toUtf8();
        // The target range is in editor byte positions, converted from QString offsets.
        // SCI_REPLACETARGET takes the UTF-8 byte length, not the QString length.
        m_editor->SendScintilla(QsciScintilla::SCI_SETTARGETRANGE,
                                static_cast<unsigned long>(m_editor->positionAt(it->start)),
                                m_editor->positionAt(it->start + it->length));
        m_editor->SendScintilla(QsciScintilla::SCI_REPLACETARGET, static_cast<unsigned long>(replacement.size()),
                                replacement.constData());
    }
    m_editor->endUndoAction();
    // The edits above started the recount timer through textChanged; stopping it keeps the
    // "replaced" text in the label.
    m_recount->stop();
    m_count->setText(matches.size() == 1 ? tr("1 replaced") : tr("%1 replaced").arg(matches.size()));
}

// current is the 0-based match to show as "n of m"; -1 shows only the total.
void FindBar::showCount(int current)
{
    m_recount->stop();
    const core::TextSearch search(options());
    // An empty pattern leaves the label blank rather than counting.
    if (m_find->text().isEmpty()) {
        m_count->clear();
        return;
    }
    // The label stays short and the tooltip carries the expression's error text.
    if (!search.errorText().isEmpty()) {
        m_count->setText(tr("Invalid expression"));
        m_count->setToolTip(search.errorText());
        return;
    }
    // Clears the error tooltip left by an earlier invalid expression.
    m_count->setToolTip(QString());
    // Counts over the whole text on each call, which is why entry edits go through the timer.
    const int count = int(search.findAll(m_editor->text()).size());
    if (count == 0)
        m_count->setText(tr("No matches"));
    else if (current >= 0)
        m_count->setText(tr("%1 of %2").arg(current + 1).arg(count));
    else
        m_count->setText(count == 1 ? tr("1 match") : tr("%1 matches").arg(count));
}

bool FindBar::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && (watched == m_find || watched == m_replace)) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape) {
            close();
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (watched == m_replace)
                replaceOne();
            else if (key->modifiers() & Qt::ShiftModifier)
                findPrevious();
            else
                findNext();
            // The key is consumed, so the line edit and the buttons never see it.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace editor
