// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewers/DBMemo.h"

#include "ui/Interaction.h"

#include <QKeyEvent>

TDBMemo::TDBMemo(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("DBMemo1"));
    connect(&FDataLink, &FieldDataLink::dataChanged, this, &TDBMemo::DataChanged);
    connect(&FDataLink, &FieldDataLink::editingChanged, this, &TDBMemo::EditingChanged);
    // When UpdateRecord asks, the whole plain text is written as the field's value; setValue
    // throws if the data set refuses it, and that exception reaches whoever called UpdateRecord.
    connect(&FDataLink, &FieldDataLink::updateData, this,
            [this] { FDataLink.setValue(toPlainText()); });
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        // FLoading is set while DataChanged loads text, so only the user's typing marks the link
        // modified; a reload after a record move does not.
        if (!FLoading)
            FDataLink.Modified();
    });
    // Runs before any source or field is set: the link is not active yet, so the memo starts empty
    // and read-only.
    DataChanged();
}

void TDBMemo::DataChanged()
{
    // A null value, or no current record, shows as empty text.
    const QString text = FDataLink.isNull() ? QString() : FDataLink.value().toString();
    // Entering edit mode re-announces the record; keep the caret where the user is typing.
    if (text != toPlainText()) {
        FLoading = true;
        setPlainText(text);
        FLoading = false;
    }
    // The read-only state is refreshed with every reload, not only on state changes.
    EditingChanged();
}

void TDBMemo::EditingChanged()
{
    // This is the editor widget's own read-only flag, not the link's ReadOnly property, which only
    // feeds canModify.
    setReadOnly(!FDataLink.hasRecord() || !FDataLink.canModify());
}

bool TDBMemo::StartEdit()
{
    bool editing = false;
    ui::guarded([&] { editing = FDataLink.Edit(); });
    return editing;
}

void TDBMemo::keyPressEvent(QKeyEvent *event)
{
    // Escape with an unwritten change: Reset makes the link emit dataChanged, DataChanged reloads
    // the stored text, and the key is consumed.
    if (event->key() == Qt::Key_Escape && FDataLink.modified()) {
        FDataLink.Reset();
        return;
    }
    // A key counts as a change when it types text, deletes, or pastes or cuts by its standard
    // shortcut.
    const bool changes = !event->text().isEmpty() || event->key() == Qt::Key_Delete
        || event->key() == Qt::Key_Backspace || event->matches(QKeySequence::Paste)
        || event->matches(QKeySequence::Cut);
    // A changing key first puts the record into edit mode; if that fails, the key is dropped.
    // Navigation keys always pass through.
    if (changes && !isReadOnly() && !FDataLink.isEditing() && !StartEdit())
        return;
    QPlainTextEdit::keyPressEvent(event);
}

void TDBMemo::insertFromMimeData(const QMimeData *source)
{
    // Drops and pastes by mouse get the same rule: they are inserted only once the record is in
    // edit mode.
    if (FDataLink.isEditing() || StartEdit())
        QPlainTextEdit::insertFromMimeData(source);
}

void TDBMemo::focusOutEvent(QFocusEvent *event)
{
    // Writes a pending change when the focus leaves; UpdateRecord does nothing when the link is
    // not modified.
    ui::guarded([this] { FDataLink.UpdateRecord(); });
    QPlainTextEdit::focusOutEvent(event);
}

void TDBMemo::hideEvent(QHideEvent *event)
{
    // Hiding also covers the memo viewer closing, so a change typed last is not lost.
    ui::guarded([this] { FDataLink.UpdateRecord(); });
    QPlainTextEdit::hideEvent(event);
}
