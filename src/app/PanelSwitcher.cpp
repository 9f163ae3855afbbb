// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PanelSwitcher.h"

#include "app/HintToolButton.h"
#include "app/MainActions.h"
#include "app/MainToolBars.h"
#include "controls/DBNav.h"
#include "designer/MDIViewChild.h"
#include "query/DataSource.h"
#include "query/SQLEditForm.h"

#include <QAction>
#include <QLabel>

PanelSwitcher::PanelSwitcher(MainActions *actions, MainToolBars *bars, TSQLEditForm *queryForm,
                             TMDIViewChild *designer, QObject *parent)
    : QObject(parent), m_actions(actions), m_bars(bars), m_queryForm(queryForm), m_designer(designer)
{
}

// This uses isVisible, so it is also false while the main window itself is hidden.
bool PanelSwitcher::resultsPanelActive() const
{
    return m_queryForm->isVisible();
}

void PanelSwitcher::EditTableExecute()
{
    m_bars->RecordsLbl->clear();
    emit resultsPanelShown();
    m_bars->DBNavigate1->setEnabled(true);
    m_bars->EditBtn->setChecked(true);
    m_designer->hide();
    m_queryForm->show();
    m_queryForm->raise();
    // The order of these two calls matters, because both set EraseBtn and AlwaysTickAllBtn and the
    // second call wins. The results panel therefore ends with Erase disabled and Tick All enabled.
    // AddDataTable is enabled by the first call, then disabled by the second. EditSQLExecute runs
    // the same calls with the opposite values, which leaves Erase and AddDataTable enabled.
    SQLDataActive(true);
    SQLEditActive(false);
    m_bars->ExecuteSQLBtn->setOwnHint(tr("Execute the SQL statement"), MainToolBars::executeToolTip());
}

void PanelSwitcher::EditSQLExecute()
{
    m_bars->RecordsLbl->clear();
    // The navigator only applies to result rows, so it is disabled while the designer is in front.
    m_bars->DBNavigate1->setEnabled(false);
    m_bars->SQLVuBtn->setChecked(true);
    m_designer->show();
    m_designer->raise();
    m_queryForm->hide();
    SQLDataActive(false);
    SQLEditActive(true);
    m_bars->ExecuteSQLBtn->setOwnHint(tr("Generate the SQL statement"));
}

void PanelSwitcher::SQLDataActive(bool Value)
{
    MainActions &a = *m_actions;
    for (QAction *action : {a.AddDataTable, a.FileOpen1, a.FileSaveAs1, a.FileSave1, a.FileExport})
        action->setEnabled(Value);
    m_bars->EraseBtn->setEnabled(Value);
    m_bars->AlwaysTickAllBtn->setEnabled(!Value);
}

void PanelSwitcher::SQLEditActive(bool Value)
{
    MainActions &a = *m_actions;
    for (QAction *action : {a.PointerAct, a.Links, a.ZoomIn, a.ZoomOut, a.AddDataTable, a.DeleteItemAct})
        action->setEnabled(Value);
    m_bars->EraseBtn->setEnabled(Value);
    m_bars->AlwaysTickAllBtn->setEnabled(!Value);
}
