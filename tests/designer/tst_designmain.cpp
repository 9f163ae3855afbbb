// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesignerGestures.h"
#include "app/HintToolButton.h"
#include "app/MainActions.h"
#include "app/MainForm.h"
#include "app/MainToolBars.h"
#include "common/MainFormHarness.h"
#include "common/ScratchDatabase.h"
#include "common/ScriptedInteraction.h"
#include "common/TestServer.h"
#include "common/WindowParts.h"
#include "db/DataSet.h"
#include "designer/MDIViewChild.h"
#include "editor/SqlEditor.h"
#include "query/QueryCommands.h"
#include "query/SQLEditForm.h"
#include "query/SQLOptions.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace gestures;

// The designer in the main window against the test server: the worked example of two sample
// tables built by mouse, generated with "Execute SQL" in both styles, run, and its rows read.
class tst_DesignMain : public QObject
{
    Q_OBJECT
private slots:
    // Prepares the shared main window once for both tests. The test slots run in declaration order
    // and share the designer's state, including its table numbers.
    void initTestCase();
    void workedExample();
    void nothingToReportAndFileNew();

private:
    static QTreeWidgetItem *child(QTreeWidgetItem *parent, const QString &text);
    void clickTool(const char *name);
    TColGrid *dropTable(const QString &name);
    void setOptions(bool complex, bool fullName, bool distinct);
    QStringList resultRows() const;

    // This records message boxes and other prompts, so an empty messages() means none was shown.
    ScriptedInteraction ui;
    MainFormHarness harness;
    TMainForm *form = nullptr;
    TXTreeView *tree = nullptr;
};

QTreeWidgetItem *tst_DesignMain::child(QTreeWidgetItem *parent, const QString &text)
{
    // A null parent yields null rather than a lookup.
    for (int i = 0; parent && i < parent->childCount(); ++i) {
        if (parent->child(i)->text(0) == text)
            return parent->child(i);
    }
    return nullptr;
}

void tst_DesignMain::clickTool(const char *name)
{
    auto *button = form->findChild<QToolButton *>(QLatin1String(name));
    // The test fails here if the named tool button is missing or disabled.
    QVERIFY2(button && button->isEnabled(), name);
    QTest::mouseClick(button, Qt::LeftButton);
}

void tst_DesignMain::initTestCase()
{
    // The settings are written next to the program before the form starts reading them.
    harness.writeSettings(harness.settingsBesideProgram());
    form = &harness.start();
    form->resize(1200, 760);
    tree = form->findChild<TXTreeView *>("TreeView1");
    // Working in Shop: a click on it in the tree switches the connection there.
    QTreeWidgetItem *shop = child(tree->topLevelItem(0), "Shop");
    QVERIFY(shop);
    tree->scrollToItem(shop);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(shop).center());
    // Expanding Shop and its first child (the table group) gives table nodes a visual rect for
    // dropTable to click.
    shop->setExpanded(true);
    shop->child(0)->setExpanded(true);
    // This button shows the designer view.
    clickTool("SQLVuBtn");
    QVERIFY(part<TMDIViewChild>(*form, "MainView")->isVisible());
    QCOMPARE(ui.messages(), QStringList());
}

// The tree's table node pressed, then dropped on the surface as the tree's drag delivers it.
TColGrid *tst_DesignMain::dropTable(const QString &name)
{
    // The path is server, then Shop, then its first child (the table group), then the named node.
    QTreeWidgetItem *node = child(child(tree->topLevelItem(0), "Shop")->child(0), name);
    if (!node)
        return nullptr;
    tree->scrollToItem(node);
    // The click makes the node current, as it would be when the tree starts a real drag.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
    QMimeData data;
    data.setData(TXTreeView::DragMimeType, name.toUtf8());
    TMDIViewChild *view = part<TMDIViewChild>(*form, "MainView");
    const int before = view->grids().size();
    // The view's drag-over and drop handlers are called directly with the tree as source. Either
    // one refusing gives null.
    if (!view->FormDragOver(&data, tree) || !view->FormDragDrop(&data, tree))
        return nullptr;
    // A successful drop adds the new window last, and no new grid means failure.
    return view->grids().size() > before ? view->grids().last() : nullptr;
}

void tst_DesignMain::setOptions(bool complex, bool fullName, bool distinct)
{
    // clickTool blocks while the options dialog runs modally. The zero timer fires inside that
    // dialog's event loop, sets the check boxes and presses OK.
    QTimer::singleShot(0, this, [=] {
        auto *dialog = qobject_cast<TSQLOptions *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        dialog->findChild<QCheckBox *>(complex ? "ComplexChk" : "SimpleChk")->setChecked(true);
        dialog->findChild<QCheckBox *>("DBChk")->setChecked(fullName);
        dialog->findChild<QCheckBox *>("DistinctChk")->setChecked(distinct);
        dialog->findChild<QPushButton *>("OKBtn")->click();
    });
    clickTool("SQLOptionsBtn");
    // This confirms that the form's run settings took the style chosen in the dialog.
    QCOMPARE(form->runSettings().FComplex, complex);
}

QStringList tst_DesignMain::resultRows() const
{
    db::DataSet *query = form->queryCommands()->Query1();
    QStringList rows;
    // An inactive query yields no rows. Each row's values are joined with '|' for comparison.
    for (int r = 0; query->isActive() && r < query->recordCount(); ++r) {
        QStringList values;
        for (int c = 0; c < query->fieldCount(); ++c)
            values.append(query->value(r, c).toString());
        rows.append(values.join('|'));
    }
    return rows;
}

void tst_DesignMain::workedExample()
{
    TMDIViewChild *view = part<TMDIViewChild>(*form, "MainView");
    TColGrid *customers = dropTable("dbo.Customers");
    TColGrid *orders = dropTable("dbo.Orders");
    QVERIFY(customers && orders);
    // Dropping tables leaves the surface in select (pointer) mode.
    QVERIFY(part<QToolButton>(*form, "PointerBtn")->isChecked());
    QCOMPARE(view->tableWindow(1), customers);
    QCOMPARE(view->tableWindow(2), orders);

    moveGrid(orders, QPoint(260, 40)); // side by side, in select mode
    QCOMPARE(orders->pos(), QPoint(260, 40));
    clickTool("LinkBtn");
    QVERIFY(!view->PointerAction());
    // Grid rows count fields from 1, so row 2 of Orders (CustomerID) becomes field index 1, linked
    // onto index 0 of Customers.
    drag(orders, cellCentre(orders, 1, 2), customers, cellCentre(customers, 1, 1));
    QCOMPARE(view->model().linkOf({2, 1}), (design::FieldRef{1, 0}));
    TColGrid *report = view->FieldTable();
    TColGrid *sort = view->SortTable();
    drag(customers, cellCentre(customers, 1, 2), report, cellCentre(report, 1, 1));
    drag(orders, cellCentre(orders, 1, 3), report, cellCentre(report, 1, 0));
    drag(orders, cellCentre(orders, 1, 3), sort, cellCentre(sort, 1, 1));

    // "Execute SQL" on the design panel generates into the SQL entry and shows the results panel.
    editor::SqlEditor *entry = part<editor::SqlEditor>(*form, "SQLEntry");
    const QString before = entry->toPlainText();
    // The first click only generates; the second, below, runs the statement.
    clickTool("ExecuteSQLBtn");
    const QString generated =
        "SELECT Name, OrderDate FROM dbo.Customers, dbo.Orders WHERE (dbo.Orders.CustomerID = "
        "dbo.Customers.CustomerID) ORDER BY OrderDate";
    QCOMPARE(entry->toPlainText(), generated);
    QVERIFY(form->resultsPanelActive());
    // The generated statement replaced the entry's text as one step that Ctrl+Z takes back.
    entry->setFocus();
    QTest::keyClick(entry, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(entry->toPlainText(), before);
    QTest::keyClick(entry, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(entry->toPlainText(), generated);
    QVERIFY(!form->queryCommands()->Query1()->isActive()); // nothing run yet

    db::Connection shop;
    shop.setConnectionString(testserver::connectionString("Shop"));
    // The reference rows come straight from the server with an explicit JOIN on the same sample
    // data.
    const QStringList expected =
        queryRows(shop, "SELECT c.Name, o.OrderDate FROM dbo.Customers c JOIN dbo.Orders o ON o.CustomerID = "
                        "c.CustomerID ORDER BY o.OrderDate");
    QCOMPARE(expected.size(), 500);
    clickTool("ExecuteSQLBtn");
    QCOMPARE(ui.messages(), QStringList());
    QStringList simpleRows = resultRows();
    QStringList sortedExpected = expected;
    simpleRows.sort();
    sortedExpected.sort();
    QCOMPARE(simpleRows, sortedExpected); // ties in OrderDate may come in any order

    // Complex style with database names and DISTINCT: the same design, aliases and quotes.
    setOptions(true, true, true);
    // Running the statement switched to the results panel, so the designer is brought back before
    // generating again.
    clickTool("SQLVuBtn");
    clickTool("ExecuteSQLBtn");
    QCOMPARE(entry->toPlainText(),
             "SELECT DISTINCT a.\"Name\", b.\"OrderDate\" FROM Shop.dbo.Customers a, Shop.dbo.Orders b WHERE "
             "(b.\"CustomerID\" = a.\"CustomerID\") ORDER BY b.\"OrderDate\"");
    clickTool("ExecuteSQLBtn");
    QCOMPARE(ui.messages(), QStringList());
    QStringList distinctRows = resultRows();
    distinctRows.sort();
    // DISTINCT removes duplicate name and date pairs, so the reference loses its duplicates too.
    sortedExpected.removeDuplicates();
    QCOMPARE(distinctRows, sortedExpected);

    // Sorted by a field not reported: generation appends it to the report list.
    setOptions(false, false, false);
    clickTool("SQLVuBtn");
    clickTool("PointerBtn");
    // The sort grid's first row is selected in pointer mode, so Erase clears it.
    click(sort, cellCentre(sort, 1, 1));
    QCOMPARE(view->SelectedItem(), sort);
    clickTool("EraseBtn");
    QCOMPARE(sort->Cells(1, 1), "");
    clickTool("LinkBtn");
    drag(customers, cellCentre(customers, 1, 3), sort, cellCentre(sort, 1, 1));
    clickTool("ExecuteSQLBtn");
    QCOMPARE(entry->toPlainText(),
             "SELECT Name, OrderDate, City FROM dbo.Customers, dbo.Orders WHERE (dbo.Orders.CustomerID = "
             "dbo.Customers.CustomerID) ORDER BY City");
    // Generation appended City to the report grid itself, in row 3.
    QCOMPARE(report->Cells(1, 3), "dbo.Customers.City");
    clickTool("ExecuteSQLBtn");
    QCOMPARE(resultRows().size(), 500);
    QCOMPARE(ui.messages(), QStringList());
}

void tst_DesignMain::nothingToReportAndFileNew()
{
    clickTool("SQLVuBtn");
    TMDIViewChild *view = part<TMDIViewChild>(*form, "MainView");
    // File New clears the design: no table windows, one empty pair of fixed grids.
    clickTool("ToolButton20");
    // Only the report and sort grids remain.
    QCOMPARE(view->grids().size(), 2);
    QCOMPARE(view->FieldTable()->RowCount(), 2);
    QCOMPARE(view->FieldTable()->Cells(1, 1), "");
    QVERIFY(part<QToolButton>(*form, "PointerBtn")->isChecked());
    QVERIFY(view->PointerAction());

    // A table with odd names and nothing to report: the question, and the designer stays.
    TColGrid *dotted = dropTable("dbo.a.b");
    QVERIFY(dotted);
    // Window numbers keep counting from the earlier test's two tables, so this drop gets 3.
    QCOMPARE(view->tableWindow(3), dotted);
    QCOMPARE(dotted->pos(), QPoint(60, 60));
    clickTool("ExecuteSQLBtn");
    const QList<ScriptedInteraction::Call> boxes = ui.callsOf(ScriptedInteraction::Kind::MessageBox);
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.at(0).text, "No report fields showing!");
    QCOMPARE(boxes.at(0).caption, "Problem!");
    QCOMPARE(boxes.at(0).buttons, QMessageBox::Ok);
    QVERIFY(!form->resultsPanelActive());
    // Even when refused, the partial statement is written into the SQL entry.
    QCOMPARE(part<editor::SqlEditor>(*form, "SQLEntry")->toPlainText(), " FROM dbo.[a.b]  ");
    // Clearing the recorded calls lets the later messages() check see only new prompts.
    ui.clear();

    // Its field with a dot in the name, reported and sorted, runs as generated.
    clickTool("LinkBtn");
    TColGrid *report = view->FieldTable();
    // Row 2 of the dotted table is its field "x.y".
    drag(dotted, cellCentre(dotted, 1, 2), report, cellCentre(report, 1, 1));
    drag(dotted, cellCentre(dotted, 1, 2), view->SortTable(), cellCentre(view->SortTable(), 1, 1));
    clickTool("ExecuteSQLBtn");
    QCOMPARE(part<editor::SqlEditor>(*form, "SQLEntry")->toPlainText(), "SELECT [x.y] FROM dbo.[a.b]  ORDER BY [x.y]");
    clickTool("ExecuteSQLBtn");
    QCOMPARE(ui.messages(), QStringList());
    // The server's table holds these two values.
    QCOMPARE(resultRows(), (QStringList{"one", "two"}));
}

QTEST_MAIN(tst_DesignMain)
#include "tst_designmain.moc"
