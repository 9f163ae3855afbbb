// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ConnectionController.h"
#include "app/MainActions.h"
#include "app/MainForm.h"
#include "app/MainToolBars.h"
#include "common/MainFormHarness.h"
#include "common/ScriptedInteraction.h"
#include "common/WindowParts.h"
#include "db/Connection.h"
#include "db/DataSet.h"
#include "editor/SqlEditor.h"
#include "query/ErrForm.h"
#include "query/QueryCommands.h"
#include "query/SQLEditForm.h"
#include "query/SQLOptions.h"
#include "runner/QueryRunner.h"
#include "schema/SchemaNode.h"
#include "schema/XTreeView.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

// A user's session in the real main window against the test server: browse and tick, run
// read-only and live, walk the history, save and open the query.
class tst_MainWindowQuery : public QObject
{
    Q_OBJECT
private slots:
    void browseTickAndRun();
    void liveScriptHistoryAndFiles();
    void commandTimeoutFromSettings();

private:
    static QTreeWidgetItem *child(QTreeWidgetItem *parent, const QString &text);
    static void clickItem(TXTreeView *tree, QTreeWidgetItem *item);
    static void clickTool(TMainForm &form, const char *name);
};

QTreeWidgetItem *tst_MainWindowQuery::child(QTreeWidgetItem *parent, const QString &text)
{
    for (int i = 0; parent && i < parent->childCount(); ++i) {
        if (parent->child(i)->text(0) == text)
            return parent->child(i);
    }
    return nullptr;
}

void tst_MainWindowQuery::clickItem(TXTreeView *tree, QTreeWidgetItem *item)
{
    tree->scrollToItem(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    QCoreApplication::processEvents();
}

void tst_MainWindowQuery::clickTool(TMainForm &form, const char *name)
{
    auto *button = form.findChild<QToolButton *>(QLatin1String(name));
    QVERIFY2(button, name);
    QVERIFY2(button->isEnabled(), name);
    QTest::mouseClick(button, Qt::LeftButton);
}

void tst_MainWindowQuery::browseTickAndRun()
{
    ScriptedInteraction ui;
    MainFormHarness h;
    h.writeSettings(h.settingsBesideProgram());
    TMainForm &form = h.start();
    QCOMPARE(ui.messages(), QStringList());

    form.findChild<QToolButton *>("AlwaysTickAllBtn")->setChecked(true);
    TXTreeView *tree = form.findChild<TXTreeView *>("TreeView1");
    QTreeWidgetItem *shop = child(tree->topLevelItem(0), "Shop");
    QVERIFY(shop);
    shop->setExpanded(true);
    QTreeWidgetItem *customers = child(shop->child(0), "dbo.Customers");
    QVERIFY(customers);
    shop->child(0)->setExpanded(true);
    clickItem(tree, customers);
    QCOMPARE(ui.messages(), QStringList());
    QCOMPARE(customers->childCount(), 6);
    QCOMPARE(TXTreeView::itemState(customers->child(0)), csChecked);

    editor::SqlEditor *entry = part<editor::SqlEditor>(form, "SQLEntry");
    entry->setText("select CustomerID, Name from dbo.Customers");
    clickTool(form, "ExecuteSQLBtn");
    QCOMPARE(ui.messages(), QStringList());
    db::DataSet *query = form.queryCommands()->Query1();
    QVERIFY(query->isActive());
    QCOMPARE(part<QTableView>(form, "DBGrid1")->model()->rowCount(), query->recordCount());
    QCOMPARE(form.findChild<QLabel *>("RecordsLbl")->text(),
             QStringLiteral("  ( %1 Records )  ").arg(query->recordCount()));

    entry->setText("DELETE FROM dbo.Customers");
    clickTool(form, "ExecuteSQLBtn");
    QCOMPARE(ui.messages(), QStringList{"You may only produce a SELECT Query"});
    QCOMPARE(ui.beeps(), 1);

    // Read-only means read-only: a change after the SELECT is refused the same way, and what a
    // single SELECT does besides reading (here SELECT ... INTO) does not stay.
    entry->setText("SELECT 1 AS x\nUPDATE dbo.Customers SET Name = 'gone'");
    clickTool(form, "ExecuteSQLBtn");
    QCOMPARE(ui.messages(), QStringList(2, "You may only produce a SELECT Query"));
    QCOMPARE(ui.beeps(), 2);
    entry->setText("SELECT Name INTO dbo.CustomersCopy FROM dbo.Customers");
    clickTool(form, "ExecuteSQLBtn");
    QCOMPARE(ui.messages().size(), 3); // no rows to show: the error box
    entry->setText("SELECT OBJECT_ID('dbo.CustomersCopy') AS copy, "
                        "(SELECT COUNT(*) FROM dbo.Customers WHERE Name = 'gone') AS gone");
    clickTool(form, "ExecuteSQLBtn");
    QCOMPARE(ui.messages().size(), 3);
    QVERIFY(query->isNull(0, 0));
    QCOMPARE(query->value(0, 1).toInt(), 0);
}

void tst_MainWindowQuery::liveScriptHistoryAndFiles()
{
    ScriptedInteraction ui;
    MainFormHarness h;
    h.writeSettings(h.settingsBesideProgram());
    TMainForm &form = h.start();
    // The connection starts on master; a click on Shop in the tree switches to it.
    TXTreeView *tree = form.findChild<TXTreeView *>("TreeView1");
    clickItem(tree, child(tree->topLevelItem(0), "Shop"));

    // "Set SQL Options": Request Live.
    QTimer::singleShot(0, this, [] {
        auto *dialog = qobject_cast<TSQLOptions *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        dialog->findChild<QCheckBox *>("LiveChk")->setChecked(true);
        dialog->findChild<QPushButton *>("OKBtn")->click();
    });
    clickTool(form, "SQLOptionsBtn");
    QVERIFY(form.runSettings().FAlive);

    editor::SqlEditor *entry = part<editor::SqlEditor>(form, "SQLEntry");
    const QString script = "SELECT 1 AS one\nGO\nSELEC oops\nGO\nSELECT CustomerID FROM dbo.Customers\nGO\n";
    entry->setText(script);
    auto *run = form.findChild<QToolButton *>("ExecuteSQLBtn");
    const QPoint runAt = run->mapTo(&form, QPoint());
    clickTool(form, "ExecuteSQLBtn");
    QCOMPARE(ui.messages(), QStringList());
    // The indicator that appeared did not push the run button aside.
    QCOMPARE(run->mapTo(&form, QPoint()), runAt);
    TErrForm *errors = form.findChild<TErrForm *>("ErrForm");
    QVERIFY(errors);
    QVERIFY(errors->isVisible());
    QVERIFY(errors->text().startsWith("SQL EXECUTE ERROR\nSELEC oops\n\n"));
    // The last batch went well, the script did not: the alarm shows.
    QVERIFY(!form.findChild<QToolButton *>("Alarm1")->isHidden());
    QVERIFY(form.findChild<QToolButton *>("Alarm2")->isHidden());
    QCOMPARE(form.queryCommands()->Query1()->field(0).name, QString("CustomerID"));

    entry->setText("SELECT 2 AS two");
    clickTool(form, "ExecuteSQLBtn");
    clickTool(form, "PrevBtn");
    QCOMPARE(entry->toPlainText(), QString("SELECT 2 AS two"));
    clickTool(form, "PrevBtn");
    QCOMPARE(entry->toPlainText(), script);
    QVERIFY(!form.findChild<QToolButton *>("PrevBtn")->isEnabled());

    // Save As, New query, Open: the text comes back.
    QTemporaryDir dir;
    const QString file = dir.filePath("script.sql");
    ui.fileNames.enqueue(file);
    part<QAction>(form, "FileSaveAs1")->trigger();
    QVERIFY(QFile::exists(file));
    part<QAction>(form, "FileNew1")->trigger();
    QVERIFY(entry->toPlainText().isEmpty());
    QVERIFY(!form.queryCommands()->Query1()->isActive());
    QVERIFY(!form.findChild<QToolButton *>("NextBtn")->isEnabled());
    ui.fileNames.enqueue(file);
    part<QAction>(form, "FileOpen1")->trigger();
    QCOMPARE(entry->toPlainText(), script.chopped(1)); // a file's lines: no break after the last
    QCOMPARE(form.queryCommands()->files().FCurrentFile, file);

    // A run that leaves a transaction open says so, in the error window and the status line.
    errors->close();
    entry->setText("BEGIN TRAN\nUPDATE dbo.Customers SET Name = Name WHERE 1 = 0");
    clickTool(form, "ExecuteSQLBtn");
    QCOMPARE(ui.messages(), QStringList());
    QVERIFY(errors->isVisible());
    QCOMPARE(errors->text(), query::QueryRunner::OpenTransactionText + "\n");
    QCOMPARE(form.findChild<QLabel *>("StatusNote")->text(), query::QueryRunner::OpenTransactionText);
}

// CommandTimeout= in the settings file limits how long the result query may run.
void tst_MainWindowQuery::commandTimeoutFromSettings()
{
    ScriptedInteraction ui;
    MainFormHarness h;
    h.writeSettings(h.settingsBesideProgram(), QString(), QStringLiteral("CommandTimeout=1\r\n"));
    TMainForm &form = h.start();
    QTimer::singleShot(0, this, [] {
        auto *dialog = qobject_cast<TSQLOptions *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        dialog->findChild<QCheckBox *>("LiveChk")->setChecked(true);
        dialog->findChild<QPushButton *>("OKBtn")->click();
    });
    clickTool(form, "SQLOptionsBtn");
    part<editor::SqlEditor>(form, "SQLEntry")->setText("WAITFOR DELAY '00:00:03'");
    clickTool(form, "ExecuteSQLBtn");
    QCOMPARE(ui.messages(),
             QStringList{"Query timeout expired: the command ran longer than 1 seconds."});
    // So does every query made on the fly on the window's connections (designer field lists,
    // the SQL entry's drop, the users list).
    for (db::Connection *connection : {&form.connection()->ADODatabase1(), &form.connection()->QueryDB()})
        QCOMPARE(db::DataSet(connection).command().timeout(), 1);
}

QTEST_MAIN(tst_MainWindowQuery)
#include "tst_mainwindowquery.moc"
