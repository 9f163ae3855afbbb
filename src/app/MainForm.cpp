// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainForm.h"

#include "app/BlinkTimer.h"
#include "app/ColourBand.h"
#include "app/ConnectionController.h"
#include "app/EditCommands.h"
#include "app/HelpWindow.h"
#include "app/HintToolButton.h"
#include "app/MainActions.h"
#include "app/MainToolBars.h"
#include "app/OSInfo.h"
#include "app/PanelSwitcher.h"
#include "app/PleaseWait.h"
#include "app/ProfileCommands.h"
#include "app/ProgramUpdates.h"
#include "app/ProgressFacility.h"
#include "app/TabEnter.h"
#include "completion/SchemaCache.h"
#include "connection/CnnForm.h"
#include "connection/ConnectionForm.h"
#include "controls/DBNav.h"
#include "db/DataSet.h"
#include "designer/MDIViewChild.h"
#include "editor/EntryCompletion.h"
#include "editor/SqlEditor.h"
#include "editor/SqlEntryPane.h"
#include "exportmenu/ExportCommands.h"
#include "query/EntryText.h"
#include "query/QueryCommands.h"
#include "query/SQLEditForm.h"
#include "schema/SchemaTree.h"
#include "schema/ScriptMenu.h"
#include "schema/XTreeView.h"
#include "settings/EnvStrings.h"
#include "settings/SettingsLocation.h"
#include "ui/ClickLabel.h"
#include "ui/Icons.h"
#include "ui/Interaction.h"
#include "viewers/FieldViewers.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// Builds the main window: its status line, its panels, the connection controller with the schema
// tree over it, and the wiring of every action and button to its handler. The order of
// construction matters. buildPanels makes m_treeView, m_sqlEditForm and m_mainView before the
// controller, the schema tree and the PanelSwitcher use them, and createQueryCommands makes
// m_query before wireDesigner and wire refer to it. theMainForm points at the one window built,
// for instance(), until that window's destructor clears it.
TMainForm *theMainForm = nullptr;
}

// Cleared from the status note when the first database is shown, but only while the note still
// holds exactly this text.
const QString TMainForm::NoSettingsText = QStringLiteral(
    "No SQLBackend.ini found: choose a server in the instance box or press the connection button");

TMainForm *TMainForm::instance()
{
    // Null before the window is constructed and after it is destroyed.
    return theMainForm;
}

TMainForm::TMainForm(const MainFormOptions &options, QWidget *parent)
    : QMainWindow(parent), m_options(options)
{
    theMainForm = this;
    // Empty options fall back to the program's folder and to the default settings home.
    if (m_options.appFolder.isEmpty())
        m_options.appFolder = QCoreApplication::applicationDirPath();
    if (m_options.configHome.isEmpty())
        m_options.configHome = connection::SettingsLocation::defaultConfigHome();

    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Tarnwell"));
    setWindowIcon(icons::icon(icons::Program));
    QPalette background = palette();
    background.setColor(QPalette::Window, QColor(213, 228, 242));
    setPalette(background);

    m_actions = new MainActions(this);
    m_bars = new MainToolBars(this, m_actions);
    auto *status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusLine"));
    status->setSizeGripEnabled(false); // until the first progress bar has been removed
    setStatusBar(status);
    m_statusNote = new QLabel(status);
    m_statusNote->setObjectName(QStringLiteral("StatusNote"));
    // Permanent, so that neither hover hints nor the grid's read-only remark hide it.
    status->addPermanentWidget(m_statusNote);
    m_modeLabel = new ui::ClickLabel(status);
    m_modeLabel->setObjectName(QStringLiteral("ModeLbl"));
    m_modeLabel->setFrameShape(QFrame::StyledPanel);
    status->addPermanentWidget(m_modeLabel);
    m_tranLabel = new QLabel(status);
    m_tranLabel->setObjectName(QStringLiteral("TranLbl"));
    m_tranLabel->setAccessibleName(tr("Transaction state"));
    status->addPermanentWidget(m_tranLabel);
    m_connectionLabel = new QLabel(status);
    m_connectionLabel->setObjectName(QStringLiteral("ConnectionLbl"));
    m_connectionLabel->setAccessibleName(tr("Connection in use"));
    status->addPermanentWidget(m_connectionLabel);
    // A stopped connect, database switch or tree listing is remarked on here, not in a box.
    ui::setNoticeSink([this](const QString &text) { m_statusNote->setText(text); });
    m_progress = new ProgressFacility(status, this);
    // Blinks the connect button, which wire() connects to ConnectExecute like the Connect action.
    m_blink = new BlinkTimer(m_bars->ToolButton5, this);
    m_blink->setObjectName(QStringLiteral("BlinkTimer"));

    m_cnnForm = new TCnnForm(this);
    m_cnnForm->setObjectName(QStringLiteral("CnnForm"));
    m_pleaseWait = new TPleaseWait(this);
    // Must come before the controller, which needs m_treeView.
    buildPanels();

    // Owned by the unique_ptr, not by Qt's parent chain, so the destructor decides when it goes.
    m_controller = std::make_unique<ConnectionController>(m_treeView);
    m_controller->setLoginTimeout(m_options.loginTimeout);
    // The schema tree reads through the first connection, with the fields query and the users
    // query.
    m_schemaTree = new schema::SchemaTree(m_treeView, &m_controller->ADODatabase1(), &m_controller->ADOQuery1(),
                                          &m_controller->SpUsers(), m_controller.get(), this);
    // Its parent is the client area that buildPanels names "ClientArea".
    m_connectionForm = new TConnectionForm(m_controller.get(), m_bars->InstanceNamesCb,
                                         centralWidget()->findChild<QWidget *>(QStringLiteral("ClientArea")));
    m_connectionForm->setObjectName(QStringLiteral("ConnectionForm"));
    m_connectionForm->hide();
    // That layout is the QGridLayout buildPanels gave the client area; the form shares row 1 with
    // the hosted forms, under the band.
    static_cast<QGridLayout *>(m_connectionForm->parentWidget()->layout())->addWidget(m_connectionForm, 1, 0);
    if (m_options.discovery)
        m_connectionForm->setDiscovery(m_options.discovery);
    // A string from the connection dialog takes the same path as every other change of server.
    m_cnnForm->setChangeConnection([this](const QString &connStr) { m_controller->ChangeConnection(connStr); });
    m_profiles = new ProfileCommands(this, m_controller.get(), m_bars->ConnectionsMenu, m_options.configHome);
    // Gives the profile commands the settings file's path and a way to remove its stored password.
    m_profiles->setSettingsFile([this] { return settingsPath(); },
                                [this](const QString &path) { return removeSettingsPassword(path); });
    fillInstanceBox();

    m_panels = new PanelSwitcher(m_actions, m_bars, m_sqlEditForm, m_mainView, this);
    // Must precede wireDesigner, wireExport and wire, which all use m_query.
    createQueryCommands();
    wireDesigner();
    wireExport();
    wireScripts();
    m_editCommands = new EditCommands(m_actions->EditCut1, m_actions->EditCopy1, m_actions->EditPaste1, this);
    // The SQL entry's own commands (find, go to line, comment) follow the Edit menu's items.
    if (auto *edit = menuBar()->findChild<QMenu *>(QStringLiteral("EditMenu"))) {
        edit->addSeparator();
        edit->addActions(m_sqlEditForm->SQLEntryPane()->commands());
    }
    // Completion reads the schema's names off the window's thread, per database: the database
    // shown is read ahead, and a rebuilt tree (a new connection) has them read again.
    m_schemaNames = new completion::SchemaCache([this] { return m_controller->ADODatabase1().connectionString(); }, this);
    m_schemaNames->setObjectName(QStringLiteral("SchemaNames"));
    m_sqlEditForm->SQLEntryPane()->completion()->setNames(
            [this] { return m_schemaNames->names(m_controller->currentDataBase()); });
    // A new server node means every database's names are read again.
    connect(m_controller.get(), &ConnectionController::treeRebuilt, m_schemaNames, &completion::SchemaCache::refresh);
    // Called for its read-ahead; the answer is dropped here.
    connect(m_controller.get(), &ConnectionController::currentDatabaseShown, m_schemaNames,
            [this](const QString &database) { m_schemaNames->names(database); });
    m_appModify = new TAppModify(this, this);
    m_updates = std::make_unique<ProgramUpdates>(
        m_options.appFolder, QFileInfo(QCoreApplication::applicationFilePath()).fileName(),
        QStringLiteral(TARNWELL_VERSION));
    m_mouseScreen = [this] { return mouseScreenRect(); };
    m_windowScreen = [this] { return windowScreenRect(); };
    // Last, after every object it connects exists.
    wire();

    // Window creation: the results panel's commands, select mode in the designer.
    m_bars->PointerBtn->setChecked(true);
    m_bars->EditBtn->setChecked(true);
    SQLDataActive(true);
    SQLEditActive(false);
    m_blink->setEnabled(true); // blinks until a connection is configured

    resize(984, 556);
}

TMainForm::~TMainForm()
{
    // Dropped first, so that late notices no longer reach the status label being destroyed.
    ui::setNoticeSink({});
    // Discovery ends within its own time limit; its queued answer dies with the window.
    if (m_discovery.joinable())
        m_discovery.join();
    // The tree's loader refers to the connections; let it go first.
    delete m_schemaTree;
    m_schemaTree = nullptr;
    // Cleared only while it still points at this window.
    if (theMainForm == this)
        theMainForm = nullptr;
}

void TMainForm::buildPanels()
{
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("CentralArea"));
    auto *row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto *strip = new QWidget(central);
    strip->setObjectName(QStringLiteral("AdvPanel1"));
    // A 10-pixel strip whose single checkable "<" button wire() connects to PaneledButton1Click.
    strip->setFixedWidth(10);
    strip->setAutoFillBackground(true);
    QPalette stripColour = strip->palette();
    stripColour.setColor(QPalette::Window, QColor(224, 237, 224));
    strip->setPalette(stripColour);
    auto *stripLayout = new QVBoxLayout(strip);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    m_paneledButton = new QToolButton(strip);
    m_paneledButton->setObjectName(QStringLiteral("PaneledButton1"));
    m_paneledButton->setCheckable(true);
    m_paneledButton->setText(QStringLiteral("<"));
    m_paneledButton->setAutoRaise(true);
    m_paneledButton->setFixedWidth(10);
    stripLayout->addWidget(m_paneledButton);
    stripLayout->addStretch();
    row->addWidget(strip);

    auto *splitter = new QSplitter(Qt::Horizontal, central);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    splitter->setHandleWidth(2);
    // Neither pane can be dragged down to nothing.
    splitter->setChildrenCollapsible(false);
    m_panel1 = new QWidget(splitter);
    m_panel1->setObjectName(QStringLiteral("Panel1"));
    auto *treeLayout = new QVBoxLayout(m_panel1);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    m_treeView = new TXTreeView(m_panel1);
    m_treeView->setObjectName(QStringLiteral("TreeView1"));
    m_treeView->setHeaderHidden(true);
    m_treeView->setFont(QFont(QStringLiteral("Arial"), 9));
    m_treeView->setStyleSheet(QStringLiteral("#TreeView1 { background-color: rgb(247,253,253); }"));
    treeLayout->addWidget(m_treeView);

    auto *client = new QWidget(splitter);
    // This name is how the constructor finds the area for the connection form.
    client->setObjectName(QStringLiteral("ClientArea"));
    auto *stack = new QGridLayout(client);
    stack->setContentsMargins(0, 0, 0, 0);
    // The hosted forms share one cell; the one in front is raised, the others keep their own
    // visibility (the query form's visibility says which panel is active).
    m_mainView = new TMDIViewChild(client);
    m_mainView->setObjectName(QStringLiteral("MainView"));
    m_mainView->setWindowTitle(QStringLiteral("Main View"));
    // The designer starts in data entry type 0, as File New sets it again later.
    m_mainView->setDataEntryType(0);
    // The band over every panel, the panels beneath it.
    m_band = new ColourBand(client);
    // The band takes row 0; every hosted form shares row 1 beneath it.
    stack->addWidget(m_band, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(m_mainView, 1, 0);
    // The result grid opens the field viewers through the query folder's interface.
    static viewers::FieldViewerLauncher fieldViewers;
    // The launcher is static, so the pointer given to the query folder stays valid for the whole
    // program.
    query::FieldViewerOpener::setInstance(&fieldViewers);
    m_sqlEditForm = new TSQLEditForm(client);
    m_sqlEditForm->setObjectName(QStringLiteral("SQLEditForm"));
    stack->addWidget(m_sqlEditForm, 1, 0);
    m_sqlEditForm->lower(); // in front only from the first activation on

    splitter->addWidget(m_panel1);
    splitter->addWidget(client);
    // Extra width goes to the client area; the start sizes 400 and 584 add up to the window's
    // width of 984 set in the constructor.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({400, 584});
    row->addWidget(splitter, 1);
    setCentralWidget(central);
}

void TMainForm::wire()
{
    MainActions &a = *m_actions;
    MainToolBars &b = *m_bars;
    // Turns a member handler into a slot that runs it inside ui::guarded.
    const auto guard = [this](void (TMainForm::*handler)()) {
        return [this, handler] { ui::guarded([this, handler] { (this->*handler)(); }); };
    };
    connect(a.FileExit1, &QAction::triggered, this, &QWidget::close);
    connect(a.Connect, &QAction::triggered, this, guard(&TMainForm::ConnectExecute));
    connect(b.ToolButton5, &QToolButton::clicked, this, guard(&TMainForm::ConnectExecute));
    connect(b.InstanceNamesCb, qOverload<int>(&QComboBox::activated), this,
            guard(&TMainForm::InstanceNamesCbSelect));
    connect(a.EditTable, &QAction::triggered, this, guard(&TMainForm::EditTableExecute));
    connect(a.EditSQL, &QAction::triggered, this, guard(&TMainForm::EditSQLExecute));
    // A kept session outlives a look at the design panel.
    connect(m_panels, &PanelSwitcher::resultsPanelShown, this, [this] {
        // With a kept session the first connection stays open across a look at the design panel.
        if (m_query->keepSession())
            return;
        // Otherwise the connection the runs use is closed and the query commands are told their
        // session ended.
        m_controller->ADODatabase1().close();
        m_query->sessionEnded();
    });
    // toggled also carries changes made in code; triggered carries only the user's own click,
    // which KeepSessionClick handles.
    connect(a.KeepSession, &QAction::toggled, m_query, &query::QueryCommands::setKeepSession);
    connect(a.KeepSession, &QAction::triggered, this,
            [this](bool on) { ui::guarded([this, on] { KeepSessionClick(on); }); });
    connect(a.ZoomIn, &QAction::triggered, this, guard(&TMainForm::ZoomInExecute));
    connect(a.ZoomOut, &QAction::triggered, this, guard(&TMainForm::ZoomOutExecute));
    connect(a.Links, &QAction::triggered, this, guard(&TMainForm::LinksExecute));
    connect(a.PointerAct, &QAction::triggered, this, guard(&TMainForm::PointerActExecute));
    connect(a.DeleteItemAct, &QAction::triggered, this, guard(&TMainForm::DeleteItemActExecute));
    connect(b.EraseBtn, &QToolButton::clicked, this, guard(&TMainForm::DeleteItemActExecute));
    connect(b.ApplicationFolderBtn, &QToolButton::clicked, this,
            guard(&TMainForm::ApplicationFolderBtnClick));
    connect(b.CollapseToRibbonBtn, &QToolButton::clicked, this, guard(&TMainForm::CollapseToRibbonBtnClick));
    connect(b.ExpandWidthBtn, &QToolButton::clicked, this, guard(&TMainForm::ExpandWidthBtnClick));
    connect(b.ExpandHeightBtn, &QToolButton::clicked, this, guard(&TMainForm::ExpandHeightBtnClick));
    connect(b.ExpandWindowBtn, &QToolButton::clicked, this, guard(&TMainForm::ExpandWindowBtnClick));
    connect(m_paneledButton, &QToolButton::clicked, this, guard(&TMainForm::PaneledButton1Click));
    connect(a.Help, &QAction::triggered, this, guard(&TMainForm::HelpContents));
    connect(b.ToolButton2, &QToolButton::clicked, this, guard(&TMainForm::HelpAbout));
    connect(b.AboutMenuItem, &QAction::triggered, this, guard(&TMainForm::HelpAbout));
    connect(b.CheckForProgramUpdates1, &QAction::triggered, this,
            guard(&TMainForm::CheckForProgramUpdates1Click));
    connect(b.AlwaysTickAllBtn, &QToolButton::toggled, this, [this](bool down) {
        m_schemaTree->setCheckOn(down);
    });
    connect(b.ToggleFieldnamecapturetoclipboard1, &QAction::toggled, this,
            [this](bool on) { m_schemaTree->setFieldCapture(on); });
    // Connections to currentDatabaseShown run in the order made, after the schema cache's
    // read-ahead connected in the constructor: the database text, the session end, the guidance
    // note and then the connection label.
    connect(m_controller.get(), &ConnectionController::currentDatabaseShown, this,
            &TMainForm::setCurrentDatabaseText);
    // Another connection or database: the runs' session starts afresh.
    connect(m_controller.get(), &ConnectionController::currentDatabaseShown, m_query,
            &query::QueryCommands::sessionEnded);
    // Once connected, the first-start guidance has done its job.
    connect(m_controller.get(), &ConnectionController::currentDatabaseShown, this, [this] {
        // Any other note the status line shows stays.
        if (m_statusNote->text() == NoSettingsText)
            m_statusNote->clear();
    });
    connect(m_profiles, &ProfileCommands::profilesChanged, this, &TMainForm::fillInstanceBox);
    connect(m_controller.get(), &ConnectionController::profileChanged, m_band, &ColourBand::showProfile);
    connect(m_controller.get(), &ConnectionController::profileChanged, this, &TMainForm::showConnectionInUse);
    connect(m_controller.get(), &ConnectionController::currentDatabaseShown, this, &TMainForm::showConnectionInUse);
    // Same as the SQL form's request of the same name in createQueryCommands.
    connect(m_controller.get(), &ConnectionController::indicatorsHideRequested, this, [this] {
        m_bars->Alarm1->hide();
        m_bars->Alarm2->hide();
    });
}

void TMainForm::createQueryCommands()
{
    query::QueryCommandWidgets w;
    w.window = this;
    w.ExecSQL = m_actions->ExecSQL;
    w.Prev = m_actions->Prev;
    w.NextS = m_actions->NextS;
    w.FileNew1 = m_actions->FileNew1;
    w.FileOpen1 = m_actions->FileOpen1;
    w.FileSave1 = m_actions->FileSave1;
    w.FileSaveAs1 = m_actions->FileSaveAs1;
    w.SQLOpt = m_actions->SQLOpt;
    w.StopFetch = m_actions->StopFetch;
    w.RecordsLbl = m_bars->RecordsLbl;
    w.Alarm1 = m_bars->Alarm1;
    w.Alarm2 = m_bars->Alarm2;
    w.StatusNote = m_statusNote;
    w.ModeLbl = m_modeLabel;
    w.TranLbl = m_tranLabel;
    w.SQLEntry = m_sqlEditForm->SQLEntry();
    w.DBGrid1 = m_sqlEditForm->DBGrid1();
    w.ResultTabs = m_sqlEditForm->ResultTabs();
    w.MessagesText = m_sqlEditForm->MessagesText();
    // Runs use the first connection; the callback tells them whether the results panel is in
    // front.
    m_query = new query::QueryCommands(
        w, &m_controller->ADODatabase1(), [this] { return resultsPanelActive(); }, this);
    // A copy kept here, because the grid's callbacks read FAlive and FQtd on each call.
    connect(m_query, &query::QueryCommands::settingsChanged, this,
            [this](const RunSettings &s) { m_runSettings = s; });
    // The grid, the viewers and the navigator follow Query1 through DataSource1.
    m_sqlEditForm->bindResult(m_query->DataSource1(), &m_controller->ADODatabase1(), [this] { return m_runSettings.FAlive; },
                            [this] { return m_runSettings.FQtd; });
    m_bars->DBNavigate1->SetDataSource(m_query->DataSource1());
    connect(m_sqlEditForm, &TSQLEditForm::indicatorsHideRequested, this, [this] {
        m_bars->Alarm1->hide();
        m_bars->Alarm2->hide();
    });
    connect(m_sqlEditForm, &TSQLEditForm::statusMessage, statusBar(), [this](const QString &text) {
        // An empty message clears the status line instead of showing a blank.
        if (text.isEmpty())
            statusBar()->clearMessage();
        else
            statusBar()->showMessage(text);
    });
    connect(m_bars->ToggleGridBtn, &QToolButton::clicked, m_sqlEditForm, &TSQLEditForm::ToggleGridBtnClick);
}

void TMainForm::wireExport()
{
    exporting::ExportHost host;
    host.window = this;
    host.DBGrid1 = m_sqlEditForm->DBGrid1();
    host.SQLEntry = m_sqlEditForm->SQLEntry();
    host.Query1 = m_query->Query1();
    host.FileExport = m_actions->FileExport;
    // Each hook only forwards to the window's own progress handling, so export and scripting share
    // one progress bar.
    host.ProvideProgressBar = [this](const QString &value, int max, int step, bool stop) {
        ProvideProgressBar(value, max, step, stop);
    };
    host.StepProgress = [this] { return StepProgress(); };
    host.DestroyProgressBar = [this] { DestroyProgressBar(); };
    host.StopButton = [this]() -> QWidget * { return m_progress->FProgressBtn(); };
    host.showStatus = [this](const QString &text) { statusBar()->showMessage(text); };
    // Read through this at call time, so it gives the folder as it is then.
    host.applicationFolder = [this] { return fApplicationFolder; };
    m_export = new exporting::ExportCommands(host, this);
    m_export->setObjectName(QStringLiteral("ExportCommands"));
    connect(m_actions->FileExport, &QAction::triggered, this,
            [this] { ui::guarded([this] { m_export->FileExportExecute(); }); });
}

// The schema tree's "Script as" and "Script Database...": a script into the SQL entry (one undo
// step, after a question when the user has changed the text), and the status line's progress
// bar with "Stop" while a database is scripted.
void TMainForm::wireScripts()
{
    schema::ScriptDestinations to;
    to.putQueryText = [this](const QString &script) {
        editor::SqlEditor *entry = m_sqlEditForm->SQLEntry();
        // When the entry has been changed and the user answers anything but Yes, nothing changes
        // and the caller learns of it through false.
        if (entry->isModified()
            && ui::Interaction::instance().messageDlg(tr("The SQL text has been changed. Replace it with the script?"),
                                                      ui::MsgType::Confirmation,
                                                      QMessageBox::Yes | QMessageBox::No, this)
                   != QMessageBox::Yes)
            return false;
        // Brings the results panel to the front first, so the script lands where it can be seen
        // and run.
        if (!m_panels->resultsPanelActive())
            EditTableExecute();
        history::replaceEntryText(entry, script); // one undo step
        // Marked unchanged, so a further script replaces it without asking.
        entry->setModified(false);
        return true;
    };
    // Begins with a maximum of 1 and a step of 1; stepProgress sets the real total later.
    to.startProgress = [this](const QString &caption) { ProvideProgressBar(caption, 1, 1, true); };
    to.stepProgress = [this](int done, int total) {
        // Without a bar only StepProgress runs. With done 3 of total 10 the bar is set to 2, and
        // StepProgress takes it to 3.
        if (QProgressBar *bar = m_progress->FProgressBar()) {
            bar->setMaximum(total);
            bar->setValue(done - 1); // StepProgress adds the last step
        }
        return StepProgress();
    };
    to.endProgress = [this] { DestroyProgressBar(); };
    to.stopButton = [this]() -> QWidget * { return m_progress->FProgressBtn(); };
    m_schemaTree->scriptMenu()->setDestinations(to);
}

void TMainForm::wireDesigner()
{
    // The designer works on the same first connection as the schema tree and the runs.
    m_mainView->setConnection(&m_controller->ADODatabase1());
    connect(m_mainView, &TMDIViewChild::editResultsRequested, this,
            [this] { ui::guarded([this] { EditTableExecute(); }); });
    connect(m_mainView, &TMDIViewChild::selectModeRequested, this,
            [this] { m_bars->PointerBtn->setChecked(true); });
    // "Execute SQL" with the design panel in front: the design becomes the SQL entry's text,
    // to be run from the results panel.
    m_query->setDesignExecute([this] {
        const RunSettings &settings = m_query->settings();
        design::SqlOptions options;
        // FComplex picks the complex style; otherwise the simple one is used.
        options.style = settings.FComplex ? design::SqlOptions::Complex : design::SqlOptions::Simple;
        options.fullDatabaseName = settings.FFullName;
        options.distinct = settings.FDistinct;
        const QString statement = m_mainView->generateSql(options);
        // Query1 is closed before its text is replaced by the generated statement.
        m_query->Query1()->close();
        history::replaceEntryText(m_sqlEditForm->SQLEntry(), statement); // one undo step
    });
    m_query->setDesignFileNew([this] {
        // File New with the designer in front empties the design and returns to select mode, the
        // pointer button included.
        m_mainView->ClearAll();
        m_mainView->setDataEntryType(0);
        m_mainView->setPointerAction(true);
        m_bars->PointerBtn->setChecked(true);
    });
}

QString TMainForm::settingsPath() const
{
    // Built from the program's folder and the config home, both already given defaults in the
    // constructor.
    return connection::SettingsLocation::settingsFilePath(m_options.appFolder, m_options.configHome);
}

void TMainForm::setCurrentDatabaseText(const QString &name)
{
    // The name is shown after two leading spaces.
    m_bars->Edit1->setText(QStringLiteral("  ") + name);
}
