// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/ActivationRule.h"
#include "app/WindowSizer.h"
#include "runner/RunSettings.h"

#include <QMainWindow>
#include <QStringList>
#include <functional>
#include <memory>
#include <thread>

class BlinkTimer;
class ColourBand;
class ConnectionController;
class EditCommands;
class HelpWindow;
class MainActions;
class MainToolBars;
class PanelSwitcher;
class ProfileCommands;
class ProgramUpdates;
class ProgressFacility;
class QLabel;
class QToolButton;
class QWidget;
class TAppModify;
class TCnnForm;
class TConnectionForm;
class TMDIViewChild;
class TPleaseWait;
class TSQLEditForm;
class TXTreeView;
namespace schema {
class SchemaTree;
}
namespace exporting {
class ExportCommands;
}
namespace completion {
class SchemaCache;
}
namespace query {
class QueryCommands;
}
namespace ui {
class ClickLabel;
}

// Where the main window finds its settings and servers; tests point these at their own places.
struct MainFormOptions
{
    QStringList arguments; // the command line without the program name
    QString appFolder;     // the program's folder; default: the executable's folder
    QString configHome;    // the user's configuration folder; default: $XDG_CONFIG_HOME or ~/.config
    // Server discovery; default: the data-access layer's, with the settings file's sources.
    std::function<void(QStringList &names)> discovery;
    int loginTimeout = 15; // seconds; the longest a connect keeps the window busy
};

// The program's one main window: menu, tool bars, schema tree, the hosted panels and the status
// line. It wires widgets to the plain pieces that do the work (connection controller, panel
// switcher, window sizer, progress facility).
class TMainForm : public QMainWindow
{
    Q_OBJECT
public:
    explicit TMainForm(const MainFormOptions &options = {}, QWidget *parent = nullptr);
    ~TMainForm() override;

    static TMainForm *instance(); // the one main window, or null

    QString settingsPath() const;
    bool startupDone() const { return m_startupDone; }
    // True from the start of server discovery until its answer has filled the instance box.
    bool discoveryPending() const { return m_discoveryPending; }

    // Start-up, run once after the window is first shown, then at every activation. While a
    // server call runs, the activation's settings steps wait for its end (they may close the
    // connection it uses).
    void FormShow();
    void FormActivate();

    bool resultsPanelActive() const;
    // True while one of the window-size buttons has the window stretched over its screen.
    bool windowExpanded() const;

    // Monitors for the window-size buttons: the one nearest the mouse, the one the window is on.
    void setScreenRects(std::function<QRect()> mouseScreen, std::function<QRect()> windowScreen);

    // The plain pieces others work with; widgets are found by their object names, as a user
    // finds them by sight.
    ConnectionController *connection() const { return m_controller.get(); }
    // The query commands: the result query, its data source, the current file.
    query::QueryCommands *queryCommands() const { return m_query; }
    // The saved connections: the Connections menu, the recent list, connecting with a profile.
    ProfileCommands *profileCommands() const { return m_profiles; }
    static const QString NoSettingsText;

    // The SQL options in effect (FAlive, FResult, FComplex, ...), as "Set SQL Options" left them.
    const RunSettings &runSettings() const { return m_runSettings; }

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Asks for the servers on a thread of its own: start-up never waits for the name look-ups,
    // the browser's answers or the configuration tools asked. The instance box fills in when the
    // answer comes.
    void ListAvailableSQLServers();
    void ConnectExecute();
    void InstanceNamesCbSelect();
    void EditTableExecute();
    void EditSQLExecute();
    void SQLDataActive(bool Value);
    void SQLEditActive(bool Value);

    void ProvideProgressBar(const QString &Value, int AMax, int AStep, bool StopBtn);
    bool StepProgress();
    void DestroyProgressBar();
    void DoClick();

    void CollapseToRibbonBtnClick();
    void ExpandHeightBtnClick();
    void ExpandWidthBtnClick();
    void ExpandWindowBtnClick();
    void PaneledButton1Click();
    void ZoomInExecute();
    void ZoomOutExecute();
    void LinksExecute();
    void PointerActExecute();
    void DeleteItemActExecute();
    void ApplicationFolderBtnClick();
    void HelpContents();
    void HelpAbout();
    void CheckForProgramUpdates1Click();
    void KeepSessionClick(bool on);
    // The settings file without its password, written by the program itself: "" or why not.
    QString removeSettingsPassword(const QString &path);

    void buildPanels();
    void createQueryCommands();
    void wireDesigner();
    void wireExport();
    void wireScripts();
    void wire();
    void setCurrentDatabaseText(const QString &name);
    void applyFrame(const QRect &frame);
    QRect mouseScreenRect() const;
    QRect windowScreenRect() const;
    void startup();
    void placeFirstFocus();
    void showInstances(const QStringList &names);
    // The instance box: the servers found, then the saved connections.
    void fillInstanceBox();
    // The window's title and the status line's ConnectionLbl: the server and database in use
    // (and the saved connection's name).
    void showConnectionInUse();

    MainFormOptions m_options;
    MainActions *m_actions = nullptr;
    MainToolBars *m_bars = nullptr;
    std::unique_ptr<ConnectionController> m_controller;
    schema::SchemaTree *m_schemaTree = nullptr;
    query::QueryCommands *m_query = nullptr;
    exporting::ExportCommands *m_export = nullptr;
    ProfileCommands *m_profiles = nullptr;
    QStringList m_servers; // the instance box's servers, as discovery found them
    PanelSwitcher *m_panels = nullptr;
    ProgressFacility *m_progress = nullptr;
    BlinkTimer *m_blink = nullptr;
    EditCommands *m_editCommands = nullptr;
    completion::SchemaCache *m_schemaNames = nullptr;
    HelpWindow *m_help = nullptr;
    std::unique_ptr<ProgramUpdates> m_updates;
    WindowSizer m_sizer;
    ActivationRule m_activation;
    std::function<QRect()> m_mouseScreen;
    std::function<QRect()> m_windowScreen;
    bool m_shown = false;
    bool m_startupDone = false;
    bool m_activationWaiting = false;
    bool m_discoveryPending = false;
    std::thread m_discovery;

    TXTreeView *m_treeView = nullptr;
    QWidget *m_panel1 = nullptr;
    QToolButton *m_paneledButton = nullptr;
    TMDIViewChild *m_mainView = nullptr;
    TSQLEditForm *m_sqlEditForm = nullptr;
    TConnectionForm *m_connectionForm = nullptr;
    TCnnForm *m_cnnForm = nullptr;
    TPleaseWait *m_pleaseWait = nullptr;
    TAppModify *m_appModify = nullptr;
    // A lasting remark in the status line: what to do first, what a run left out.
    QLabel *m_statusNote = nullptr;
    ui::ClickLabel *m_modeLabel = nullptr; // "Read-only" or "Live"; a click switches
    QLabel *m_tranLabel = nullptr;         // "Transaction open", after a run that left one
    QLabel *m_connectionLabel = nullptr;   // "server / database" in use
    ColourBand *m_band = nullptr;          // the saved connection's colour over the panels

    // The schema tree keeps the tick-all switch, the query commands the history and the current
    // file, the export options their dialog; the window keeps only what nothing else owns.
    RunSettings m_runSettings;
    // What start-up found out about the system and the program.
    QString OStypeStr;
    bool fIs64bitOS = false;
    int fAppBitness = 0, fOSbitness = 0;
    QString fApplicationFolder;
    bool fUpdateAvailable = false;
};
