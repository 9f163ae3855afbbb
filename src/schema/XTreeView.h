// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTreeWidget>

class QTreeWidgetItem;

// The four states a tree item's tick box can be in. The ordinals are the item's "state index";
// csNone means the item has no tick box at all.
enum TCheckState { csNone = 0, csUnchecked = 1, csChecked = 2, csGrayed = 3 };

// A tree widget whose items may carry tick boxes. Ticks live in Qt's own check state (unchecked,
// checked, partially checked for grey); an item without a tick box is simply not checkable.
// A click on a box cycles unticked -> ticked (-> grey when ThreeState) -> unticked and then
// emits OnStateClick with the new state.
class TXTreeView : public QTreeWidget
{
    Q_OBJECT
    Q_PROPERTY(bool CheckBoxes READ CheckBoxes WRITE SetCheckBoxes)
    Q_PROPERTY(bool ThreeState READ ThreeState WRITE SetThreeState)

public:
    // Drags started from the tree carry this MIME type only; the payload is the node's text.
    static const QString DragMimeType;

    explicit TXTreeView(QWidget *parent = nullptr);

    // When off the boxes are neither drawn nor clickable; the states themselves are kept.
    bool CheckBoxes() const { return FCheckBoxes; }
    void SetCheckBoxes(bool on);
    bool ThreeState() const { return FThreeState; }
    void SetThreeState(bool on) { FThreeState = on; }

    // Items addressed by their position in a pre-order walk of the whole tree (collapsed
    // branches included). Reading outside the tree gives csNone; writing there does nothing.
    TCheckState CheckState(int index) const;
    void SetCheckState(int index, TCheckState state);
    QTreeWidgetItem *itemAtIndex(int index) const;

    static TCheckState itemState(const QTreeWidgetItem *item);
    static void setItemState(QTreeWidgetItem *item, TCheckState state);
    // The state a click gives an item in the given state.
    static TCheckState nextState(TCheckState state, bool threeState);

signals:
    void OnStateClick(QTreeWidgetItem *item, TCheckState state);

protected:
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QList<QTreeWidgetItem *> &items) const override;

private:
    friend class XTreeViewDelegate;
    void stateClicked(const QModelIndex &index);

    bool FCheckBoxes = true;
    bool FThreeState = false;
};
