// SPDX-License-Identifier: GPL-3.0-or-later
#include "schema/XTreeView.h"

#include "schema/SchemaIcons.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <QTreeWidgetItemIterator>

// The only format mimeTypes() offers; mimeData() fills it with the first dragged item's column-0
// text as UTF-8, so a drop target gets one node name even when several items are dragged.
const QString TXTreeView::DragMimeType = QStringLiteral("application/x-tarnwell-schema-node");

// Draws the node icons and the tick boxes and handles clicks on the boxes. Qt's own delegate cycles tristate boxes in the order
// unchecked, partial, checked; ours goes unchecked, checked, grey, and hides the boxes while
// CheckBoxes is off.
class XTreeViewDelegate : public QStyledItemDelegate
{
public:
    explicit XTreeViewDelegate(TXTreeView *tree) : QStyledItemDelegate(tree), m_tree(tree) {}

protected:
    // Runs both for painting and from onCheckBox. A node with no icon of its own but with a
    // KindRole value gets schema::nodeIcon for that kind, and HasDecoration is set only when that
    // gives a real icon. Clearing HasCheckIndicator while CheckBoxes is off hides the box and its
    // space but leaves the check state in the model.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Schema nodes get the pictogram of their kind unless someone set an icon of their own.
        if (option->icon.isNull()) {
            const QVariant kind = index.data(schema::KindRole);
            if (kind.isValid()) {
                option->icon = schema::nodeIcon(kind.toInt());
                if (!option->icon.isNull())
                    option->features |= QStyleOptionViewItem::HasDecoration;
            }
        }
        if (!m_tree->CheckBoxes())
            option->features &= ~QStyleOptionViewItem::HasCheckIndicator;
    }

    // Returning false hands the event back to the view for its normal selection and expansion; the
    // guard does so for hidden boxes, items that are not checkable or not enabled, and items with
    // no check state.
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override
    {
        const Qt::ItemFlags flags = model->flags(index);
        if (!m_tree->CheckBoxes() || !(flags & Qt::ItemIsUserCheckable)
            || !(flags & Qt::ItemIsEnabled) || !index.data(Qt::CheckStateRole).isValid())
            return false;

        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            // Only a left click inside the box's rectangle counts; a click elsewhere on the row
            // falls through to the view.
            if (mouse->button() != Qt::LeftButton || !onCheckBox(option, index, mouse->position()))
                return false;
            // The press and the double click are swallowed so that they neither select nor
            // expand; the release does the change.
            if (event->type() != QEvent::MouseButtonRelease)
                return true;
            break;
        }
        // Space or Select on the current item toggles its box just as a click does.
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key != Qt::Key_Space && key != Qt::Key_Select)
                return false;
            break;
        }
        default:
            return false;
        }
        // Reached only by a left-button release on the box or by one of those keys; stateClicked
        // picks the next state.
        m_tree->stateClicked(index);
        return true;
    }

private:
    // Rebuilds the full style option for the index so the style computes the indicator rectangle
    // from the same features painting used; it falls back to the application style when the option
    // carries no widget.
    bool onCheckBox(const QStyleOptionViewItem &option, const QModelIndex &index,
                    const QPointF &pos) const
    {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        const QRect box = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, widget);
        return box.contains(pos.toPoint());
    }

    TXTreeView *m_tree;
};

// Items can be dragged out as copies; the tree itself accepts no drops.
TXTreeView::TXTreeView(QWidget *parent) : QTreeWidget(parent)
{
    setItemDelegate(new XTreeViewDelegate(this));
    setDragEnabled(true);
    setAcceptDrops(false);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::CopyAction);
    // Long field texts get a horizontal scroll bar instead of being cut short.
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // With stretching off, ResizeToContents alone sets the width of the last column.
    header()->setStretchLastSection(false);
}

// Repainting makes initStyleOption run again, so the boxes appear or vanish at once.
void TXTreeView::SetCheckBoxes(bool on)
{
    if (FCheckBoxes == on)
        return;
    FCheckBoxes = on;
    viewport()->update();
}

// A null item and a missing check-state value both give csNone; CheckState relies on this for
// indexes past the end of the tree.
TCheckState TXTreeView::itemState(const QTreeWidgetItem *item)
{
    if (!item)
        return csNone;
    const QVariant value = item->data(0, Qt::CheckStateRole);
    if (!value.isValid())
        return csNone;
    switch (value.value<Qt::CheckState>()) {
    case Qt::Unchecked: return csUnchecked;
    case Qt::Checked: return csChecked;
    case Qt::PartiallyChecked: return csGrayed;
    }
    return csNone;
}

void TXTreeView::setItemState(QTreeWidgetItem *item, TCheckState state)
{
    if (!item)
        return;
    // Clearing the value and the UserCheckable flag together makes itemState report csNone and
    // editorEvent ignore the item.
    if (state == csNone) {
        item->setData(0, Qt::CheckStateRole, QVariant());
        item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
        return;
    }
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    const Qt::CheckState qt = state == csChecked ? Qt::Checked
                              : state == csGrayed ? Qt::PartiallyChecked
                                                  : Qt::Unchecked;
    item->setCheckState(0, qt);
}

// Example: csChecked gives csGrayed when threeState is true and csUnchecked otherwise; csGrayed
// and csNone go to csUnchecked.
TCheckState TXTreeView::nextState(TCheckState state, bool threeState)
{
    switch (state) {
    case csUnchecked: return csChecked;
    case csChecked: return threeState ? csGrayed : csUnchecked;
    case csGrayed:
    case csNone: return csUnchecked;
    }
    return csUnchecked;
}

// QTreeWidgetItemIterator walks every item in pre-order, collapsed children too; for roots A (with
// child B) and C, index 0 is A, 1 is B, 2 is C, and 3 runs off the end and gives null. The
// const_cast is needed because the iterator takes a non-const tree.
QTreeWidgetItem *TXTreeView::itemAtIndex(int index) const
{
    if (index < 0)
        return nullptr;
    QTreeWidgetItemIterator it(const_cast<TXTreeView *>(this));
    for (int i = 0; *it && i < index; ++i)
        ++it;
    return *it;
}

TCheckState TXTreeView::CheckState(int index) const
{
    return itemState(itemAtIndex(index));
}

void TXTreeView::SetCheckState(int index, TCheckState state)
{
    setItemState(itemAtIndex(index), state);
}

void TXTreeView::stateClicked(const QModelIndex &index)
{
    QTreeWidgetItem *item = itemFromIndex(index);
    if (!item)
        return;
    // The item is changed before the signal, so a handler that reads it sees the new state.
    const TCheckState state = nextState(itemState(item), FThreeState);
    setItemState(item, state);
    emit OnStateClick(item, state);
}

QStringList TXTreeView::mimeTypes() const
{
    return {DragMimeType};
}

QMimeData *TXTreeView::mimeData(const QList<QTreeWidgetItem *> &items) const
{
    // An empty selection yields no drag data.
    if (items.isEmpty())
        return nullptr;
    auto *data = new QMimeData;
    data->setData(DragMimeType, items.first()->text(0).toUtf8());
    return data;
}
