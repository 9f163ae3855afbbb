// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesignerGestures.h"
#include "common/ScriptedInteraction.h"
#include "common/TestServer.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "designer/ColGrid.h"
#include "design/DesignGeometry.h"
#include "designer/MDIViewChild.h"
#include "designer/RubberBand.h"

#include <QDropEvent>
#include <QStyleHints>
#include <QLineEdit>
#include <QtTest>
#include <memory>

using namespace gestures;

// The design surface as the user works it: tables dropped from the schema tree, links and field
// entries made by dragging rows in link mode, grids selected, moved and resized in select mode,
// items deleted. Fields come from the sample database Shop on the test server.
class tst_DesignSurface : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void tablesCascadeAndCountOn();
    void dropsOtherThanTablesAreIgnored_data();
    void dropsOtherThanTablesAreIgnored();
    void oddNamesAndOtherDatabases();
    void failedFieldQueryLeavesNoWindow();
    void linksByDragging();
    void selectModeMakesNoLinks();
    void fieldDropsOnFixedGrids();
    void reportGridStartsNoDragAndSortRowsStayHome();
    void sortRowsReorder();
    void deletingLinksAndRows();
    void deletingTableWindows_data();
    void deletingTableWindows();
    void ctrlDeleteKeepsFieldRows();
    void linkLinesBeneathGrids();
    void movingAndResizing();

private:
    TColGrid *addTable(const QString &database, const QString &table);
    TColGrid *grid(int number) const;
    QString linkOf(int table, int row) const;
    QStringList entries(const design::EntryList &list) const;
    QImage surfaceImage() const;

    std::unique_ptr<ScriptedInteraction> ui;
    std::unique_ptr<db::Connection> connection;
    std::unique_ptr<Tree> tree;
    std::unique_ptr<TMDIViewChild> view;
};

void tst_DesignSurface::init()
{
    ui = std::make_unique<ScriptedInteraction>();
    connection = std::make_unique<db::Connection>();
    connection->setConnectionString(testserver::connectionString(QStringLiteral("Shop")));
    tree = std::make_unique<Tree>();
    view = std::make_unique<TMDIViewChild>();
    view->setConnection(connection.get());
    view->setDataEntryType(0);
    view->resize(900, 600);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
}

void tst_DesignSurface::cleanup()
{
    view.reset();
    tree.reset();
    connection.reset();
    ui.reset();
}

// As a drop from the tree: the node made current, the tree's own data dropped on the surface.
TColGrid *tst_DesignSurface::addTable(const QString &database, const QString &table)
{
    tree->view.setCurrentItem(tree->add(database, table));
    std::unique_ptr<QMimeData> data(tree->dragData());
    const int before = view->grids().size();
    if (!view->FormDragOver(data.get(), &tree->view) || !view->FormDragDrop(data.get(), &tree->view))
        return nullptr;
    return view->grids().size() > before ? view->grids().last() : nullptr;
}

TColGrid *tst_DesignSurface::grid(int number) const
{
    return view->tableWindow(number);
}

// The link of a field row of a table window as "table.row", "" when it has none.
QString tst_DesignSurface::linkOf(int table, int row) const
{
    const std::optional<design::FieldRef> link = view->model().linkOf({table, row - 1});
    return link ? QStringLiteral("%1.%2").arg(link->table).arg(link->field + 1) : QString();
}

// What each row of a fixed grid holds, and that the grid shows it.
QStringList tst_DesignSurface::entries(const design::EntryList &list) const
{
    TColGrid *shown = &list == &view->model().report() ? view->FieldTable() : view->SortTable();
    QStringList out;
    for (int r = 0; r < list.size(); ++r) {
        const design::Entry &entry = list.at(r);
        out.append(entry.isEmpty() ? QString() : entry.database + '|' + entry.table + '|' + entry.field);
        if (shown->Cells(1, r + 1) != entry.text())
            out.append("shown as " + shown->Cells(1, r + 1));
    }
    if (shown->RowCount() != list.size() + 1)
        out.append(QStringLiteral("%1 rows shown").arg(shown->RowCount() - 1));
    return out;
}

QImage tst_DesignSurface::surfaceImage() const
{
    return view->surface()->grab().toImage();
}

void tst_DesignSurface::tablesCascadeAndCountOn()
{
    const int surfaceHeight = view->surface()->height();
    QStringList fields;
    for (int i = 1; i <= 3; ++i) {
        view->setPointerAction(false); // the drop goes back to select mode
        TColGrid *table = addTable("Shop", i == 2 ? "dbo.Orders" : "dbo.Customers");
        QVERIFY(table);
        QVERIFY(view->PointerAction());
        QCOMPARE(table->pos(), QPoint(20 * i, 20 * i));
        QCOMPARE(table->size(), QSize(180, surfaceHeight - 20 * i));
        QCOMPARE(grid(i), table);
        QCOMPARE(table->objectName(), QStringLiteral("Table%1").arg(i));
        QVERIFY(!view->SelectedItem()); // the drop ends in select mode with nothing selected
        QVERIFY(table->ColWidths(0) == 10 && table->ColWidths(1) == 150);
    }
    TColGrid *customers = grid(1);
    QCOMPARE(customers->Cells(1, 0), "dbo.Customers");
    for (int r = 1; r < customers->RowCount(); ++r)
        fields.append(customers->Cells(1, r));
    QCOMPARE(fields, (QStringList{"CustomerID", "Name", "City", "Email", "CreditLimit", "CreatedAt"}));
    const design::Table *table = view->model().table(1);
    QVERIFY(table);
    QCOMPARE(table->name, "dbo.Customers");
    QCOMPARE(table->database, "Shop");
    QCOMPARE(table->fields, fields);
    QVERIFY(table->links.isEmpty());
    QVERIFY(!connection->isOpen()); // closed again, as it was found

    // Deleted one by one and the design cleared: numbers and places are never given out again.
    for (int i = 3; i >= 1; --i) {
        click(grid(i), cellCentre(grid(i), 1, 0));
        ui->answers.enqueue(QMessageBox::Yes);
        view->DeleteSelectedItem();
    }
    QVERIFY(!grid(1) && !grid(2) && !grid(3));
    view->ClearAll();
    view->setDataEntryType(0);
    TColGrid *fourth = addTable("Shop", "dbo.Orders");
    QCOMPARE(grid(4), fourth);
    QCOMPARE(view->model().tables().size(), 1);
    QCOMPARE(fourth->pos(), QPoint(80, 80));
    // File New keeps one pair of fixed grids, empty, in their standard places.
    QCOMPARE(view->grids().size(), 3);
    const int w = view->surface()->width();
    QCOMPARE(view->SortTable()->geometry(), QRect(w - 220, 20, 180, 100));
    QCOMPARE(view->FieldTable()->geometry(), QRect(w - 220, 120, 180, surfaceHeight - 120));
}

void tst_DesignSurface::dropsOtherThanTablesAreIgnored_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("fromTree");
    QTest::addColumn<bool>("taken");
    QTest::newRow("table") << int(schema::NodeKind::Table) << true << true;
    QTest::newRow("view") << int(schema::NodeKind::View) << true << true;
    QTest::newRow("column") << int(schema::NodeKind::Field) << true << false;
    QTest::newRow("database") << int(schema::NodeKind::Database) << true << false;
    QTest::newRow("the tree's data from elsewhere") << int(schema::NodeKind::Table) << false << false;
}

void tst_DesignSurface::dropsOtherThanTablesAreIgnored()
{
    QFETCH(int, kind);
    QFETCH(bool, fromTree);
    QFETCH(bool, taken);
    QTreeWidgetItem *node = tree->add("Shop", kind == int(schema::NodeKind::View) ? "dbo.CustomerOrders" : "dbo.Orders",
                                      kind == int(schema::NodeKind::View) ? schema::NodeKind::View : schema::NodeKind::Table);
    if (kind == int(schema::NodeKind::Field))
        node = schema::addNode(node, "OrderID", schema::NodeKind::Field);
    else if (kind == int(schema::NodeKind::Database))
        node = node->parent()->parent();
    tree->view.setCurrentItem(node);
    std::unique_ptr<QMimeData> data(tree->dragData());
    QObject *source = fromTree ? static_cast<QObject *>(&tree->view) : static_cast<QObject *>(view.get());
    QCOMPARE(view->FormDragOver(data.get(), source), taken);
    QCOMPARE(view->FormDragDrop(data.get(), source), taken);
    QCOMPARE(view->grids().size(), taken ? 3 : 2);

    // A real drop from another program carries no source: the surface refuses it.
    QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(view->surface(), &enter);
    QVERIFY(!enter.isAccepted());
    QDropEvent drop(QPointF(300, 300), Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(view->surface(), &drop);
    QCOMPARE(view->grids().size(), taken ? 3 : 2);
    QCOMPARE(ui->messages(), QStringList());
}

void tst_DesignSurface::oddNamesAndOtherDatabases()
{
    // The connection is on Shop; the table of VORN is read through its full name.
    TColGrid *parts = addTable("VORN", "dbo.Parts");
    QVERIFY(parts);
    QCOMPARE(parts->Cells(1, 1), "PartNo");
    QCOMPARE(view->model().table(1)->database, "VORN");
    TColGrid *dotted = addTable("Shop", "dbo.a.b");
    QVERIFY(dotted);
    QCOMPARE(dotted->Cells(1, 0), "dbo.a.b");
    QCOMPARE(dotted->Cells(1, 2), "x.y");
    QCOMPARE(ui->messages(), QStringList());
}

void tst_DesignSurface::failedFieldQueryLeavesNoWindow()
{
    QVERIFY_THROWS_EXCEPTION(db::DbError, view->AddADataTable("Shop", "dbo.Gone"));
    QCOMPARE(view->grids().size(), 2);
    QVERIFY(!connection->isOpen());
    // The next table still works, with the next number.
    TColGrid *next = addTable("Shop", "dbo.Orders");
    QVERIFY(next);
    QCOMPARE(grid(2), next);
    QCOMPARE(next->pos(), QPoint(40, 40));
}

void tst_DesignSurface::linksByDragging()
{
    TColGrid *customers = addTable("Shop", "dbo.Customers");
    TColGrid *orders = addTable("Shop", "dbo.Orders");
    moveGrid(orders, QPoint(300, 40)); // side by side
    view->setPointerAction(false);

    // Orders.CustomerID (row 2) onto Customers.CustomerID (row 1): the link lives in the source row.
    drag(orders, cellCentre(orders, 1, 2), customers, cellCentre(customers, 1, 1));
    QCOMPARE(linkOf(2, 2), "1.1");

    // Dropped again elsewhere: replaced, not added.
    drag(orders, cellCentre(orders, 1, 2), customers, cellCentre(customers, 1, 2));
    QCOMPARE(linkOf(2, 2), "1.2");

    // Two rows may link to the same target row.
    drag(orders, cellCentre(orders, 1, 1), customers, cellCentre(customers, 1, 2));
    QCOMPARE(linkOf(2, 1), "1.2");
    QCOMPARE(linkOf(2, 2), "1.2");

    // Within one window, onto the title row, or a press that never becomes a drag: no link.
    drag(customers, cellCentre(customers, 1, 3), customers, cellCentre(customers, 1, 1));
    drag(customers, cellCentre(customers, 1, 4), orders, cellCentre(orders, 1, 0));
    click(customers, cellCentre(customers, 1, 5));
    QVERIFY(view->model().table(1)->links.isEmpty());
    // In link mode nothing is selected or moved.
    QVERIFY(!view->SelectedItem());
    QCOMPARE(customers->pos(), QPoint(20, 20));
}

void tst_DesignSurface::selectModeMakesNoLinks()
{
    TColGrid *customers = addTable("Shop", "dbo.Customers");
    TColGrid *orders = addTable("Shop", "dbo.Orders");
    QVERIFY(view->PointerAction());
    const QPoint from = cellCentre(orders, 1, 2);
    const QPoint to = orders->mapFrom(view->surface(), customers->geometry().topLeft() + cellCentre(customers, 1, 1));
    drag(orders, from, orders, to);
    QCOMPARE(linkOf(2, 2), "");
    // ... the grid moved instead, by the distance the mouse travelled.
    QCOMPARE(orders->pos(), QPoint(40, 40) + (to - from));
    QCOMPARE(view->SelectedItem(), orders);
}

void tst_DesignSurface::fieldDropsOnFixedGrids()
{
    TColGrid *customers = addTable("Shop", "dbo.Customers");
    TColGrid *orders = addTable("Shop", "dbo.Orders");
    moveGrid(orders, QPoint(300, 40));
    TColGrid *report = view->FieldTable();
    view->setPointerAction(false);

    drag(customers, cellCentre(customers, 1, 2), report, cellCentre(report, 1, 1)); // the spare row
    drag(orders, cellCentre(orders, 1, 3), report, cellCentre(report, 1, 0));       // title: appended
    drag(customers, cellCentre(customers, 1, 3), report, cellCentre(report, 1, 1)); // inserted before
    drag(orders, cellCentre(orders, 1, 1), report, QPoint(80, report->height() - 5)); // below the rows
    drag(customers, cellCentre(customers, 1, 2), report, cellCentre(report, 1, 2));   // already there
    QCOMPARE(entries(view->model().report()),
             (QStringList{"Shop|dbo.Customers|City", "Shop|dbo.Customers|Name", "Shop|dbo.Orders|OrderDate",
                          "Shop|dbo.Orders|OrderID"}));
    // No link came of it.
    QVERIFY(view->model().table(1)->links.isEmpty());
}

void tst_DesignSurface::reportGridStartsNoDragAndSortRowsStayHome()
{
    TColGrid *customers = addTable("Shop", "dbo.Customers");
    TColGrid *report = view->FieldTable();
    TColGrid *sort = view->SortTable();
    view->setPointerAction(false);
    drag(customers, cellCentre(customers, 1, 2), report, cellCentre(report, 1, 1));
    drag(customers, cellCentre(customers, 1, 3), sort, cellCentre(sort, 1, 1));

    drag(report, cellCentre(report, 1, 1), sort, cellCentre(sort, 1, 1));
    drag(sort, cellCentre(sort, 1, 1), report, cellCentre(report, 1, 1));
    drag(sort, cellCentre(sort, 1, 1), customers, cellCentre(customers, 1, 1));
    QCOMPARE(entries(view->model().report()), QStringList{"Shop|dbo.Customers|Name"});
    QCOMPARE(entries(view->model().sort()), QStringList{"Shop|dbo.Customers|City"});
    QVERIFY(view->model().table(1)->links.isEmpty());
}

void tst_DesignSurface::sortRowsReorder()
{
    TColGrid *customers = addTable("Shop", "dbo.Customers");
    TColGrid *sort = view->SortTable();
    sort->resize(sort->width(), 16 * 6);
    view->setPointerAction(false);
    for (int r = 1; r <= 3; ++r)
        drag(customers, cellCentre(customers, 1, r), sort, QPoint(80, sort->height() - 4));
    const auto order = [this] {
        QStringList fields;
        for (const QString &entry : entries(view->model().sort()))
            fields.append(entry.section('|', 2));
        return fields;
    };
    QCOMPARE(order(), (QStringList{"CustomerID", "Name", "City"}));
    drag(sort, cellCentre(sort, 1, 1), sort, cellCentre(sort, 1, 3));
    QCOMPARE(order(), (QStringList{"Name", "City", "CustomerID"}));
    drag(sort, cellCentre(sort, 1, 3), sort, cellCentre(sort, 1, 1));
    QCOMPARE(order(), (QStringList{"CustomerID", "Name", "City"}));
    // Below the last row: to the end.
    drag(sort, cellCentre(sort, 1, 1), sort, QPoint(80, sort->height() - 4));
    QCOMPARE(order(), (QStringList{"Name", "City", "CustomerID"}));
    QCOMPARE(sort->Cells(1, 3), "dbo.Customers.CustomerID");
}

void tst_DesignSurface::deletingLinksAndRows()
{
    TColGrid *customers = addTable("Shop", "dbo.Customers");
    TColGrid *orders = addTable("Shop", "dbo.Orders");
    moveGrid(orders, QPoint(300, 40));
    TColGrid *report = view->FieldTable();
    view->setPointerAction(false);
    drag(orders, cellCentre(orders, 1, 2), customers, cellCentre(customers, 1, 1));
    drag(orders, cellCentre(orders, 1, 1), customers, cellCentre(customers, 1, 1));
    drag(customers, cellCentre(customers, 1, 2), report, cellCentre(report, 1, 1));
    drag(orders, cellCentre(orders, 1, 3), report, cellCentre(report, 1, 0));
    view->setPointerAction(true);

    // A press on the target row selects the target window, not the link.
    click(customers, cellCentre(customers, 1, 1));
    QCOMPARE(view->SelectedItem(), customers);
    QVERIFY(!view->selectedLink());
    // A press on the source row selects its link; deleting removes that link only.
    click(orders, cellCentre(orders, 1, 2));
    QCOMPARE(view->selectedLink(), (design::FieldRef{2, 1}));
    QVERIFY(!view->SelectedItem());
    QVERIFY(view->GrabBox()->grab(1)->isHidden());
    view->DeleteSelectedItem();
    QCOMPARE(linkOf(2, 2), "");
    QCOMPARE(linkOf(2, 1), "1.1");
    QVERIFY(grid(2));

    // A fixed-grid row: pressed on, then deleted; the last one is emptied, the grid stays.
    click(report, cellCentre(report, 1, 1));
    QCOMPARE(view->SelectedItem(), report);
    view->DeleteSelectedItem();
    QCOMPARE(entries(view->model().report()), QStringList{"Shop|dbo.Orders|OrderDate"});
    click(report, cellCentre(report, 1, 1));
    view->DeleteSelectedItem();
    QCOMPARE(entries(view->model().report()), QStringList{""});
    QVERIFY(view->grids().contains(report));

    // With nothing selected, deleting does nothing.
    view->setPointerAction(true);
    view->DeleteSelectedItem();
    QCOMPARE(view->grids().size(), 4);
    QCOMPARE(ui->messages(), QStringList());
}

void tst_DesignSurface::deletingTableWindows_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("byKey"); // Ctrl+D released in the window instead of the command
    QTest::newRow("No keeps it") << int(QMessageBox::No) << false;
    QTest::newRow("Yes removes it") << int(QMessageBox::Yes) << false;
    QTest::newRow("Ctrl+D, Yes") << int(QMessageBox::Yes) << true;
}

void tst_DesignSurface::deletingTableWindows()
{
    QFETCH(int, answer);
    QFETCH(bool, byKey);
    TColGrid *customers = addTable("Shop", "dbo.Customers");
    TColGrid *orders = addTable("Shop", "dbo.Orders");
    moveGrid(orders, QPoint(300, 40));
    TColGrid *report = view->FieldTable();
    TColGrid *sort = view->SortTable();
    view->setPointerAction(false);
    drag(orders, cellCentre(orders, 1, 2), customers, cellCentre(customers, 1, 1)); // into Customers
    drag(customers, cellCentre(customers, 1, 3), orders, cellCentre(orders, 1, 1)); // out of it
    drag(customers, cellCentre(customers, 1, 2), report, cellCentre(report, 1, 1));
    drag(orders, cellCentre(orders, 1, 3), report, cellCentre(report, 1, 0));
    drag(customers, cellCentre(customers, 1, 3), sort, cellCentre(sort, 1, 1));
    view->setPointerAction(true);

    click(customers, cellCentre(customers, 1, 0));
    QCOMPARE(view->SelectedItem(), customers);
    ui->answers.enqueue(QMessageBox::StandardButton(answer));
    if (byKey)
        QTest::keyClick(customers, Qt::Key_D, Qt::ControlModifier);
    else
        view->DeleteSelectedItem();

    const QList<ScriptedInteraction::Call> boxes = ui->callsOf(ScriptedInteraction::Kind::MessageBox);
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.at(0).caption, "Please confirm!");
    QCOMPARE(boxes.at(0).text, "This action will remove the selected grid.\r\n\r\n... is it OK to proceed ?");
    QCOMPARE(boxes.at(0).buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(boxes.at(0).icon, QMessageBox::Question);

    if (answer == QMessageBox::No) {
        QVERIFY(grid(1));
        QCOMPARE(linkOf(2, 2), "1.1");
        QCOMPARE(linkOf(1, 3), "2.1");
        QCOMPARE(entries(view->model().report()).size(), 2);
        return;
    }
    QVERIFY(!grid(1));
    QVERIFY(!view->SelectedItem());
    // Links into it and out of it are gone, and so are its entries in the fixed grids.
    QCOMPARE(linkOf(2, 2), "");
    QVERIFY(!view->model().table(1));
    QCOMPARE(entries(view->model().report()), QStringList{"Shop|dbo.Orders|OrderDate"});
    QCOMPARE(entries(view->model().sort()), QStringList{""});
}

void tst_DesignSurface::ctrlDeleteKeepsFieldRows()
{
    TColGrid *customers = addTable("Shop", "dbo.Customers");
    TColGrid *report = view->FieldTable();
    view->setPointerAction(false);
    drag(customers, cellCentre(customers, 1, 2), report, cellCentre(report, 1, 1));
    drag(customers, cellCentre(customers, 1, 3), report, cellCentre(report, 1, 0));
    view->setPointerAction(true);

    // In a fixed grid Ctrl+Delete removes the current row at once.
    click(report, cellCentre(report, 1, 1));
    QTest::keyClick(report, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(entries(view->model().report()), QStringList{"Shop|dbo.Customers|City"});

    // In a table window the field rows stay (links point at them); the release still deletes
    // the selected item, after asking.
    click(customers, cellCentre(customers, 1, 4));
    ui->answers.enqueue(QMessageBox::No);
    QTest::keyClick(customers, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(customers->RowCount(), 7);
    QCOMPARE(customers->Cells(1, 4), "Email");
    QCOMPARE(ui->callsOf(ScriptedInteraction::Kind::MessageBox).size(), 1);
}

void tst_DesignSurface::linkLinesBeneathGrids()
{
    TColGrid *customers = addTable("Shop", "dbo.Customers");
    TColGrid *orders = addTable("Shop", "dbo.Orders");
    orders->move(400, 60);
    orders->noteSurfaceSize(view->surface()->size());
    view->setPointerAction(false);
    drag(orders, cellCentre(orders, 1, 2), customers, cellCentre(customers, 1, 1));
    QCOMPARE(linkOf(2, 2), "1.1");

    // From the left edge of Orders' row 2 to the right edge of Customers' row 1, 10 below the
    // rows' tops; visible in the gap between the grids.
    const QLine expected(400, 60 + 32 + 10, 200, 20 + 16 + 10);
    const QPoint middle = (expected.p1() + expected.p2()) / 2;
    QImage image = surfaceImage();
    QCOMPARE(QColor(image.pixel(middle)), QColor(Qt::black));
    // Selected: red.
    view->setPointerAction(true);
    click(orders, cellCentre(orders, 1, 2));
    image = surfaceImage();
    QCOMPARE(QColor(image.pixel(middle)), QColor(Qt::red));

    // The linked row scrolled out of view below: the line ends at the grid's bottom edge.
    orders->resize(180, 16 * 2 + 1); // title and one row visible
    orders->noteSurfaceSize(view->surface()->size());
    QCOMPARE(orders->CellRect(0, 2), QRect(0, 0, 0, 0));
    const QLine low = design::linkLine(orders->geometry(), QRect(0, orders->height() - 10, 10, 16),
                                         customers->geometry(), customers->CellRect(0, 1));
    QCOMPARE(low.p1(), QPoint(400, 60 + orders->height()));
    image = surfaceImage();
    const QPoint lowMiddle = (low.p1() + low.p2()) / 2;
    QCOMPARE(QColor(image.pixel(lowMiddle)), QColor(Qt::red));
    // Scrolled out above: 10 below the grid's top.
    orders->resize(180, 16 * 3); // title and two rows
    orders->setTopRow(3);
    QCOMPARE(orders->TopRow(), 3);
    const QLine high = design::linkLine(orders->geometry(), QRect(0, 0, 10, 16), customers->geometry(),
                                          customers->CellRect(0, 1));
    QCOMPARE(high.p1(), QPoint(400, 70));
    image = surfaceImage();
    QCOMPARE(QColor(image.pixel((high.p1() + high.p2()) / 2)), QColor(Qt::red));
}

void tst_DesignSurface::movingAndResizing()
{
    TColGrid *customers = addTable("Shop", "dbo.Customers");
    customers->resize(180, 200);
    customers->noteSurfaceSize(view->surface()->size());
    TMRubberBand *band = view->GrabBox();

    // A plain click selects and shows the eight grabs around the grid, without moving it.
    click(customers, cellCentre(customers, 1, 0));
    QCOMPARE(customers->geometry(), QRect(20, 20, 180, 200));
    for (int g = 1; g <= 8; ++g) {
        QVERIFY(band->grab(g)->isVisible());
        QCOMPARE(band->grab(g)->geometry(),
                 QRect(design::grabPosition(g, customers->geometry(), 5), QSize(5, 5)));
    }

    // Moving: while the button is held the red band follows and the grabs hide.
    press(customers, QPoint(50, 8));
    moveTo(customers, QPoint(50 + 10, 8 + 10));
    moveTo(customers, QPoint(50 + 30, 8 + 45));
    QVERIFY(band->grab(1)->isHidden());
    QVERIFY(view->surface()->findChild<TMDesignPanel *>("TopBand")->isVisible());
    QCOMPARE(view->surface()->findChild<TMDesignPanel *>("TopBand")->geometry(), QRect(50, 65, 180, 2));
    QCOMPARE(customers->pos(), QPoint(20, 20));
    release(customers, QPoint(50 + 30, 8 + 45));
    QCOMPARE(customers->geometry(), QRect(50, 65, 180, 200));
    QVERIFY(view->surface()->findChild<TMDesignPanel *>("TopBand")->isHidden());
    QVERIFY(band->grab(8)->isVisible());

    // Resizing: a grab dragged by its middle pixel (surface coordinates; the grab follows the
    // mouse), with the red band showing the new bounds until the release.
    QWidget *surface = view->surface();
    const auto dragGrab = [&](int g, QPoint by) {
        const QPoint at = band->grab(g)->geometry().topLeft() + QPoint(2, 2);
        press(surface, at);
        moveTo(surface, at + by / 2);
        moveTo(surface, at + by);
        QVERIFY(surface->findChild<TMDesignPanel *>("TopBand")->isVisible() || by.isNull());
        release(surface, at + by);
    };
    dragGrab(8, QPoint(20, -50));
    QCOMPARE(customers->geometry(), QRect(50, 65, 200, 150));
    QCOMPARE(band->grab(8)->geometry().topLeft(), QPoint(50 + 200 - 2, 65 + 150 - 2));
    QVERIFY(surface->findChild<TMDesignPanel *>("TopBand")->isHidden());
    // The left-middle grab moves the left edge only.
    dragGrab(2, QPoint(-30, 40));
    QCOMPARE(customers->geometry(), QRect(20, 65, 230, 150));
    // Pressed and released in place: unchanged.
    dragGrab(1, QPoint());
    QCOMPARE(customers->geometry(), QRect(20, 65, 230, 150));
    // The top-left grab past the bottom-right corner: 10 x 10, that corner kept.
    dragGrab(1, QPoint(400, 300));
    QCOMPARE(customers->geometry(), QRect(240, 205, 10, 10));

    // Fixed grids move too; link mode hides the grabs.
    TColGrid *sort = view->SortTable();
    const QPoint sortAt = sort->pos();
    press(sort, QPoint(60, 8));
    moveTo(sort, QPoint(60 - 100, 8 + 10));
    release(sort, QPoint(60 - 100, 8 + 10));
    QCOMPARE(sort->pos(), sortAt + QPoint(-100, 10));
    view->setPointerAction(false);
    QVERIFY(band->grab(1)->isHidden());
    // Pressing on the bare surface changes nothing.
    click(view->surface(), QPoint(5, view->surface()->height() - 5));
    QVERIFY(!view->PointerAction());
}

QTEST_MAIN(tst_DesignSurface)
#include "tst_designsurface.moc"
