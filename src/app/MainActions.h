// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QKeySequence>
#include <QObject>

class QAction;
class QWidget;

// Every command of the main window as a named QAction: text = caption (with its accelerator),
// tool tip = short hint, status tip = long hint (the short hint when there is no long one),
// shortcut and picture. Other parts of the program find an action by its name and connect to it.
class MainActions : public QObject
{
    Q_OBJECT
public:
    explicit MainActions(QWidget *window);

    QAction *action(const QString &name) const; // null for an unknown name

    QAction *FileNew1, *FileOpen1, *FileClose1, *FileSave1, *FileSaveAs1, *FileExit1;
    QAction *EditCut1, *EditCopy1, *EditPaste1;
    QAction *WindowCascade1, *WindowTileHorizontal1, *WindowTileVertical1, *WindowMinimizeAll1,
        *WindowArrangeAll1;
    QAction *HelpAbout1, *AddDataTable, *DeleteItemAct, *Links, *PointerAct;
    QAction *FilePrint1, *FilePrintSetup1, *Help, *Prev, *NextS;
    QAction *EditTable, *ExecSQL, *FileExport, *SQLOpt, *EditSQL, *ZoomIn, *ZoomOut;
    QAction *StopFetch; // ends the reading of rows that still arrive
    QAction *Connect, *RunSQL;
    QAction *KeepSession; // checkable: runs share one connection

private:
    QAction *make(const char *name, const QString &caption, const QString &shortHint, const QString &longHint,
                  int image = -1, const QKeySequence &shortcut = {});
    QWidget *m_window;
};
