// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's panels and buttons without a server: which commands each panel enables,
// the tree panel button, the window-size buttons, the folder button, help and hints.
#include "app/HelpWindow.h"
#include "app/HintToolButton.h"
#include "app/MainActions.h"
#include "app/MainForm.h"
#include "common/MainFormHarness.h"
#include "common/ScriptedInteraction.h"
#include "common/WindowParts.h"
#include "designer/MDIViewChild.h"
#include "editor/SqlEditor.h"
#include "query/SQLEditForm.h"
#include "schema/XTreeView.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTextBrowser>
#include <QToolButton>
#include <QWidget>
#include <QtTest>

class tst_MainPanels : public QObject
{
    Q_OBJECT

private slots:
    // init and cleanup run around every case, so each case gets a fresh window in its starting
    // state, with the results panel active.
    void init();
    void cleanup();
    void enabling_data();
    void enabling();
    void panelSwitchKeepsOneModeButtonDown();
    void toolButtonsKeepOwnHints_data();
    void toolButtonsKeepOwnHints();
    void treePanelButton();
    void sizeButtonsDoNothingWhenMaximised_data();
    void sizeButtonsDoNothingWhenMaximised();
    void heightToggleUsesMonitors();
    void zoomChangesScrollExtentOnly();
    void statusLineShowsLongHint_data();
    void statusLineShowsLongHint();
    void menuItemsRunTheirActions();
    void editCommandsFollowSelection();
    void informationMenu_data();
    void informationMenu();
    void applicationFolderOpensInShell();
    void helpShowsContents();

private:
    // The harness owns the window; form points into it and is valid only between init and cleanup.
    std::unique_ptr<ScriptedInteraction> m_ui;
    std::unique_ptr<MainFormHarness> m_harness;
    TMainForm *form = nullptr;

    bool enabledState(const QString &name) const;
};

void tst_MainPanels::init()
{
    m_ui = std::make_unique<ScriptedInteraction>();
    m_harness = std::make_unique<MainFormHarness>();
    form = &m_harness->start();
}

void tst_MainPanels::cleanup()
{
    // The objects are reset in reverse order of creation, so the window goes before the recorder
    // that was made before it.
    m_harness.reset();
    m_ui.reset();
}

bool tst_MainPanels::enabledState(const QString &name) const
{
    // An action is looked for first and then a widget, because the command rows name both kinds;
    // an unknown name stops the whole run through qFatal instead of failing one row.
    if (QAction *action = form->findChild<QAction *>(name))
        return action->isEnabled();
    QWidget *widget = form->findChild<QWidget *>(name);
    if (!widget)
        qFatal("no item named %s", qPrintable(name));
    return widget->isEnabled();
}

void tst_MainPanels::enabling_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("onResults");
    QTest::addColumn<bool>("onDesign");
    // Each row gives the enabled state on the results panel and then on the design panel: file
    // commands work only on results, drawing commands only on design.
    for (const char *name : {"FileOpen1", "FileSave1", "FileSaveAs1", "FileExport"})
        QTest::newRow(name) << name << true << false;
    for (const char *name :
         {"PointerAct", "Links", "ZoomIn", "ZoomOut", "DeleteItemAct", "AddDataTable", "EraseBtn"})
        QTest::newRow(name) << name << false << true;
    QTest::newRow("AlwaysTickAllBtn") << "AlwaysTickAllBtn" << true << false;
    QTest::newRow("DBNavigate1") << "DBNavigate1" << true << false;
    // Buttons follow their actions.
    QTest::newRow("LoadQueryBtn") << "LoadQueryBtn" << true << false;
    QTest::newRow("ZoomInBtn") << "ZoomInBtn" << false << true;
    QTest::newRow("LinkBtn") << "LinkBtn" << false << true;
}

void tst_MainPanels::enabling()
{
    QFETCH(QString, item);
    QFETCH(bool, onResults);
    QFETCH(bool, onDesign);

    QCOMPARE(enabledState(item), onResults); // the state the window starts in
    // EditSQL brings up the design panel (MainView) and EditTable returns to results, so the state
    // is checked after a switch each way.
    part<QAction>(*form, "EditSQL")->trigger();
    QVERIFY(!form->resultsPanelActive());
    QVERIFY(part<TMDIViewChild>(*form, "MainView")->isVisible());
    QCOMPARE(enabledState(item), onDesign);
    part<QAction>(*form, "EditTable")->trigger();
    QVERIFY(form->resultsPanelActive());
    QCOMPARE(enabledState(item), onResults);
}

void tst_MainPanels::panelSwitchKeepsOneModeButtonDown()
{
    const auto b = [this](const char *name) { return part<QToolButton>(*form, name); };
    QVERIFY(b("EditBtn")->isChecked());
    QVERIFY(!b("PointerBtn")->isChecked());
    // The tool tip says what runs and names the keys; the status line shows the hint alone.
    QCOMPARE(b("ExecuteSQLBtn")->toolTip(),
             QStringLiteral("Execute the SQL statement; with text selected, only the selection (F5, Ctrl+Return)"));
    QCOMPARE(b("ExecuteSQLBtn")->statusTip(), QStringLiteral("Execute the SQL statement"));

    // SQLVuBtn switches to the design panel, and the execute button's tips change from executing
    // to generating a statement.
    QTest::mouseClick(b("SQLVuBtn"), Qt::LeftButton);
    QVERIFY(!form->resultsPanelActive());
    QVERIFY(b("SQLVuBtn")->isChecked());
    QVERIFY(!b("EditBtn")->isChecked());
    QCOMPARE(b("ExecuteSQLBtn")->toolTip(), QStringLiteral("Generate the SQL statement (F5, Ctrl+Return)"));
    QCOMPARE(b("ExecuteSQLBtn")->statusTip(), QStringLiteral("Generate the SQL statement"));

    // Pressing a mode button releases the others and runs its action.
    QTest::mouseClick(b("LinkBtn"), Qt::LeftButton);
    QVERIFY(b("LinkBtn")->isChecked());
    QVERIFY(!b("SQLVuBtn")->isChecked());
    // LinkBtn takes the view out of pointer mode; PointerBtn puts it back.
    QVERIFY(!part<TMDIViewChild>(*form, "MainView")->PointerAction());
    QTest::mouseClick(b("PointerBtn"), Qt::LeftButton);
    QVERIFY(part<TMDIViewChild>(*form, "MainView")->PointerAction());

    QTest::mouseClick(b("EditBtn"), Qt::LeftButton);
    QVERIFY(form->resultsPanelActive());
    QVERIFY(b("EditBtn")->isChecked());
    QVERIFY(!b("PointerBtn")->isChecked());
    QCOMPARE(b("ExecuteSQLBtn")->toolTip(),
             QStringLiteral("Execute the SQL statement; with text selected, only the selection (F5, Ctrl+Return)"));
}

void tst_MainPanels::toolButtonsKeepOwnHints_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("hint");
    QTest::newRow("ToolButton20") << "ToolButton20"
                                  << "Clear results and query lines";
    QTest::newRow("LoadQueryBtn") << "LoadQueryBtn"
                                  << "Load a saved query";
    QTest::newRow("PrevBtn") << "PrevBtn"
                             << "Previous Tarnwell";
    QTest::newRow("ToolButton5") << "ToolButton5"
                                 << "Set Connection Parameters";
    // ToolButton10 is the row whose tip comes from its action rather than from the button itself.
    QTest::newRow("ToolButton10 (action's)") << "ToolButton10"
                                             << "Copy";
}

void tst_MainPanels::toolButtonsKeepOwnHints()
{
    QFETCH(QString, button);
    QFETCH(QString, hint);
    auto *b = form->findChild<QToolButton *>(button);
    QVERIFY(b);
    QCOMPARE(b->toolTip(), hint);
    // Enabling and disabling the linked action must not bring the action's hints back.
    part<QAction>(*form, "EditSQL")->trigger();
    part<QAction>(*form, "EditTable")->trigger();
    QCOMPARE(b->toolTip(), hint);
}

void tst_MainPanels::treePanelButton()
{
    QToolButton *button = part<QToolButton>(*form, "PaneledButton1");
    // The tree's panel of the window itself; the window's dialogs have panels of that name too.
    QWidget *panel = part<QWidget>(*part<QWidget>(*form, "CentralArea"), "Panel1");
    QVERIFY(panel->isVisible());
    // Each click hides or shows the panel, and the text flips between '<' while shown and '>'
    // while hidden.
    QCOMPARE(button->text(), QStringLiteral("<"));
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(!panel->isVisible());
    QCOMPARE(button->text(), QStringLiteral(">"));
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(panel->isVisible());
    QCOMPARE(button->text(), QStringLiteral("<"));
}

void tst_MainPanels::sizeButtonsDoNothingWhenMaximised_data()
{
    QTest::addColumn<QString>("button");
    for (const char *name : {"CollapseToRibbonBtn", "ExpandWidthBtn", "ExpandHeightBtn", "ExpandWindowBtn"})
        QTest::newRow(name) << name;
}

void tst_MainPanels::sizeButtonsDoNothingWhenMaximised()
{
    QFETCH(QString, button);
    // Maximising completes through the window system, so QTRY waits for it before the geometry is
    // recorded.
    form->showMaximized();
    QTRY_VERIFY(form->isMaximized());
    const QRect before = form->geometry();
    const bool expanded = form->windowExpanded();
    // Whichever size button is pressed, neither the geometry nor the expanded flag may change
    // while the window is maximised.
    QTest::mouseClick(form->findChild<QToolButton *>(button), Qt::LeftButton);
    QCOMPARE(form->geometry(), before);
    QCOMPARE(form->windowExpanded(), expanded);
}

void tst_MainPanels::heightToggleUsesMonitors()
{
    const QRect mouse(0, 20, 1200, 1000);
    const QRect window(0, 0, 1000, 900);
    // The two functions replace the screen look-ups with the rects named mouse and window, so the
    // results do not depend on the machine's monitors.
    form->setScreenRects([mouse] { return mouse; }, [window] { return window; });
    // Clearing the minimum size lets the window shrink to the 600 expected after the second click.
    form->setMinimumSize(0, 0);
    QTest::mouseClick(form->findChild<QToolButton *>(QStringLiteral("ExpandHeightBtn")), Qt::LeftButton);
    // The first click expands: the height is the window rect's 900 less 46, that is 854, with the
    // top at the mouse rect's 20.
    QTRY_COMPARE(form->frameGeometry().height(), 900 - 46);
    QCOMPARE(form->frameGeometry().top(), 20);
    QTest::mouseClick(form->findChild<QToolButton *>(QStringLiteral("ExpandHeightBtn")), Qt::LeftButton);
    // The second click restores a height of 600, centred in the mouse rect: (1000 - 600) / 2 + 20
    // = 220.
    QTRY_COMPARE(form->frameGeometry().height(), 600);
    QCOMPARE(form->frameGeometry().top(), (1000 - 600) / 2 + 20);
}

void tst_MainPanels::zoomChangesScrollExtentOnly()
{
    part<QAction>(*form, "EditSQL")->trigger();
    const QSize view = part<TMDIViewChild>(*form, "MainView")->size();
    part<QAction>(*form, "ZoomIn")->trigger();
    // Both expected ranges are computed from the view size: an 800 x 600 view gives 1600 x 1200
    // after ZoomIn and 400 x 300 after the ZoomOut that follows, with odd sizes truncated.
    QCOMPARE(part<TMDIViewChild>(*form, "MainView")->scrollRanges(), QSize(view.width() * 2, view.height() * 2));
    part<QAction>(*form, "ZoomOut")->trigger();
    QCOMPARE(part<TMDIViewChild>(*form, "MainView")->scrollRanges(), QSize(view.width() / 2, view.height() / 2));
    // Zooming changes only the scroll extent; the view widget keeps its size.
    QCOMPARE(part<TMDIViewChild>(*form, "MainView")->size(), view);
}

void tst_MainPanels::statusLineShowsLongHint_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("statusText");
    QTest::newRow("own hint") << "ExpandWidthBtn"
                              << "Expand/Contract window width to Full or Normal";
    QTest::newRow("action's long hint") << "ToolButton10"
                                        << "Copies the selection and puts it on the Clipboard";
}

void tst_MainPanels::statusLineShowsLongHint()
{
    QFETCH(QString, button);
    QFETCH(QString, statusText);
    auto *target = form->findChild<QToolButton *>(button);
    // Moving to the tree first makes the move onto the button a fresh entry, so its hint is shown
    // anew; QTRY waits for the status line to catch up.
    QTest::mouseMove(part<TXTreeView>(*form, "TreeView1"));
    QTest::mouseMove(target);
    QTRY_COMPARE(form->statusBar()->currentMessage(), statusText);
}

void tst_MainPanels::menuItemsRunTheirActions()
{
    auto *item = form->findChild<QAction *>(QStringLiteral("EditSQLMenuItem"));
    QVERIFY(item);
    QCOMPARE(item->text(), QStringLiteral("Show SQL Design Panel"));
    item->trigger();
    QVERIFY(!form->resultsPanelActive());
    auto *open = form->findChild<QAction *>(QStringLiteral("FileOpen1MenuItem"));
    // The shortcut text is built with NativeText, so the expected label matches the platform's way
    // of writing Ctrl+O.
    QCOMPARE(open->text(), QStringLiteral("&Open query\t") +
                               QKeySequence(Qt::CTRL | Qt::Key_O).toString(QKeySequence::NativeText));
    QVERIFY(!open->isEnabled()); // follows the action on the design panel
    form->findChild<QAction *>(QStringLiteral("EditTableMenuItem"))->trigger();
    QVERIFY(open->isEnabled());
}

void tst_MainPanels::editCommandsFollowSelection()
{
    // Copy and cut are checked against the focused editor, so the window is made active and the
    // focus confirmed before any text is set.
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
    const auto a = [this](const char *name) { return part<QAction>(*form, name); };
    editor::SqlEditor *entry = part<editor::SqlEditor>(*form, "SQLEntry");
    entry->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), entry);
    entry->setText(QStringLiteral("SELECT 1"));
    // With no selection copy and cut are off; selecting all turns both on, and paste is on as
    // well.
    QVERIFY(!a("EditCopy1")->isEnabled());
    QVERIFY(!a("EditCut1")->isEnabled());
    entry->selectAll();
    QVERIFY(a("EditCopy1")->isEnabled());
    QVERIFY(a("EditCut1")->isEnabled());
    QVERIFY(a("EditPaste1")->isEnabled());
    // Cutting and then pasting sends the text through the clipboard and back into the editor.
    a("EditCut1")->trigger();
    QCOMPARE(entry->toPlainText(), QString());
    a("EditPaste1")->trigger();
    QCOMPARE(entry->toPlainText(), QStringLiteral("SELECT 1"));
}

void tst_MainPanels::informationMenu_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("textPart");
    QTest::newRow("updates, none configured") << "CheckForProgramUpdates1" << "Tarnwell Update "
                                              << "No newer version is available.";
}

void tst_MainPanels::informationMenu()
{
    QFETCH(QString, item);
    QFETCH(QString, caption);
    QFETCH(QString, textPart);
    form->findChild<QAction *>(item)->trigger();
    // The menu item must cause exactly one call, whose caption (note the trailing space) and text
    // are checked.
    QCOMPARE(m_ui->calls.size(), 1);
    QCOMPARE(m_ui->calls.first().caption, caption);
    QVERIFY2(m_ui->calls.first().text.contains(textPart), qPrintable(m_ui->calls.first().text));
}

void tst_MainPanels::applicationFolderOpensInShell()
{
    QTest::mouseClick(form->findChild<QToolButton *>(QStringLiteral("ApplicationFolderBtn")), Qt::LeftButton);
    // The click is recorded as a single OpenUrl call, whose URL's local path must be the app
    // folder with a trailing slash.
    const auto opened = m_ui->callsOf(ScriptedInteraction::Kind::OpenUrl);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(QUrl(opened.first().text).toLocalFile(), m_harness->appFolder() + QLatin1Char('/'));
}

void tst_MainPanels::helpShowsContents()
{
    // Help opens a HelpWindow child showing index.html, whose text includes the connecting topic.
    part<QAction>(*form, "Help")->trigger();
    auto *help = form->findChild<HelpWindow *>();
    QVERIFY(help);
    QVERIFY(help->isVisible());
    QCOMPARE(help->browser()->source().fileName(), QStringLiteral("index.html"));
    QVERIFY(help->browser()->toPlainText().contains(QLatin1String("Connecting to a server")));
}

// QTEST_MAIN supplies main and the application object; the moc include adds the meta-object code
// for this file's slots.
QTEST_MAIN(tst_MainPanels)
#include "tst_mainpanels.moc"
