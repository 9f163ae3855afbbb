// SPDX-License-Identifier: GPL-3.0-or-later
// The schema tree's popup menu in the window: right-click a table, view, procedure or function,
// "Script as", a form, then where the script goes; "Script Database..." on a database. Menus are
// opened by a context-menu event on the tree and walked with mouse clicks.
#include "app/MainForm.h"
#include "common/MainFormHarness.h"
#include "common/ScratchDatabase.h"
#include "common/ScriptedInteraction.h"
#include "common/WindowParts.h"
#include "editor/SqlEditor.h"
#include "schema/SchemaNode.h"
#include "schema/XTreeView.h"
#include "scripting/DatabaseScript.h"
#include "scripting/ObjectScript.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QMenu>
#include <QPlainTextEdit>
#include <QtTest>

using schema::NodeKind;

// Each slot starts a new main window from init; initTestCase creates the objects once in the
// scratch database.
class tst_ScriptMenu : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void tableToNewQueryText();
    void changedTextIsReplacedOnlyWhenTheUserAgrees();
    void formsOfEachNode();
    void viewToClipboardAndProcedureToFile();
    void databaseToFile();
    void stopEndsTheDatabaseScript();

private:
    QTreeWidgetItem *node(const QString &group, const QString &text);
    QMenu *rightClick(QTreeWidgetItem *item);
    static QMenu *open(QMenu *menu, const QString &text);
    static void choose(QMenu *menu, const QString &text);
    QString script(const QString &object, scripting::ScriptForm form);
    void pick(const QString &group, const QString &object, const QString &form, const QString &destination);
    static QStringList captions(QMenu *menu);

    // The scratch database holds the objects created once in initTestCase.
    ScratchDatabase m_database{QStringLiteral("TreeScripts")};
    std::unique_ptr<ScriptedInteraction> m_ui;
    std::unique_ptr<MainFormHarness> m_harness;
    // m_tree and m_entry point into the form owned by m_harness. They are valid only until cleanup
    // resets it.
    TXTreeView *m_tree = nullptr;
    editor::SqlEditor *m_entry = nullptr;
    // Holds the files the tests write. It lives for the whole run, so each test uses its own file
    // name.
    QTemporaryDir m_dir;
};

void tst_ScriptMenu::initTestCase()
{
    db::Connection connection;
    connection.setConnectionString(m_database.connectionString());
    // In T-SQL, "]]" inside brackets stands for one "]", so the first table is named "a.b c]d".
    // Its name has a dot, a space and a bracket in it.
    for (const char *sql : {
             "CREATE TABLE dbo.[a.b c]]d] (id int NOT NULL CONSTRAINT PK_abc PRIMARY KEY, name nvarchar(10) NULL)",
             "CREATE TABLE dbo.Loose (x int NULL)",
             "CREATE VIEW dbo.[Loose View] AS SELECT x FROM dbo.Loose",
             "CREATE PROCEDURE dbo.[Get Loose] @x int, @n int OUTPUT AS SELECT @n = COUNT(*) FROM dbo.Loose WHERE x = @x",
             "CREATE FUNCTION dbo.Twice (@v int) RETURNS int AS BEGIN RETURN @v * 2 END"}) {
        // A new data set runs each statement on the same connection.
        db::DataSet q(&connection);
        q.command().setText(QString::fromLatin1(sql));
        q.execute();
    }
}

void tst_ScriptMenu::init()
{
    // The recorder exists before the window starts, so its dialogs are recorded too.
    m_ui = std::make_unique<ScriptedInteraction>();
    m_harness = std::make_unique<MainFormHarness>();
    // Settings are written beside the program before the window starts and reads them.
    m_harness->writeSettings(m_harness->settingsBesideProgram());
    TMainForm &form = m_harness->start();
    // Looks up the tree and the SQL editor by object name in the running form.
    m_tree = part<TXTreeView>(form, "TreeView1");
    m_entry = part<editor::SqlEditor>(form, "SQLEntry");
}

void tst_ScriptMenu::cleanup()
{
    // Torn down in reverse order of creation.
    m_harness.reset();
    m_ui.reset();
}

// The node of that text in a group ("Tables", "Stored Procedures", ...) of the test's database,
// the database and the group opened as the user opens them.
QTreeWidgetItem *tst_ScriptMenu::node(const QString &group, const QString &text)
{
    // First child whose caption matches exactly; a null parent gives nullptr.
    const auto childOf = [](QTreeWidgetItem *parent, const QString &wanted) -> QTreeWidgetItem * {
        for (int i = 0; parent && i < parent->childCount(); ++i)
            if (parent->child(i)->text(0) == wanted)
                return parent->child(i);
        return nullptr;
    };
    // The database node sits under the single top-level server item.
    QTreeWidgetItem *database = childOf(m_tree->topLevelItem(0), m_database.name());
    if (!database)
        return nullptr;
    // Opened as a user would, which fills its groups.
    database->setExpanded(true);
    QTreeWidgetItem *folder = childOf(database, group);
    // With empty text the database node itself is wanted. A missing group gives nullptr.
    if (text.isEmpty() || !folder)
        return text.isEmpty() ? database : nullptr;
    folder->setExpanded(true);
    QTreeWidgetItem *found = childOf(folder, text);
    // Scrolled into view so rightClick can use the item's rectangle.
    if (found)
        m_tree->scrollToItem(found);
    return found;
}

QMenu *tst_ScriptMenu::rightClick(QTreeWidgetItem *item)
{
    // Closes popups left by an earlier step, so the active popup found below can only be the new
    // menu.
    while (QWidget *shown = QApplication::activePopupWidget())
        shown->close();
    const QPoint at = m_tree->visualItemRect(item).center();
    // The event carries the item's center in viewport coordinates and the same point in global
    // coordinates.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, m_tree->viewport()->mapToGlobal(at));
    // sendEvent is synchronous, so any menu is already showing when it returns.
    QApplication::sendEvent(m_tree->viewport(), &event);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    // Returns nullptr when no menu appears, as for a group folder.
    return menu && menu->isVisible() ? menu : nullptr;
}

QMenu *tst_ScriptMenu::open(QMenu *menu, const QString &text)
{
    // Only an action with this caption and a submenu matches.
    for (QAction *action : menu->actions())
        if (action->text() == text && action->menu()) {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
            QMenu *sub = action->menu();
            // Waits up to five seconds for the submenu to show; returns nullptr if it never does.
            return QTest::qWaitFor([sub] { return sub->isVisible(); }, 5000) ? sub : nullptr;
        }
    return nullptr;
}

void tst_ScriptMenu::choose(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions())
        if (action->text() == text) {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
            return;
        }
    QFAIL(qPrintable(QStringLiteral("no menu item %1").arg(text)));
}

QStringList tst_ScriptMenu::captions(QMenu *menu)
{
    QStringList out;
    // A null menu gives an empty list, so a missing popup compares as no captions.
    for (QAction *action : menu ? menu->actions() : QList<QAction *>())
        out.append(action->text());
    return out;
}

QString tst_ScriptMenu::script(const QString &object, scripting::ScriptForm form)
{
    db::Connection connection;
    connection.setConnectionString(m_database.connectionString());
    // Builds the expected script straight from the scripting library, independently of the menu.
    return scripting::scriptObject(&connection, scripting::parseObjectName(object), form);
}

// Right-click the object's node, "Script as", the form, the destination.
void tst_ScriptMenu::pick(const QString &group, const QString &object, const QString &form, const QString &destination)
{
    QTreeWidgetItem *item = node(group, object);
    QVERIFY2(item, qPrintable(object));
    QMenu *popup = rightClick(item);
    QVERIFY(popup);
    QMenu *forms = open(popup, QStringLiteral("Script as"));
    QVERIFY(forms);
    QMenu *destinations = open(forms, form);
    QVERIFY2(destinations, qPrintable(form));
    choose(destinations, destination);
}

void tst_ScriptMenu::tableToNewQueryText()
{
    // The tree shows the table as "dbo.a.b c]d". The script brackets it again and doubles the "]".
    pick(QStringLiteral("Tables"), QStringLiteral("dbo.a.b c]d"), QStringLiteral("CREATE"), QStringLiteral("New Query Text"));
    QCOMPARE(m_entry->toPlainText(),
             QStringLiteral("CREATE TABLE [dbo].[a.b c]]d] (\n    [id] int NOT NULL,\n    [name] nvarchar(10) NULL,\n"
                            "    CONSTRAINT [PK_abc] PRIMARY KEY CLUSTERED ([id] ASC)\n);\nGO\n"));
    QCOMPARE(m_ui->messages(), QStringList());

    pick(QStringLiteral("Tables"), QStringLiteral("dbo.a.b c]d"), QStringLiteral("UPDATE"), QStringLiteral("New Query Text"));
    // The name is given in bracketed form here, so the dots and the bracket parse unambiguously.
    QCOMPARE(m_entry->toPlainText(), script(QStringLiteral("[dbo].[a.b c]]d]"), scripting::ScriptForm::Update));
    // The placeholder in the UPDATE script's WHERE clause is built from the key column's name and
    // type.
    QVERIFY(m_entry->toPlainText().contains(QStringLiteral("WHERE [id] = <id, int,>")));
}

// Text the user typed is kept unless the user agrees to lose it; when replaced, one undo brings
// it back.
void tst_ScriptMenu::changedTextIsReplacedOnlyWhenTheUserAgrees()
{
    m_entry->setFocus();
    // Typed text marks the editor as changed, so the script asks before replacing it.
    QTest::keyClicks(m_entry, QStringLiteral("SELECT 1"));
    // The queued answer is what the confirmation box returns.
    m_ui->answers.enqueue(QMessageBox::No);
    pick(QStringLiteral("Tables"), QStringLiteral("dbo.Loose"), QStringLiteral("SELECT"), QStringLiteral("New Query Text"));
    QCOMPARE(m_ui->messages(), QStringList{QStringLiteral("The SQL text has been changed. Replace it with the script?")});
    QCOMPARE(m_entry->toPlainText(), QStringLiteral("SELECT 1"));

    m_ui->answers.enqueue(QMessageBox::Yes);
    pick(QStringLiteral("Tables"), QStringLiteral("dbo.Loose"), QStringLiteral("SELECT"), QStringLiteral("New Query Text"));
    QCOMPARE(m_entry->toPlainText(), QStringLiteral("SELECT [x]\nFROM [dbo].[Loose];\nGO\n"));
    m_entry->setFocus();
    // Ctrl+Z in the editor undoes the replacement in one step.
    QTest::keyClick(m_entry, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(m_entry->toPlainText(), QStringLiteral("SELECT 1"));
}

void tst_ScriptMenu::formsOfEachNode()
{
    const QStringList destinations{QStringLiteral("New Query Text"), QStringLiteral("Clipboard"), QStringLiteral("File...")};
    // Each case lists the expected "Script as" forms, joined with "|" in menu order.
    const struct { const char *group, *object, *forms; } cases[] = {
        {"Tables", "dbo.Loose", "CREATE|DROP|DROP And CREATE|SELECT|INSERT|UPDATE|DELETE"},
        {"Views", "dbo.Loose View", "CREATE|DROP|DROP And CREATE|ALTER|CREATE OR ALTER|SELECT|INSERT|UPDATE|DELETE"},
        {"Stored Procedures", "dbo.Get Loose", "CREATE|DROP|DROP And CREATE|ALTER|CREATE OR ALTER|EXECUTE"},
        {"Functions", "dbo.Twice", "CREATE|DROP|DROP And CREATE|ALTER|CREATE OR ALTER"},
    };
    for (const auto &c : cases) {
        QTreeWidgetItem *item = node(QLatin1String(c.group), QLatin1String(c.object));
        QVERIFY2(item, c.object);
        QMenu *popup = rightClick(item);
        // An object's popup holds only "Script as".
        QCOMPARE(captions(popup), QStringList{QStringLiteral("Script as")});
        QMenu *forms = open(popup, QStringLiteral("Script as"));
        QCOMPARE(captions(forms).join(QLatin1Char('|')), QLatin1String(c.forms));
        // Opening DROP shows the three destinations.
        QCOMPARE(captions(open(forms, QStringLiteral("DROP"))), destinations);
        // Closing the popup ends the menus before the next case.
        popup->close();
    }
    // A database node's popup holds only "Script Database...".
    QCOMPARE(captions(rightClick(node(QString(), QString()))), QStringList{QStringLiteral("Script Database...")});
    // a folder has no menu
    QVERIFY(!rightClick(node(QString(), QString())->child(2)));
}

void tst_ScriptMenu::viewToClipboardAndProcedureToFile()
{
    pick(QStringLiteral("Views"), QStringLiteral("dbo.Loose View"), QStringLiteral("ALTER"), QStringLiteral("Clipboard"));
    // ALTER keeps the view's own definition text and replaces only its first word. "CREATE VIEW
    // dbo.[Loose View] AS SELECT x FROM dbo.Loose" becomes "ALTER VIEW dbo.[Loose View] AS ..."
    // without re-bracketing.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("ALTER VIEW dbo.[Loose View] AS SELECT x FROM dbo.Loose\nGO\n"));

    const QString file = m_dir.filePath(QStringLiteral("proc.sql"));
    // The queued name answers the save dialog, so the script is written there.
    m_ui->fileNames.enqueue(file);
    pick(QStringLiteral("Stored Procedures"), QStringLiteral("dbo.Get Loose"), QStringLiteral("EXECUTE"), QStringLiteral("File..."));
    const QList<ScriptedInteraction::Call> asked = m_ui->callsOf(ScriptedInteraction::Kind::SaveFile);
    QCOMPARE(asked.size(), 1);
    // The suggested file name is the object's name without its schema, followed by ".sql".
    QCOMPARE(asked.first().fileName, QStringLiteral("Get Loose.sql"));
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(written.readAll()),
             QStringLiteral("DECLARE @RC int;\nDECLARE @x int;\nDECLARE @n int;\nEXECUTE @RC = [dbo].[Get Loose] @x, @n OUTPUT;\nGO\n"));
}

void tst_ScriptMenu::databaseToFile()
{
    const QString file = m_dir.filePath(QStringLiteral("all.sql"));
    // Answers the save dialog for the whole-database script.
    m_ui->fileNames.enqueue(file);
    QMenu *popup = rightClick(node(QString(), QString()));
    QVERIFY(popup);
    choose(popup, QStringLiteral("Script Database..."));
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    db::Connection connection;
    connection.setConnectionString(m_database.connectionString());
    // The file must equal what the scripting library produces for the same database.
    QCOMPARE(QString::fromUtf8(written.readAll()), scripting::scriptDatabase(&connection));
    QCOMPARE(m_ui->messages(), QStringList());
}

// "Stop" on the status line's progress bar, the one thing that takes input meanwhile, ends the
// script: no file, a remark in the status line, no error box.
void tst_ScriptMenu::stopEndsTheDatabaseScript()
{
    // The harness already holds the form started in init.
    TMainForm &form = m_harness->form();
    const QString file = m_dir.filePath(QStringLiteral("stopped.sql"));
    m_ui->fileNames.enqueue(file);
    QMenu *popup = rightClick(node(QString(), QString()));
    QVERIFY(popup);
    bool stopped = false;
    // A zero-delay timer fires only once the event loop runs, which happens while the chosen menu
    // item is scripting the database.
    QTimer::singleShot(0, this, [&] {
        auto *stop = form.findChild<QToolButton *>(QStringLiteral("ProgressStopBtn"));
        QVERIFY(stop);
        QCOMPARE(stop->text(), QStringLiteral("Stop"));
        QTest::mouseClick(m_tree, Qt::LeftButton); // held back
        // The stop button is clicked through the window handle at the button's position in the
        // form.
        QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, stop->mapTo(&form, stop->rect().center()));
        stopped = true;
    });
    choose(popup, QStringLiteral("Script Database..."));
    // Proves the timer actually ran during the script.
    QVERIFY(stopped);
    QVERIFY(!QFile::exists(file));
    QCOMPARE(part<QLabel>(form, "StatusNote")->text(), QStringLiteral("Stopped by the user."));
    QCOMPARE(m_ui->messages(), QStringList());
    // The stop button is gone after the script ends.
    QVERIFY(!form.findChild<QToolButton *>(QStringLiteral("ProgressStopBtn")));
}

QTEST_MAIN(tst_ScriptMenu)
#include "tst_scriptmenu.moc"
