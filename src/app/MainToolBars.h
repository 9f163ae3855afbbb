// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class HintToolButton;
class MainActions;
class QAction;
class QButtonGroup;
class QComboBox;
class QLabel;
class QMainWindow;
class QMenu;
class QToolBar;
class QWidget;
class TDBNavigate;

// The main window's menu and its two rows of tool bars, built from the actions. Buttons and
// labels carry the names other parts of the program look them up by.
class MainToolBars : public QObject
{
    Q_OBJECT
public:
    MainToolBars(QMainWindow *window, MainActions *actions);

    QToolBar *ToolBar2, *ToolBar3, *ToolBar6, *ToolBar1, *ToolBar4;

    // ToolBar2
    HintToolButton *ToolButton18, *ToolButton20, *LoadQueryBtn, *ToolButton22, *ExportResultsBtn;
    HintToolButton *ZoomInBtn, *ZoomOutBtn, *ApplicationFolderBtn, *CollapseToRibbonBtn, *ExpandWidthBtn,
        *ExpandHeightBtn, *ExpandWindowBtn;
    // ToolBar3 and ToolBar6
    HintToolButton *ToolButton5, *ToolButton2;
    QComboBox *InstanceNamesCb;
    QMenu *ConnectionsMenu = nullptr; // filled by the window's profile commands
    QLabel *Edit1;
    // ToolBar1
    HintToolButton *PrevBtn, *NextBtn, *ToolButton9, *ToolButton10, *ToolButton11;
    HintToolButton *SQLOptionsBtn, *AlwaysTickAllBtn, *EraseBtn;
    HintToolButton *LinkBtn, *PointerBtn, *EditBtn, *SQLVuBtn;
    QButtonGroup *ModeGroup;
    HintToolButton *Alarm1, *Alarm2;
    // ToolBar4
    HintToolButton *ExecuteSQLBtn;
    TDBNavigate *DBNavigate1;
    QLabel *RecordsLbl;
    HintToolButton *StopFetchBtn;
    HintToolButton *ToggleGridBtn;

    // ExecuteSQLBtn's tool tip on the results panel: what runs.
    static QString executeToolTip();

    // Menu items with a handler of their own.
    QAction *AboutMenuItem;
    QAction *CheckForProgramUpdates1;
    QAction *ToggleFieldnamecapturetoclipboard1;

private:
    HintToolButton *button(QToolBar *bar, const char *name, QAction *action, const QString &hint);
    HintToolButton *button(QToolBar *bar, const char *name, int image, const QString &hint);
    HintToolButton *modeButton(QToolBar *bar, const char *name, QAction *action, const QString &hint);
    void buildMenu(QMainWindow *window);
    QAction *menuItem(QMenu *menu, const QString &caption, QAction *action);

    MainActions *m_actions;
};
