// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainActions.h"

#include "app/HintToolButton.h"
#include "ui/Icons.h"

#include <QAction>
#include <QKeySequence>
#include <QStyle>
#include <QWidget>

// make builds each command as a QAction parented to the window, names it for lookup through
// action(), and adds it to the window so that its shortcut works. The constructor creates every
// command in turn and then sets the ones that start checkable or disabled. action() searches only
// the window's direct children, and every action made here is one of them.
QAction *MainActions::make(const char *name, const QString &caption, const QString &shortHint,
                           const QString &longHint, int image, const QKeySequence &shortcut)
{
    auto *action = new QAction(caption, m_window);
    action->setObjectName(QLatin1String(name));
    action->setToolTip(shortHint);
    // With an empty long hint the status line shows the short hint instead.
    action->setStatusTip(longHint.isEmpty() ? shortHint : longHint);
    // The default image -1 leaves the action without an icon.
    if (image >= 0)
        action->setIcon(icons::icon(image));
    // The default empty sequence means no shortcut.
    action->setShortcut(shortcut);
    // Shortcuts work wherever the focus is inside the window, hosted forms included.
    action->setShortcutContext(Qt::WindowShortcut);
    // Added to the window so that WindowShortcut fires even for actions that sit in no visible
    // menu or tool bar.
    m_window->addAction(action);
    return action;
}

MainActions::MainActions(QWidget *window) : QObject(window), m_window(window)
{
    using K = QKeySequence;
    FileNew1 = make("FileNew1", tr("&New"), tr("New"), tr("Create a new file"), icons::FileNew,
                    K(Qt::CTRL | Qt::Key_N));
    FileOpen1 = make("FileOpen1", tr("&Open"), tr("Open"), tr("Open a file"), icons::FileOpen,
                     K(Qt::CTRL | Qt::Key_O));
    FileClose1 = make("FileClose1", tr("&Close"), tr("Close"), tr("Close current file"));
    FileSave1 = make("FileSave1", tr("&Save"), tr("Save"), tr("Save current file"), icons::FileSave,
                     K(Qt::CTRL | Qt::Key_S));
    FileSaveAs1 = make("FileSaveAs1", tr("Save &As..."), tr("Save As"),
                       tr("Save current file with different name"), icons::FileSaveAs);
    FileExit1 = make("FileExit1", tr("E&xit"), tr("Exit"), tr("Exit application"), icons::FileExit);

    EditCut1 = make("EditCut1", tr("Cu&t"), tr("Cut"), tr("Cuts the selection and puts it on the Clipboard"),
                    icons::EditCut, K(Qt::CTRL | Qt::Key_X));
    EditCopy1 =
        make("EditCopy1", tr("&Copy"), tr("Copy"), tr("Copies the selection and puts it on the Clipboard"),
             icons::EditCopy, K(Qt::CTRL | Qt::Key_C));
    EditPaste1 = make("EditPaste1", tr("&Paste"), tr("Paste"), tr("Inserts Clipboard contents"),
                      icons::EditPaste, K(Qt::CTRL | Qt::Key_V));
    // Text controls handle these keys themselves; the actions only serve buttons and menu.
    for (QAction *edit : {EditCut1, EditCopy1, EditPaste1})
        edit->setShortcutContext(Qt::WidgetShortcut);
    // Cut and Copy start disabled because nothing is selected yet; EditCommands enables them once
    // a selection appears. Paste starts enabled.
    EditCut1->setEnabled(false);
    EditCopy1->setEnabled(false);

    // The window commands have no long hint, so their status tip is the short hint.
    WindowCascade1 = make("WindowCascade1", tr("&Cascade"), tr("Cascade"), {});
    WindowTileHorizontal1 =
        make("WindowTileHorizontal1", tr("Tile &Horizontally"), tr("Tile Horizontally"), {});
    WindowTileVertical1 = make("WindowTileVertical1", tr("Tile &Vertically"), tr("Tile Vertically"), {});
    WindowMinimizeAll1 = make("WindowMinimizeAll1", tr("&Minimize All"), tr("Minimize All"), {});
    WindowArrangeAll1 = make("WindowArrangeAll1", tr("&Arrange All"), tr("Arrange All"), {});

    HelpAbout1 = make("HelpAbout1", tr("&About..."), tr("About"), {});
    // Its caption is the object name itself.
    AddDataTable = make("AddDataTable", tr("AddDataTable"), tr("Add Table"), tr("Add Data Table"));
    DeleteItemAct = make("DeleteItemAct", tr("DeleteItemAct"), tr("Delete"), tr("Delete the Selected Item "),
                         icons::Erase);
    Links = make("Links", tr("Links"), tr("Link Fields"), tr("Link Fields from one table to another"),
                 icons::Link);
    PointerAct = make("PointerAct", tr("PointerAct"), tr("Select"), tr("Select Items"), icons::Pointer);
    FilePrint1 = make("FilePrint1", tr("&Print"), tr("Print"), {});
    FilePrintSetup1 = make("FilePrintSetup1", tr("Print &Setup.."), tr("Setup Printer"), {});
    Help = make("Help", tr("&Help Contents"), tr("Help"), {}, icons::Help);
    Prev = make("Prev", tr("Previous"), tr("Previous SQL"), {}, icons::Prev);
    NextS = make("NextS", tr("Next"), tr("Next SQL"), {}, icons::Next);
    EditTable = make("EditTable", tr("Edit Results"), tr("Edit"), tr("Live SQL Results for editing"),
                     icons::EditTable);
    // Its shortcuts are set just below rather than through make.
    ExecSQL = make("ExecSQL", tr("Execute SQL"), tr("SQL"), tr("Generate SQL"), icons::ExecuteSql);
    // The keys SQL tools commonly run a query with.
    ExecSQL->setShortcuts({K(Qt::Key_F5), K(Qt::CTRL | Qt::Key_Return)});
    // Added after the shortcuts are set, giving a tool tip such as "SQL (F5, Ctrl+Return)".
    ExecSQL->setToolTip(ExecSQL->toolTip() + HintToolButton::shortcutSuffix(ExecSQL));
    // Image -1, since its icon comes from the style rather than the icon set.
    StopFetch = make("StopFetch", tr("Stop Reading Rows"), tr("Stop reading rows"),
                     tr("Stop reading the rows that are still arriving; those read so far stay"), -1,
                     K(Qt::SHIFT | Qt::Key_F5));
    StopFetch->setIcon(m_window->style()->standardIcon(QStyle::SP_BrowserStop));
    // With Shift+F5 this reads "Stop reading rows (Shift+F5)".
    StopFetch->setToolTip(StopFetch->toolTip() + HintToolButton::shortcutSuffix(StopFetch));
    // Starts disabled.
    StopFetch->setEnabled(false);
    FileExport =
        make("FileExport", tr("Export Data"), tr("Export"), tr("Export Data as ASCII"), icons::FileExport);
    SQLOpt = make("SQLOpt", tr("SQL Options"), tr("SQL Options"), tr("Set SQL Options"), icons::SqlOptions);
    EditSQL =
        make("EditSQL", tr("Edit SQL"), tr("SQL Form"), tr("SQL from Query By Example"), icons::EditSql);
    ZoomIn = make("ZoomIn", tr("Zoom In"), tr("Larger Page"), tr("Make Display Area Larger"), icons::ZoomIn);
    ZoomOut =
        make("ZoomOut", tr("ZoomOut"), tr("Reduce Page"), tr("Make display area smaller"), icons::ZoomOut);
    Connect = make("Connect", tr("Connection String"), tr("Set Connection Parameters"), {}, icons::Connect);
    RunSQL = make("RunSQL", tr("Run Query"), tr("Run Tarnwell"), {});
    KeepSession = make("KeepSession", tr("Keep Session Between Runs"), tr("Keep Session Between Runs"),
                       tr("Keep temp tables, SET options, USE and open transactions from one run to "
                          "the next"));
    // Checkable, so toggled and triggered carry the on or off state that MainForm passes on.
    KeepSession->setCheckable(true);

    // Previous, Next and both zoom commands start disabled.
    Prev->setEnabled(false);
    NextS->setEnabled(false);
    ZoomIn->setEnabled(false);
    ZoomOut->setEnabled(false);
}

QAction *MainActions::action(const QString &name) const
{
    // Only direct children are searched, so an action with the same name deeper in the window is
    // not found.
    return m_window->findChild<QAction *>(name, Qt::FindDirectChildrenOnly);
}
