// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class MainActions;
class MainToolBars;
class QWidget;
class TMDIViewChild;
class TSQLEditForm;

// Switches the client area between the results panel (the query form) and the design panel
// (the designer) and enables the commands that belong to the panel in front.
class PanelSwitcher : public QObject
{
    Q_OBJECT
public:
    PanelSwitcher(MainActions *actions, MainToolBars *bars, TSQLEditForm *queryForm, TMDIViewChild *designer,
                  QObject *parent = nullptr);

    // The results panel is active exactly when the query form is visible.
    bool resultsPanelActive() const;

    void EditTableExecute();
    void EditSQLExecute();
    void SQLDataActive(bool Value);
    void SQLEditActive(bool Value);

signals:
    // Switching to the results panel closes the schema connection.
    void resultsPanelShown();

private:
    MainActions *m_actions;
    MainToolBars *m_bars;
    TSQLEditForm *m_queryForm;
    TMDIViewChild *m_designer;
};
