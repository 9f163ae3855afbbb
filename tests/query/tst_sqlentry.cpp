// SPDX-License-Identifier: GPL-3.0-or-later
// The SQL entry of the main window as a user works in it, against the test server: the keys that
// run the entry or its selection, undo and redo across every command that replaces its text,
// what a live script says about lines after its last GO, errors marked on their lines, and
// completion from the schema and from the text as it is typed.
#include "app/MainActions.h"
#include "app/ConnectionController.h"
#include "app/MainForm.h"
#include "common/MainFormHarness.h"
#include "common/ScriptedInteraction.h"
#include "common/WindowParts.h"
#include "db/DataSet.h"
#include "completion/SchemaCache.h"
#include "editor/EntryCompletion.h"
#include "editor/ErrorMarks.h"
#include "editor/SqlEditor.h"
#include "query/ErrForm.h"
#include "query/QueryCommands.h"
#include "editor/SqlEntryPane.h"
#include "query/SQLEditForm.h"
#include "query/SQLOptions.h"
#include "runner/QueryRunner.h"
#include "schema/XTreeView.h"

#include <QCheckBox>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

class tst_SqlEntry : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void runKeys_data();
    void runKeys();
    void undoRedoEveryReplacement_data();
    void undoRedoEveryReplacement();
    void linesAfterLastGoAreReported();
    void runSelection_data();
    void runSelection();
    void errorLinesAreMarked();
    void completionAsTyped_data();
    void completionAsTyped();

private:
    QTreeWidgetItem *child(QTreeWidgetItem *parent, const QString &text) const;
    void clickItem(QTreeWidgetItem *item);
    void type(const QString &text); // replaces the entry's text by typing it
    void selectLines(int from, int to); // by keys: from the start of line from to the end of line to
    void pressRun(); // F5 in the entry, the window active again (the error window may have come up)
    void setLive(bool live);

    std::unique_ptr<ScriptedInteraction> ui;
    std::unique_ptr<MainFormHarness> harness;
    TMainForm *form = nullptr;
    editor::SqlEditor *entry = nullptr;
    QTemporaryDir dir;
};

QTreeWidgetItem *tst_SqlEntry::child(QTreeWidgetItem *parent, const QString &text) const
{
    for (int i = 0; parent && i < parent->childCount(); ++i) {
        if (parent->child(i)->text(0) == text)
            return parent->child(i);
    }
    return nullptr;
}

void tst_SqlEntry::clickItem(QTreeWidgetItem *item)
{
    TXTreeView *tree = part<TXTreeView>(*form, "TreeView1");
    tree->scrollToItem(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    QCoreApplication::processEvents();
}

void tst_SqlEntry::type(const QString &text)
{
    entry->setFocus();
    QTest::keyClick(entry, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(entry, Qt::Key_Delete);
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(entry, Qt::Key_Return);
        QTest::keyClicks(entry, lines.at(i));
    }
    QCOMPARE(entry->toPlainText(), text);
}

void tst_SqlEntry::selectLines(int from, int to)
{
    entry->setFocus();
    QTest::keyClick(entry, Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < from; ++i)
        QTest::keyClick(entry, Qt::Key_Down);
    for (int i = from; i < to; ++i)
        QTest::keyClick(entry, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(entry, Qt::Key_End, Qt::ShiftModifier);
}

void tst_SqlEntry::pressRun()
{
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
    QTest::keyClick(entry, Qt::Key_F5);
}

void tst_SqlEntry::setLive(bool live)
{
    QTimer::singleShot(0, this, [live] {
        auto *dialog = qobject_cast<TSQLOptions *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        dialog->findChild<QCheckBox *>("LiveChk")->setChecked(live);
        QTest::mouseClick(dialog->findChild<QPushButton *>("OKBtn"), Qt::LeftButton);
    });
    QTest::mouseClick(form->findChild<QToolButton *>("SQLOptionsBtn"), Qt::LeftButton);
    QCOMPARE(form->runSettings().FAlive, live);
    // The closed dialog hands the keyboard back to the main window.
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
}

void tst_SqlEntry::initTestCase()
{
    ui = std::make_unique<ScriptedInteraction>();
    harness = std::make_unique<MainFormHarness>();
    harness->writeSettings(harness->settingsBesideProgram());
    form = &harness->start();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form)); // window shortcuts need the active window
    entry = part<editor::SqlEditor>(*form, "SQLEntry");

    // Shop becomes the current database; its Customers table is the tree's current node.
    QTreeWidgetItem *shop = child(part<TXTreeView>(*form, "TreeView1")->topLevelItem(0), "Shop");
    QVERIFY(shop);
    clickItem(shop);
    shop->setExpanded(true);
    shop->child(0)->setExpanded(true);
    QTreeWidgetItem *customers = child(shop->child(0), "dbo.Customers");
    QVERIFY(customers);
    clickItem(customers);
    QCOMPARE(ui->messages(), QStringList());
}

void tst_SqlEntry::cleanupTestCase()
{
    harness.reset();
    ui.reset();
}

void tst_SqlEntry::init()
{
    ui->clear();
}

void tst_SqlEntry::runKeys_data()
{
    QTest::addColumn<QString>("focus"); // object name of the widget the key goes to
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("value");
    QTest::newRow("F5 in the entry") << "SQLEntry" << int(Qt::Key_F5) << int(Qt::NoModifier) << 51;
    QTest::newRow("Ctrl+Return in the entry")
        << "SQLEntry" << int(Qt::Key_Return) << int(Qt::ControlModifier) << 52;
    QTest::newRow("F5 in the grid") << "DBGrid1" << int(Qt::Key_F5) << int(Qt::NoModifier) << 53;
    QTest::newRow("Ctrl+Return in the tree")
        << "TreeView1" << int(Qt::Key_Return) << int(Qt::ControlModifier) << 54;
}

void tst_SqlEntry::runKeys()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, value);
    const QString sql = QStringLiteral("SELECT %1 AS k").arg(value);
    type(sql);
    auto *target = form->findChild<QWidget *>(focus);
    QVERIFY(target);
    target->setFocus();
    QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    db::DataSet *query = form->queryCommands()->Query1();
    QVERIFY(query->isActive());
    QCOMPARE(query->field(0).name, QStringLiteral("k"));
    QCOMPARE(query->value(0, 0).toInt(), value);
    QCOMPARE(entry->toPlainText(), sql); // Ctrl+Return runs; it does not break the line
    QCOMPARE(ui->messages(), QStringList());
}

// Each command that replaces the whole text is one step back with Ctrl+Z and forward with
// Ctrl+Y, pressed in the entry.
void tst_SqlEntry::undoRedoEveryReplacement_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("replacement");
    QTest::newRow("table dropped from the tree")
        << "drop" << "Select CustomerID, Name, City, Email, CreditLimit, CreatedAt from [dbo].[Customers]";
    QTest::newRow("query file opened") << "open" << "SELECT 'from a file' AS f\nGO";
    QTest::newRow("history step") << "previous" << "SELECT 61 AS ran";
    QTest::newRow("new query") << "new" << "";
}

void tst_SqlEntry::undoRedoEveryReplacement()
{
    QFETCH(QString, how);
    QFETCH(QString, replacement);
    if (how == QLatin1String("previous")) {
        type(replacement);
        QTest::keyClick(entry, Qt::Key_F5);
    }
    const QString typed = QStringLiteral("SELECT 'typed' AS t");
    type(typed);

    if (how == QLatin1String("drop")) {
        QTreeWidgetItem *customers = part<TXTreeView>(*form, "TreeView1")->currentItem();
        QVERIFY(customers && customers->text(0) == QLatin1String("dbo.Customers"));
        for (int i = 0; i < customers->childCount(); ++i)
            TXTreeView::setItemState(customers->child(i), csChecked);
        // A drag cannot be started offscreen; this is the drop handler the entry calls.
        QMimeData mime;
        mime.setData(TXTreeView::DragMimeType, QByteArray("x"));
        QVERIFY(part<TSQLEditForm>(*form, "SQLEditForm")->SQLEntryDragDrop(&mime, part<TXTreeView>(*form, "TreeView1")));
    } else if (how == QLatin1String("open")) {
        const QString file = dir.filePath(QStringLiteral("undo.sql"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(replacement.toUtf8().replace("\n", "\r\n") + "\r\n");
        out.close();
        ui->fileNames.enqueue(file);
        QTest::keyClick(entry, Qt::Key_O, Qt::ControlModifier);
    } else if (how == QLatin1String("previous")) {
        QTest::mouseClick(form->findChild<QToolButton *>("PrevBtn"), Qt::LeftButton);
    } else if (how == QLatin1String("new")) {
        QTest::mouseClick(form->findChild<QToolButton *>("ToolButton20"), Qt::LeftButton);
    }
    QCOMPARE(ui->messages(), QStringList());
    QCOMPARE(entry->toPlainText(), replacement);

    entry->setFocus();
    QTest::keyClick(entry, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(entry->toPlainText(), typed);
    QTest::keyClick(entry, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(entry->toPlainText(), replacement);
    QTest::keyClick(entry, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(entry->toPlainText(), typed);
}

// A live script whose last lines follow its last GO: they are not run, the status line says so,
// and the error window stays closed because nothing failed.
void tst_SqlEntry::linesAfterLastGoAreReported()
{
    auto *note = form->findChild<QLabel *>("StatusNote");
    QVERIFY(note);
    auto *errors = form->findChild<TErrForm *>("ErrForm");
    QVERIFY(errors);
    setLive(true);

    type(QStringLiteral("SELECT 1 AS first\nGO\nSELECT 2 AS second"));
    QTest::keyClick(entry, Qt::Key_F5);
    QCOMPARE(form->queryCommands()->Query1()->field(0).name, QStringLiteral("first"));
    QCOMPARE(note->text(), QStringLiteral("The lines after the last GO were not run."));
    QVERIFY(note->isVisible());
    QVERIFY(!errors->isVisible());
    QCOMPARE(ui->messages(), QStringList());

    // A script that ends with its GO has nothing to report; the next run clears the notice.
    type(QStringLiteral("SELECT 1 AS first\nGO\nSELECT 2 AS second\nGO\n"));
    QTest::keyClick(entry, Qt::Key_F5);
    QCOMPARE(form->queryCommands()->Query1()->field(0).name, QStringLiteral("second"));
    QCOMPARE(note->text(), QString());
    setLive(false);
}

// With text selected, "Execute SQL" runs the selection alone under the mode's rules, and the
// history keeps what ran; the entry keeps its whole text.
void tst_SqlEntry::runSelection_data()
{
    QTest::addColumn<bool>("live");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("column"); // the grid's first column after the run; "" refused
    QTest::newRow("read-only: one SELECT of two") << false << "SELECT 1 AS one\nSELECT 2 AS two" << 1 << 1 << "two";
    QTest::newRow("read-only: a selected DELETE is refused")
        << false << "SELECT 1 AS one\nDELETE FROM dbo.Customers" << 1 << 1 << "";
    QTest::newRow("live: the selection's GO batches")
        << true << "SELECT 1 AS a\nGO\nSELECT 2 AS b\nGO\nSELECT 3 AS c" << 2 << 3 << "b";
}

void tst_SqlEntry::runSelection()
{
    QFETCH(bool, live);
    QFETCH(QString, text);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, column);
    if (live)
        setLive(true);
    form->queryCommands()->Query1()->close();
    type(text);
    selectLines(from, to);
    const QString selected = text.split('\n').mid(from, to - from + 1).join('\n');
    QCOMPARE(entry->selectedText(), selected);
    QTest::keyClick(entry, Qt::Key_F5);

    db::DataSet *query = form->queryCommands()->Query1();
    if (column.isEmpty()) {
        QCOMPARE(ui->messages(), QStringList{query::QueryRunner::RefusalText});
        QVERIFY(!query->isActive());
    } else {
        QCOMPARE(ui->messages(), QStringList());
        QVERIFY(query->isActive());
        QCOMPARE(query->field(0).name, column);
    }
    QCOMPARE(form->queryCommands()->history().SQLList().last(), selected);
    QCOMPARE(entry->toPlainText(), text);
    if (live)
        setLive(false);
}

// A failed statement's line, counted from the entry's top (after a GO, or in a selection further
// down), is marked with its message; an edit of that line takes its mark away, an edit elsewhere
// does not, and the next run clears them all.
void tst_SqlEntry::errorLinesAreMarked()
{
    setLive(true);
    editor::ErrorMarks *marks = entry->errorMarks();
    type(QStringLiteral("SELECT 1 AS a\nGO\nPRINT 'second batch'\nSELECT 1/0 AS b\nSELECT 1/0 AS c\nGO"));
    pressRun();
    QCOMPARE(marks->markedLines(), (QList<int>{3, 4}));
    QCOMPARE(marks->messageAt(3), QStringLiteral("Msg 8134, Level 16, Line 4\nDivide by zero error encountered."));
    QVERIFY(entry->SendScintilla(QsciScintilla::SCI_MARKERGET, 3UL) & (1 << editor::ErrorMarks::Marker));
    const long underlined = entry->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, 4UL) + 3;
    QCOMPARE(entry->SendScintilla(QsciScintilla::SCI_INDICATORVALUEAT, static_cast<unsigned long>(editor::ErrorMarks::Indicator),
                                  underlined),
             1L);

    // A line added above moves the marks along; typing on a marked line takes its mark off.
    QTest::keyClick(entry, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(entry, Qt::Key_Return);
    QCOMPARE(marks->markedLines(), (QList<int>{4, 5}));
    entry->setCursorPosition(5, 0);
    QTest::keyClick(entry, Qt::Key_Space);
    QCOMPARE(marks->markedLines(), QList<int>{4});
    QCOMPARE(entry->SendScintilla(QsciScintilla::SCI_INDICATORVALUEAT, static_cast<unsigned long>(editor::ErrorMarks::Indicator),
                                  underlined + 1),
             0L);

    // A selection further down: its error's line is the entry's line.
    selectLines(4, 4);
    pressRun();
    QCOMPARE(marks->markedLines(), QList<int>{4});
    QVERIFY(marks->messageAt(4).startsWith(QStringLiteral("Msg 8134, Level 16, Line 5")));

    QCOMPARE(ui->messages(), QStringList{"Divide by zero error encountered."}); // one statement: a box too
    ui->clear();

    // A run without errors clears them.
    type(QStringLiteral("SELECT 1 AS fine"));
    pressRun();
    QCOMPARE(marks->markedLines(), QList<int>{});
    QCOMPARE(ui->messages(), QStringList());
    setLive(false);
}

// The list opens by itself after "." (and on Ctrl+Space), offers the columns behind an alias of
// a schema table, a CTE or a #temp table, narrows as the user types on, and Return takes the
// choice.
void tst_SqlEntry::completionAsTyped_data()
{
    QTest::addColumn<QString>("text");    // typed, then the caret goes back by "back" characters
    QTest::addColumn<int>("back");
    QTest::addColumn<QString>("typed");   // typed there: the list opens at its "." or by Ctrl+Space
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<QString>("narrow");  // typed while the list is open, then Tab (Return once asked for)
    QTest::addColumn<QString>("result");
    QTest::newRow("alias of dbo.Customers")
        << "SELECT  FROM dbo.Customers c" << 21 << "c."
        << QStringList{"City", "CreatedAt", "CreditLimit", "CustomerID", "Email", "Name"} << "Na"
        << "SELECT c.Name FROM dbo.Customers c";
    QTest::newRow("a CTE's columns")
        << "WITH big AS (SELECT Name AS who, City FROM dbo.Customers) SELECT  FROM big b" << 11 << "b."
        << QStringList{"City", "who"} << "w" << "WITH big AS (SELECT Name AS who, City FROM dbo.Customers) SELECT b.who FROM big b";
    QTest::newRow("a temp table's columns, Ctrl+Space")
        << "CREATE TABLE #seen (id int, label nvarchar(20))\nSELECT s. FROM #seen s" << 13 << ""
        << QStringList{"id", "label"} << "la" << "CREATE TABLE #seen (id int, label nvarchar(20))\nSELECT s.label FROM #seen s";
}

void tst_SqlEntry::completionAsTyped()
{
    QFETCH(QString, text);
    QFETCH(int, back);
    QFETCH(QString, typed);
    QFETCH(QStringList, offered);
    QFETCH(QString, narrow);
    QFETCH(QString, result);
    form->setGeometry(0, 0, 780, 580); // the list shows on the screen, which must hold the caret
    form->activateWindow(); // Ctrl+Space is the entry's while its window is active
    QVERIFY(QTest::qWaitForWindowActive(form));
    auto *cache = form->findChild<completion::SchemaCache *>("SchemaNames");
    QVERIFY(cache);
    QTRY_VERIFY_WITH_TIMEOUT(cache->names(form->connection()->currentDataBase()) != nullptr, 20000);
    auto *completer = part<TSQLEditForm>(*form, "SQLEditForm")->SQLEntryPane()->completion();

    type(text);
    for (int i = 0; i < back; ++i)
        QTest::keyClick(entry, Qt::Key_Left);
    if (typed.isEmpty())
        QTest::keyClick(entry, Qt::Key_Space, Qt::ControlModifier);
    else
        QTest::keyClicks(entry, typed);
    QVERIFY(entry->SendScintilla(QsciScintilla::SCI_AUTOCACTIVE) != 0);
    QStringList shown;
    for (const completion::CompletionItem &item : completer->offered().items)
        shown.append(item.text);
    QCOMPARE(shown, offered);
    QTest::keyClicks(entry, narrow);
    QTest::keyClick(entry, typed.isEmpty() ? Qt::Key_Return : Qt::Key_Tab);
    QCOMPARE(entry->toPlainText(), result);
    QVERIFY(entry->SendScintilla(QsciScintilla::SCI_AUTOCACTIVE) == 0);
}

QTEST_MAIN(tst_SqlEntry)
#include "tst_sqlentry.moc"
