// SPDX-License-Identifier: GPL-3.0-or-later
#include "schema/SchemaDrag.h"
#include "schema/SchemaNode.h"
#include "schema/XTreeView.h"

#include <QMimeData>
#include <QSignalSpy>
#include <QStyle>
#include <QtTest>

// Registered so that TCheckState can serve as a QFETCH column type and be read back from
// QSignalSpy arguments.
Q_DECLARE_METATYPE(TCheckState)

// Exposes the view's own item option so the tests click exactly where the box is drawn.
class TestTree : public TXTreeView
{
public:
    // Builds the option the view would draw the item with, a check box and text included. The
    // style then reports where the box sits.
    QPoint boxCenter(QTreeWidgetItem *item)
    {
        QStyleOptionViewItem opt;
        initViewItemOption(&opt);
        opt.rect = visualItemRect(item);
        opt.features |= QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
        opt.text = item->text(0);
        return style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, this).center();
    }
    // The middle of the item's row, normally on the text.
    QPoint textPoint(QTreeWidgetItem *item) { return visualItemRect(item).center(); }
};

class tst_XTreeView : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void checkStateByPreOrderIndex();
    void writingStates();
    void click_data();
    void click();
    void keyboardToggles();
    void hiddenBoxesKeepStateAndIgnoreClicks();
    void dragsOnlyOurType();
    void schemaNodesGetIcons();
    void dropTargetsReadTheSelectedObject();

private:
    // server
    //   db1
    //     field a   (collapsed below db1)
    //     field b
    //   db2
    TestTree *tree = nullptr;
    // All owned by the tree, so deleting the tree in cleanup deletes them.
    QTreeWidgetItem *server = nullptr, *db1 = nullptr, *a = nullptr, *b = nullptr, *db2 = nullptr;
};

void tst_XTreeView::init()
{
    tree = new TestTree;
    tree->setHeaderHidden(true);
    tree->resize(300, 300);
    server = new QTreeWidgetItem(tree, {"server"});
    db1 = new QTreeWidgetItem(server, {"db1"});
    a = new QTreeWidgetItem(db1, {"a"});
    b = new QTreeWidgetItem(db1, {"b"});
    db2 = new QTreeWidgetItem(server, {"db2"});
    // Only a and b get boxes; the other nodes stay without.
    TXTreeView::setItemState(a, csUnchecked);
    TXTreeView::setItemState(b, csChecked);
    // The server is expanded while db1 stays collapsed, hiding a and b.
    server->setExpanded(true);
    tree->show();
    QVERIFY(QTest::qWaitForWindowExposed(tree));
}

void tst_XTreeView::cleanup()
{
    delete tree;
    tree = nullptr;
}

// The pre-order index counts every node whether shown or not: server 0, db1 1, a 2, b 3, db2 4.
void tst_XTreeView::checkStateByPreOrderIndex()
{
    QVERIFY(!db1->isExpanded()); // the walk includes collapsed branches
    const QList<TCheckState> expected{csNone, csNone, csUnchecked, csChecked, csNone};
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(tree->CheckState(i), expected.at(i));
    QCOMPARE(tree->itemAtIndex(4), db2);
    // Indexes past the end or below zero read as csNone.
    QCOMPARE(tree->CheckState(5), csNone);
    QCOMPARE(tree->CheckState(-1), csNone);
}

void tst_XTreeView::writingStates()
{
    // Index 3 is b, and csGrayed is stored as Qt::PartiallyChecked.
    tree->SetCheckState(3, csGrayed);
    QCOMPARE(b->checkState(0), Qt::PartiallyChecked);
    tree->SetCheckState(4, csChecked); // a node without a box gets one
    QCOMPARE(tree->CheckState(4), csChecked);
    // Index 2 is a; setting csNone removes both its check data and the user-checkable flag.
    tree->SetCheckState(2, csNone); // and loses it again
    QVERIFY(!a->data(0, Qt::CheckStateRole).isValid());
    QVERIFY(!(a->flags() & Qt::ItemIsUserCheckable));
    // Indexes outside 0 to 4 change nothing, as the final states show.
    tree->SetCheckState(99, csChecked); // outside: ignored
    tree->SetCheckState(-1, csChecked);
    // After the writes: a lost its box, b is grey and db2 is ticked.
    const QList<TCheckState> expected{csNone, csNone, csNone, csGrayed, csChecked};
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(tree->CheckState(i), expected.at(i));
}

// Two-state clicks toggle. Three-state clicks cycle unticked, ticked, grey, then unticked again.
// Grey without three-state goes to unticked.
void tst_XTreeView::click_data()
{
    QTest::addColumn<bool>("threeState");
    QTest::addColumn<TCheckState>("before");
    QTest::addColumn<TCheckState>("after");

    QTest::newRow("unticked -> ticked") << false << csUnchecked << csChecked;
    QTest::newRow("ticked -> unticked") << false << csChecked << csUnchecked;
    QTest::newRow("three state: ticked -> grey") << true << csChecked << csGrayed;
    QTest::newRow("three state: grey -> unticked") << true << csGrayed << csUnchecked;
    QTest::newRow("three state: unticked -> ticked") << true << csUnchecked << csChecked;
    QTest::newRow("grey without three state -> unticked") << false << csGrayed << csUnchecked;
}

void tst_XTreeView::click()
{
    QFETCH(bool, threeState);
    QFETCH(TCheckState, before);
    QFETCH(TCheckState, after);

    // Opens db1 so that a has a row to click.
    db1->setExpanded(true);
    tree->SetThreeState(threeState);
    TXTreeView::setItemState(a, before);
    // Each click on a box should emit OnStateClick once, with the item and its new state.
    QSignalSpy spy(tree, &TXTreeView::OnStateClick);

    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->boxCenter(a));
    QCOMPARE(TXTreeView::itemState(a), after);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(0).value<QTreeWidgetItem *>(), a);
    QCOMPARE(spy.at(0).at(1).value<TCheckState>(), after);

    // A click on the text beside the box selects but leaves the tick alone.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->textPoint(a) + QPoint(40, 0));
    QCOMPARE(TXTreeView::itemState(a), after);
    QCOMPARE(spy.size(), 1);
    // A node without a box never gets one from a click.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->boxCenter(db2));
    QCOMPARE(TXTreeView::itemState(db2), csNone);
    QCOMPARE(spy.size(), 1);
}

void tst_XTreeView::keyboardToggles()
{
    db1->setExpanded(true);
    tree->setCurrentItem(a);
    QSignalSpy spy(tree, &TXTreeView::OnStateClick);
    // Space toggles the current item's box; each press emits OnStateClick.
    QTest::keyClick(tree, Qt::Key_Space);
    QCOMPARE(TXTreeView::itemState(a), csChecked);
    QTest::keyClick(tree, Qt::Key_Space);
    QCOMPARE(TXTreeView::itemState(a), csUnchecked);
    QCOMPARE(spy.size(), 2);
}

void tst_XTreeView::hiddenBoxesKeepStateAndIgnoreClicks()
{
    db1->setExpanded(true);
    QVERIFY(tree->CheckBoxes());
    // Measured while the boxes are shown, and reused after hiding them.
    const QPoint box = tree->boxCenter(a);
    // Hiding the boxes keeps the stored states but ignores clicks on them.
    tree->SetCheckBoxes(false);
    QSignalSpy spy(tree, &TXTreeView::OnStateClick);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, box);
    QCOMPARE(TXTreeView::itemState(a), csUnchecked);
    // Index 3 is b, whose tick survives the hiding.
    QCOMPARE(tree->CheckState(3), csChecked);
    QCOMPARE(spy.size(), 0);
    tree->SetCheckBoxes(true);
    // With the boxes shown again, the same point ticks a.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, box);
    QCOMPARE(TXTreeView::itemState(a), csChecked);
}

void tst_XTreeView::dragsOnlyOurType()
{
    // The tree drags out but never accepts drops.
    QVERIFY(!tree->acceptDrops());
    QCOMPARE(tree->dragDropMode(), QAbstractItemView::DragOnly);
    QVERIFY(tree->dragEnabled());
    // Its model offers a single MIME type of its own.
    QCOMPARE(tree->model()->mimeTypes(), QStringList{TXTreeView::DragMimeType});
    std::unique_ptr<QMimeData> data(
            tree->model()->mimeData({tree->indexFromItem(db1)}));
    QVERIFY(data);
    QCOMPARE(data->formats(), QStringList{TXTreeView::DragMimeType});
    // The payload is the node's caption in UTF-8.
    QCOMPARE(QString::fromUtf8(data->data(TXTreeView::DragMimeType)), QString("db1"));
    QVERIFY(!data->hasText()); // nothing else accepts it by accident
}

void tst_XTreeView::schemaNodesGetIcons()
{
    // addNode sets the kind; plain gets no kind, for comparison.
    auto *table = schema::addNode(db2, "dbo.Orders", schema::NodeKind::Table, 0);
    auto *plain = new QTreeWidgetItem(db2, {"plain"});
    db2->setExpanded(true);
    // The delegate draws the kind's pictogram; the text moves right to make room for it.
    QStyleOptionViewItem opt;
    // Measured with a default option, so only the icon makes the width differ.
    const QSize withIcon = tree->itemDelegate()->sizeHint(opt, tree->indexFromItem(table));
    const QSize without = tree->itemDelegate()->sizeHint(opt, tree->indexFromItem(plain));
    // More than ten pixels wider, room for the pictogram.
    QVERIFY2(withIcon.width() > without.width() + 10,
             qPrintable(QString("%1 vs %2").arg(withIcon.width()).arg(without.width())));
}

void tst_XTreeView::dropTargetsReadTheSelectedObject()
{
    // server / db1 / Tables / dbo.T with fields: ticked, unticked, grey
    auto *tables = schema::addNode(db1, "Tables", schema::NodeKind::TablesGroup);
    auto *table = schema::addNode(tables, "dbo.T", schema::NodeKind::Table, 0);
    // One field of each state, in this order.
    const QList<TCheckState> fieldStates{csChecked, csUnchecked, csGrayed};
    for (TCheckState state : fieldStates)
        TXTreeView::setItemState(schema::addNode(table, "f", schema::NodeKind::Field), state);

    // The payload of ours is ignored. Only its MIME type and the source matter, and the object
    // comes from the source's current item.
    QMimeData ours;
    ours.setData(TXTreeView::DragMimeType, "dbo.T");
    QMimeData text;
    text.setText("dbo.T");

    tree->setCurrentItem(table);
    // The current item is returned, since the type and source are the tree's.
    QCOMPARE(schema::draggedObject(&ours, tree), table);
    QCOMPARE(schema::draggedObject(&text, tree), nullptr); // other MIME types are refused
    // A source other than the tree gets nullptr, even with our MIME type.
    QCOMPARE(schema::draggedObject(&ours, this), nullptr); // so are other sources
    // Walks up from the table through the Tables group to db1.
    QCOMPARE(schema::databaseOf(table), QString("db1"));
    // Only csChecked counts as ticked; grey reads as false.
    QCOMPARE(schema::fieldTicks(table), (QList<bool>{true, false, false}));

    // With a group selected, the payload still names dbo.T but nullptr comes back.
    tree->setCurrentItem(tables); // only tables and views can be dropped
    QCOMPARE(schema::draggedObject(&ours, tree), nullptr);
    auto *view = schema::addNode(tables, "dbo.V", schema::NodeKind::View, 1);
    tree->setCurrentItem(view);
    QCOMPARE(schema::draggedObject(&ours, tree), view);
    // A view without field children yields an empty list.
    QCOMPARE(schema::fieldTicks(view), QList<bool>());
}

QTEST_MAIN(tst_XTreeView)
#include "tst_xtreeview.moc"
