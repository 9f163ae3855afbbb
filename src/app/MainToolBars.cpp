// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainToolBars.h"

#include "app/HintToolButton.h"
#include "app/MainActions.h"
#include "controls/DBNav.h"
#include "query/DataSource.h"
#include "ui/Icons.h"

#include <QAction>
#include <QActionGroup>
#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

namespace {

// Creates a tool bar that cannot be moved or floated, with 20x20 icons, and appends it to the top
// area. The name serves as both object name and window title. Bars appended one after another
// share a row until addToolBarBreak starts a new one.
QToolBar *makeBar(QMainWindow *window, const char *name)
{
    auto *bar = new QToolBar(window);
    bar->setObjectName(QLatin1String(name));
    bar->setWindowTitle(QLatin1String(name));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setIconSize(QSize(20, 20));
    window->addToolBar(Qt::TopToolBarArea, bar);
    return bar;
}

} // namespace

// The window is the QObject parent, so this object lives as long as the window. Every button and
// label is parented to its bar. The order of the makeBar calls fixes the layout: ToolBar2,
// ToolBar3 and ToolBar6 fill the first row, and ToolBar1 and ToolBar4 fill the second.
MainToolBars::MainToolBars(QMainWindow *window, MainActions *actions) : QObject(window), m_actions(actions)
{
    MainActions &a = *actions;

    // First row: file commands, zoom, then the buttons that size the window.
    ToolBar2 = makeBar(window, "ToolBar2");
    ToolButton18 = button(ToolBar2, "ToolButton18", a.FileExit1, tr("Exit"));
    ToolBar2->addSeparator();
    // Buttons built from an action take their icon, enabled state and click from it through
    // setDefaultAction. The string passed here is the button's own hint.
    ToolButton20 = button(ToolBar2, "ToolButton20", a.FileNew1, tr("Clear results and query lines"));
    LoadQueryBtn = button(ToolBar2, "LoadQueryBtn", a.FileOpen1, tr("Load a saved query"));
    ToolButton22 =
        button(ToolBar2, "ToolButton22", a.FileSaveAs1, tr("Save Query SQL to file for future retreival"));
    ExportResultsBtn = button(ToolBar2, "ExportResultsBtn", a.FileExport, tr("Export results "));
    ToolBar2->addSeparator();
    ToolBar2->addSeparator();
    ZoomInBtn = button(ToolBar2, "ZoomInBtn", a.ZoomIn, tr("Larger Page"));
    ZoomOutBtn = button(ToolBar2, "ZoomOutBtn", a.ZoomOut, tr("Reduce Page"));
    ToolBar2->addSeparator();
    // Buttons built from an image have no action, and nothing in this constructor connects their
    // clicks.
    ApplicationFolderBtn =
        button(ToolBar2, "ApplicationFolderBtn", icons::AppFolder, tr("Tarnwell Application Folder"));
    CollapseToRibbonBtn =
        button(ToolBar2, "CollapseToRibbonBtn", icons::CollapseRibbon, tr("Collapse window to Ribbon"));
    ExpandWidthBtn = button(ToolBar2, "ExpandWidthBtn", icons::ExpandWidth,
                            tr("Expand/Contract window width to Full or Normal"));
    ExpandHeightBtn = button(ToolBar2, "ExpandHeightBtn", icons::ExpandHeight,
                             tr("Expand/Contract window height to Full or Normal"));
    ExpandWindowBtn =
        button(ToolBar2, "ExpandWindowBtn", icons::ExpandWindow, tr("Expand/Contract to larger window"));

    // The connection button has a click handler of its own instead of the Connect action.
    ToolBar3 = makeBar(window, "ToolBar3");
    ToolButton5 = button(ToolBar3, "ToolButton5", icons::Connect, tr("Set Connection Parameters"));
    ToolBar3->addSeparator();
    // Fixed at 229 pixels wide so that the bar keeps its size whatever the names are. The window's
    // fillInstanceBox puts the discovered servers and then the saved connections into it. With
    // more than five entries the drop-down scrolls.
    InstanceNamesCb = new QComboBox(ToolBar3);
    InstanceNamesCb->setObjectName(QStringLiteral("InstanceNamesCb"));
    InstanceNamesCb->setFixedWidth(229);
    InstanceNamesCb->setFont(QFont(QStringLiteral("Arial"), 9));
    InstanceNamesCb->setMaxVisibleItems(5);
    ToolBar3->addWidget(InstanceNamesCb);

    ToolBar6 = makeBar(window, "ToolBar6");
    ToolButton2 = button(ToolBar6, "ToolButton2", icons::About, tr("Application information"));
    Edit1 = new QLabel(ToolBar6);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMinimumWidth(25);
    ToolBar6->addWidget(Edit1);

    // Everything appended after this break goes on a second row.
    window->addToolBarBreak(Qt::TopToolBarArea);

    ToolBar1 = makeBar(window, "ToolBar1");
    PrevBtn = button(ToolBar1, "PrevBtn", a.Prev, tr("Previous Tarnwell"));
    NextBtn = button(ToolBar1, "NextBtn", a.NextS, tr("Next Tarnwell"));
    ToolBar1->addSeparator();
    ToolButton9 = button(ToolBar1, "ToolButton9", a.EditCut1, QString());
    ToolButton10 = button(ToolBar1, "ToolButton10", a.EditCopy1, QString());
    ToolButton11 = button(ToolBar1, "ToolButton11", a.EditPaste1, QString());
    ToolBar1->addSeparator();
    SQLOptionsBtn = button(ToolBar1, "SQLOptionsBtn", a.SQLOpt, tr("Set SQL Options"));
    AlwaysTickAllBtn = button(ToolBar1, "AlwaysTickAllBtn", icons::TickAll,
                              tr("Always Tick All on/off when selecting tables"));
    AlwaysTickAllBtn->setCheckable(true);
    EraseBtn = button(ToolBar1, "EraseBtn", icons::Erase, tr("Erase selected item or object"));
    // Starts disabled. PanelSwitcher sets its enabled state on each panel switch.
    EraseBtn->setEnabled(false);
    // Must exist before the modeButton calls below, since each one adds its button here. Because
    // the group is exclusive, checking EditBtn or SQLVuBtn in PanelSwitcher unchecks the other
    // mode buttons.
    ModeGroup = new QButtonGroup(this);
    ModeGroup->setObjectName(QStringLiteral("ModeGroup"));
    ModeGroup->setExclusive(true);
    LinkBtn = modeButton(ToolBar1, "LinkBtn", a.Links, tr("Drag Items mode"));
    PointerBtn = modeButton(ToolBar1, "PointerBtn", a.PointerAct, tr("Select Items mode"));
    EditBtn = modeButton(ToolBar1, "EditBtn", a.EditTable, tr("Show Query Form"));
    SQLVuBtn = modeButton(ToolBar1, "SQLVuBtn", a.EditSQL, tr("Show Design Table Form"));
    ToolBar1->addSeparator();
    // The indicators sit in a holder so that they can be hidden and shown as plain widgets.
    auto *alarms = new QWidget(ToolBar1);
    alarms->setObjectName(QStringLiteral("AlarmHolder"));
    auto *alarmLayout = new QHBoxLayout(alarms);
    alarmLayout->setContentsMargins(0, 0, 0, 0);
    Alarm1 = new HintToolButton(QStringLiteral("Alarm1"), alarms);
    Alarm1->setIcon(icons::icon(icons::AlarmWrong));
    Alarm1->setOwnHint(tr("Something has gone wrong indicator"));
    Alarm2 = new HintToolButton(QStringLiteral("Alarm2"), alarms);
    Alarm2->setIcon(icons::icon(icons::AlarmFine));
    Alarm2->setOwnHint(tr("Everything is fine indicator"));
    // Hidden indicators keep their room, so the bands to their right never move when one shows.
    for (HintToolButton *alarm : {Alarm1, Alarm2}) {
        QSizePolicy policy = alarm->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        alarm->setSizePolicy(policy);
        alarmLayout->addWidget(alarm);
    }
    // Both indicators start hidden. Because they retain their size, the holder is as wide at start
    // as when one of them shows.
    Alarm1->hide();
    Alarm2->hide();
    ToolBar1->addWidget(alarms);

    ToolBar4 = makeBar(window, "ToolBar4");
    // The second argument to setOwnHint is the tool tip. PanelSwitcher::EditTableExecute sets the
    // same pair again when the results panel comes to the front.
    ExecuteSQLBtn = button(ToolBar4, "ExecuteSQLBtn", a.ExecSQL, tr("Execute the SQL statement"));
    ExecuteSQLBtn->setShortcutsInToolTip(true);
    ExecuteSQLBtn->setOwnHint(ExecuteSQLBtn->ownHint(), executeToolTip());
    // A flat navigator, 230 by 22. PanelSwitcher enables it for the results panel and disables it
    // for the design panel.
    DBNavigate1 = new TDBNavigate(ToolBar4);
    DBNavigate1->setObjectName(QStringLiteral("DBNavigate1"));
    DBNavigate1->SetFlat(true);
    DBNavigate1->SetBounds(0, 0, 230, 22);
    ToolBar4->addWidget(DBNavigate1);
    ToolBar4->addSeparator();
    // PanelSwitcher clears this label on every panel switch.
    RecordsLbl = new QLabel(ToolBar4);
    RecordsLbl->setObjectName(QStringLiteral("RecordsLbl"));
    RecordsLbl->setStyleSheet(QStringLiteral("color: blue; font-weight: bold;"));
    ToolBar4->addWidget(RecordsLbl);
    StopFetchBtn = button(ToolBar4, "StopFetchBtn", a.StopFetch, tr("Stop reading the rows that are still arriving"));
    // Gives assistive tools the action's text as the button's name.
    StopFetchBtn->setAccessibleName(a.StopFetch->text());
    ToggleGridBtn = button(ToolBar4, "ToggleGridBtn", icons::ToggleGrid,
                           tr("Toggle column width display for wide strings"));
    ToggleGridBtn->setCheckable(true);

    // Built last. It reads m_actions, which the initializer list has already set.
    buildMenu(window);
}

HintToolButton *MainToolBars::button(QToolBar *bar, const char *name, QAction *action, const QString &hint)
{
    auto *result = new HintToolButton(QLatin1String(name), bar);
    result->setDefaultAction(action);
    result->setOwnHint(hint);
    bar->addWidget(result);
    return result;
}

// Unlike button, this does not call setDefaultAction: the action is tied in through linkGrouped.
// ModeGroup must already exist.
HintToolButton *MainToolBars::modeButton(QToolBar *bar, const char *name, QAction *action,
                                         const QString &hint)
{
    auto *result = new HintToolButton(QLatin1String(name), bar);
    result->setOwnHint(hint);
    result->linkGrouped(action);
    ModeGroup->addButton(result);
    bar->addWidget(result);
    return result;
}

HintToolButton *MainToolBars::button(QToolBar *bar, const char *name, int image, const QString &hint)
{
    auto *result = new HintToolButton(QLatin1String(name), bar);
    result->setIcon(icons::icon(image));
    result->setOwnHint(hint);
    bar->addWidget(result);
    return result;
}

// Appending the shortcut after a tab makes the menu show it at the right of the entry. The item
// itself has no shortcut, so the keys fire only the original action, once. For example, an action
// with shortcut Ctrl+O and the caption "&Open query" gives the text "&Open query\tCtrl+O". Only
// the enabled state is mirrored, not a checked state.
QAction *MainToolBars::menuItem(QMenu *menu, const QString &caption, QAction *action)
{
    // A menu entry with a caption of its own that runs the action and follows its enabled state.
    QString text = caption;
    if (!action->shortcut().isEmpty())
        text += QLatin1Char('\t') + action->shortcut().toString(QKeySequence::NativeText);
    QAction *item = menu->addAction(action->icon(), text);
    // For example, an action named "FileNew1" gives "FileNew1MenuItem". The item gets its own
    // name, distinct from the action's.
    item->setObjectName(action->objectName() + QStringLiteral("MenuItem"));
    item->setStatusTip(action->statusTip());
    item->setToolTip(action->toolTip());
    item->setEnabled(action->isEnabled());
    // The item is the context object, so this connection ends when the item is deleted.
    connect(action, &QAction::changed, item, [item, action] { item->setEnabled(action->isEnabled()); });
    connect(item, &QAction::triggered, action, [action] { action->trigger(); });
    return item;
}

// Builds the File, Edit, Connections, Activity and Information menus, in that order, on the
// window's menu bar.
void MainToolBars::buildMenu(QMainWindow *window)
{
    MainActions &a = *m_actions;
    QMenuBar *bar = window->menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));

    QMenu *file = bar->addMenu(tr("&File"));
    file->setObjectName(QStringLiteral("FileMenu"));
    menuItem(file, tr("&New query"), a.FileNew1);
    menuItem(file, tr("&Open query"), a.FileOpen1);
    menuItem(file, tr("&Save query"), a.FileSave1);
    menuItem(file, tr("Save query &As..."), a.FileSaveAs1);
    menuItem(file, tr("Export Data"), a.FileExport);
    file->addSeparator();
    menuItem(file, tr("E&xit"), a.FileExit1);

    QMenu *edit = bar->addMenu(tr("&Edit"));
    edit->setObjectName(QStringLiteral("EditMenu"));
    // The edit entries reuse the action's own text as their caption.
    menuItem(edit, a.EditCut1->text(), a.EditCut1);
    menuItem(edit, a.EditCopy1->text(), a.EditCopy1);
    menuItem(edit, a.EditPaste1->text(), a.EditPaste1);
    edit->addSeparator();
    menuItem(edit, tr("SQL Options"), a.SQLOpt);
    edit->addAction(a.KeepSession); // itself, so that the menu shows its tick

    // Left empty here. ProfileCommands::rebuildMenu clears it and adds its entries each time the
    // saved connections change.
    ConnectionsMenu = bar->addMenu(tr("&Connections"));
    ConnectionsMenu->setObjectName(QStringLiteral("ConnectionsMenu"));

    QMenu *activity = bar->addMenu(tr("&Activity"));
    activity->setObjectName(QStringLiteral("ActivityMenu"));
    menuItem(activity, tr("Show Results Panel"), a.EditTable);
    menuItem(activity, tr("Show SQL Design Panel"), a.EditSQL);
    // A plain checkable action. Nothing here connects a handler to it.
    ToggleFieldnamecapturetoclipboard1 =
        activity->addAction(tr("Toggle Field Name capture to clipboard On/Off"));
    ToggleFieldnamecapturetoclipboard1->setObjectName(QStringLiteral("ToggleFieldnamecapturetoclipboard1"));
    ToggleFieldnamecapturetoclipboard1->setCheckable(true);
    menuItem(activity, tr("Stop Reading Rows"), a.StopFetch);
    // With ExclusiveOptional, the group's only action can still be unchecked by triggering it
    // again. A plain Exclusive group would keep a checked action checked.
    auto *group1 = new QActionGroup(this);
    group1->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    group1->addAction(ToggleFieldnamecapturetoclipboard1);

    QMenu *info = bar->addMenu(tr("&Information"));
    info->setObjectName(QStringLiteral("InformationMenu"));
    AboutMenuItem = info->addAction(icons::icon(icons::About), tr("&About..."));
    AboutMenuItem->setObjectName(QStringLiteral("About1"));
    AboutMenuItem->setStatusTip(tr("Show program information"));
    AboutMenuItem->setToolTip(tr("Show program information"));
    CheckForProgramUpdates1 = info->addAction(tr("Check For Program Updates"));
    CheckForProgramUpdates1->setObjectName(QStringLiteral("CheckForProgramUpdates1"));
}

// Static because PanelSwitcher also needs it to restore the execute tool tip when the results
// panel returns.
QString MainToolBars::executeToolTip()
{
    return tr("Execute the SQL statement; with text selected, only the selection");
}
