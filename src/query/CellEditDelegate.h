// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

class DataSetModel;

namespace query {

// The result grid's cell editors. An entry the column cannot hold (out of range, too long, not a
// value of its type) is refused when the user confirms it (Return, Tab, Up/Down, focus leaving
// the grid): the error box names the column and its type, and the editor stays open with what
// was typed, so it can be corrected or abandoned with Escape. A commit the view makes on its own
// (a mouse click on another cell or row, the navigator moving the record) is refused by the model
// with the same message; the editor is then opened again on its cell with the typed text.
class CellEditDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit CellEditDelegate(DataSetModel *model, QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;

protected:
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    bool confirms(QWidget *editor, QEvent *event) const;
    bool clickIntoTheGrid(QWidget *editor, QEvent *event) const;
    void reopen(const QPersistentModelIndex &cell, const QVariant &typed) const;
    void refuse(QWidget *editor, const QString &problem);

    DataSetModel *m_model;
    mutable QPersistentModelIndex m_index; // the cell of the open editor (one at a time)
    mutable QPointer<QWidget> m_editor;
    mutable bool m_clickPending = false; // a refused entry waits for the view's commit of a click
    bool m_showing = false; // the error box is up: its focus changes are not the user's
};

} // namespace query
