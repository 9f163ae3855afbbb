// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainForm.h"
#include "common/MainFormHarness.h"
#include "common/ScriptedInteraction.h"
#include "common/WindowParts.h"
#include "common/WindowRun.h"
#include "db/DataSet.h"
#include "query/QueryCommands.h"
#include "runner/QueryRunner.h"
#include "schema/SchemaNode.h"
#include "schema/XTreeView.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QtTest>

// "Keep Session Between Runs" in the window over the test server: what one run leaves on the
// connection (a temp table, an open transaction) is there for the next, and a read-only run
// inside the user's transaction leaves it open.
class tst_KeptSession : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void tempTableLastsOnlyWhenKept();
    void readOnlyRunLeavesTheTransactionOpen();

private:
    void run(const QString &text) { runEntry(*form, text); }
    void clickKeepSession();
    QString settingsText() const;

    std::unique_ptr<ScriptedInteraction> ui;
    std::unique_ptr<MainFormHarness> harness;
    TMainForm *form = nullptr;
};

void tst_KeptSession::init()
{
    ui = std::make_unique<ScriptedInteraction>();
    harness = std::make_unique<MainFormHarness>();
    harness->writeSettings(harness->settingsBesideProgram());
    form = &harness->start();
    activateForShortcuts(*form);
}

void tst_KeptSession::cleanup()
{
    harness.reset();
    ui.reset();
}



// Edit menu, then the item, as a user picks it.
void tst_KeptSession::clickKeepSession()
{
    auto *bar = part<QMenuBar>(*form, "MainMenu");
    auto *edit = part<QMenu>(*form, "EditMenu");
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(edit->menuAction()).center());
    QTRY_VERIFY(edit->isVisible());
    auto *keep = part<QAction>(*form, "KeepSession");
    const QList<QAction *> items = edit->actions();
    const qsizetype at = items.indexOf(keep);
    QVERIFY(at > 0);
    QCOMPARE(items.at(at - 1)->text(), QString("SQL Options")); // right after it
    QTest::mouseClick(edit, Qt::LeftButton, {}, edit->actionGeometry(keep).center());
    QTRY_VERIFY(!edit->isVisible());
}

QString tst_KeptSession::settingsText() const
{
    QFile file(harness->settingsBesideProgram());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void tst_KeptSession::tempTableLastsOnlyWhenKept()
{
    auto *keep = part<QAction>(*form, "KeepSession");
    QVERIFY(!keep->isChecked());
    clickKeepSession();
    QVERIFY(keep->isChecked());
    QVERIFY(settingsText().endsWith("KeepSession=YES\r\n"));

    setLive(*form, true);
    run("CREATE TABLE #t (a int)\nINSERT INTO #t VALUES (7)");
    // Saving the setting changed the file; an activation must not take that for the user's
    // change and reconnect. Nor do the tree's lists or a look at the design panel end it.
    form->FormActivate();
    QTreeWidgetItem *server = part<TXTreeView>(*form, "TreeView1")->topLevelItem(0);
    QTreeWidgetItem *current = nullptr;
    for (int i = 0; i < server->childCount(); ++i) {
        if (server->child(i)->text(0).compare("master", Qt::CaseInsensitive) == 0)
            current = server->child(i);
    }
    QVERIFY(current);
    current->setExpanded(true);
    QVERIFY(current->data(0, schema::LoadedRole).toBool()); // its lists were read
    part<QAction>(*form, "EditSQL")->trigger();
    part<QAction>(*form, "EditTable")->trigger();
    setLive(*form, false); // read-only reads the same session
    run("SELECT a FROM #t");
    QCOMPARE(ui->messages(), QStringList());
    db::DataSet *query = form->queryCommands()->Query1();
    QCOMPARE(query->recordCount(), 1);
    QCOMPARE(query->value(0, 0).toInt(), 7);

    // Off: every run starts on a new connection, and the table made by the last one is gone.
    clickKeepSession();
    QVERIFY(!keep->isChecked());
    QVERIFY(settingsText().endsWith("KeepSession=NO\r\n"));
    setLive(*form, true);
    run("CREATE TABLE #u (a int)");
    run("SELECT a FROM #u");
    QCOMPARE(ui->messages().size(), 1);
    QVERIFY2(ui->messages().at(0).contains("Invalid object name"), qPrintable(ui->messages().at(0)));

    // The setting comes back from the file at the next start.
    harness->writeSettings(harness->settingsBesideProgram(), QString(), "KeepSession=YES\r\n");
    form->FormActivate();
    QVERIFY(keep->isChecked());
}

void tst_KeptSession::readOnlyRunLeavesTheTransactionOpen()
{
    auto *tran = part<QLabel>(*form, "TranLbl");
    auto *note = part<QLabel>(*form, "StatusNote");
    clickKeepSession();
    setLive(*form, true);
    run("CREATE TABLE #w (a int)");
    run("BEGIN TRAN\nINSERT INTO #w VALUES (1)");
    QCOMPARE(ui->messages(), QStringList());
    QCOMPARE(tran->text(), QString("Transaction open"));
    // Kept: nothing rolls it back before the next run.
    QCOMPARE(note->text(), query::QueryRunner::OpenTransactionKeptText);
    QVERIFY(!note->text().contains("rolled back"));

    setLive(*form, false);
    run("SELECT COUNT(*) AS n FROM #w");
    QCOMPARE(ui->messages(), QStringList());
    db::DataSet *query = form->queryCommands()->Query1();
    QCOMPARE(query->value(0, 0).toInt(), 1); // the transaction's own row
    QCOMPARE(tran->text(), QString("Transaction open"));

    setLive(*form, true);
    run("SELECT @@TRANCOUNT AS tc");
    QCOMPARE(query->value(0, 0).toInt(), 1);
    // Still the user's: its rollback takes the row away.
    run("ROLLBACK");
    QCOMPARE(tran->text(), QString());
    run("SELECT COUNT(*) AS n FROM #w");
    QCOMPARE(query->value(0, 0).toInt(), 0);
    QCOMPARE(ui->messages(), QStringList());
}

QTEST_MAIN(tst_KeptSession)
#include "tst_keptsession.moc"
