// SPDX-License-Identifier: GPL-3.0-or-later
#include "query/QueryCommands.h"

#include "db/Connection.h"
#include "db/DataSet.h"
#include "editor/SqlEditor.h"
#include "query/DataSetModel.h"
#include "query/DataSource.h"
#include "query/EntryText.h"
#include "query/ErrForm.h"
#include "query/RunOutputView.h"
#include "query/SQLOptions.h"
#include "ui/ClickLabel.h"
#include "ui/Interaction.h"

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTableView>

namespace query {

// ModeLbl shows one of the first two texts; TranLbl shows the third or nothing.
const QString QueryCommands::ReadOnlyModeText = QStringLiteral("Read-only");
const QString QueryCommands::LiveModeText = QStringLiteral("Live");
const QString QueryCommands::TransactionOpenText = QStringLiteral("Transaction open");

QueryCommands::QueryCommands(const QueryCommandWidgets &widgets, db::Connection *ADODatabase1,
                             std::function<bool()> resultsPanelActive, QObject *parent)
    : QObject(parent), w(widgets), m_resultsPanelActive(std::move(resultsPanelActive)),
      m_query(std::make_unique<db::DataSet>(ADODatabase1))
{
    m_query->setObjectName(QStringLiteral("Query1"));
    m_query->setStreaming(true); // the first rows show at once, the rest come in behind them
    m_source = new TDataSource(this);
    m_source->setObjectName(QStringLiteral("DataSource1"));
    // The source is bound before the grid's model is created on it.
    m_source->SetDataSet(m_query.get());
    // A grid that already has a model keeps it; only a bare grid gets a DataSetModel, owned by the
    // grid, whose refused edits show as errors.
    if (w.DBGrid1 && !w.DBGrid1->model()) {
        auto *model = new DataSetModel(m_source, w.DBGrid1);
        w.DBGrid1->setModel(model);
        connect(model, &DataSetModel::editRefused, this, [](const QString &message) { ui::showError(message); });
    }

    // Created once, lives as long as the window, shown modeless.
    m_errForm = new TErrForm(w.window);
    m_errForm->setObjectName(QStringLiteral("ErrForm"));
    m_reporter = std::make_unique<FormRunReporter>(m_errForm, w.RecordsLbl, w.Alarm1, w.Alarm2,
                                                   w.window);
    m_reporter->setNoticeLabel(w.StatusNote);
    // The output view needs both the tabs and the messages box; with either missing, the reporter
    // drops the run's result sets and messages.
    if (w.ResultTabs && w.MessagesText)
        m_reporter->setOutputView(new RunOutputView(w.ResultTabs, w.MessagesText, w.SQLEntry, this));
    // The runner and the file actions get raw pointers to the query, the reporter and the entry.
    // Members are destroyed in reverse declaration order, so m_files and m_runner go before
    // m_reporter and m_query.
    m_runner = std::make_unique<QueryRunner>(m_query.get(), m_reporter.get());
    m_files = std::make_unique<history::QueryFileActions>(w.SQLEntry, w.window);

    // Each bound handler runs inside ui::guarded; a missing action is simply not wired.
    const auto bind = [this](QAction *action, void (QueryCommands::*handler)()) {
        if (action)
            connect(action, &QAction::triggered, this,
                    [this, handler] { ui::guarded([this, handler] { (this->*handler)(); }); });
    };
    bind(w.ExecSQL, &QueryCommands::ExecSQLExecute);
    bind(w.Prev, &QueryCommands::PrevExecute);
    bind(w.NextS, &QueryCommands::NextSExecute);
    bind(w.FileNew1, &QueryCommands::FileNew);
    bind(w.FileOpen1, &QueryCommands::FileOpen);
    bind(w.FileSave1, &QueryCommands::FileSave);
    bind(w.FileSaveAs1, &QueryCommands::FileSaveAs);
    bind(w.SQLOpt, &QueryCommands::SQLOptExecute);
    if (w.StopFetch) {
        connect(w.StopFetch, &QAction::triggered, this, [this] { m_query->stopFetch(); });
        // StopFetch follows isFetching on open, close and fetch end, so it is enabled only while
        // streamed rows still arrive.
        const auto follow = [this] { w.StopFetch->setEnabled(m_query->isFetching()); };
        connect(m_query.get(), &db::DataSet::opened, this, follow);
        connect(m_query.get(), &db::DataSet::closed, this, follow);
        connect(m_query.get(), &db::DataSet::fetchEnded, this, follow);
    }
    if (w.ModeLbl) {
        w.ModeLbl->setToolTip(tr("Click to switch between read-only (one SELECT) and live (any SQL) runs"));
        w.ModeLbl->setAccessibleDescription(w.ModeLbl->toolTip());
        connect(w.ModeLbl, &ui::ClickLabel::clicked, this, [this] { ui::guarded([this] { toggleLive(); }); });
    }
    // The mode label and Previous/Next states are set once here; after that they follow
    // setSettings and the history commands.
    showMode();
    updateHistoryActions();
}

QueryCommands::~QueryCommands()
{
    // The grid's model reads the query through the data source: unbind before the query goes.
    m_source->SetDataSet(nullptr);
}

void QueryCommands::updateHistoryActions()
{
    if (w.Prev)
        w.Prev->setEnabled(m_history.prevEnabled());
    if (w.NextS)
        w.NextS->setEnabled(m_history.nextEnabled());
}

void QueryCommands::ExecSQLExecute()
{
    if (w.RecordsLbl)
        w.RecordsLbl->clear();
    // Unlike FileNew, a missing predicate counts as the design panel here, so without it nothing
    // is sent to the runner.
    if (!m_resultsPanelActive || !m_resultsPanelActive()) {
        // The design panel generates its SELECT into the entry instead; no history entry.
        if (m_designExecute)
            m_designExecute();
        return;
    }
    // Selected text runs alone, under every rule of the mode; else the whole entry.
    int firstLine = 0;
    QString text = w.SQLEntry->text();
    if (w.SQLEntry->hasSelectedText()) {
        int indexFrom = 0;
        int lineTo = 0;
        int indexTo = 0;
        // Only firstLine is used, and it goes to the runner with the selected text; without a
        // selection it stays 0 for the whole entry.
        w.SQLEntry->getSelection(&firstLine, &indexFrom, &lineTo, &indexTo);
        text = w.SQLEntry->selectedText();
    }
    // Into the history before the run: a refused or failed text is kept too.
    m_history.add(text);
    updateHistoryActions();
    const auto refresh = qScopeGuard([this] { showTransaction(); }); // failed runs too
    m_runner->run(text, m_settings, firstLine);
}

void QueryCommands::setKeepSession(bool on)
{
    // The session flag and the connection's held-open flag are set together, so a kept session
    // also keeps its connection open.
    m_runner->session().setKept(on);
    if (db::Connection *connection = m_query->connection())
        connection->setHeldOpen(on);
}

bool QueryCommands::keepSession() const
{
    return m_runner->session().kept();
}

void QueryCommands::sessionEnded()
{
    // The session is ended first and the label refreshed after, so a transaction open before the
    // switch no longer shows.
    m_runner->session().end();
    showTransaction();
}

void QueryCommands::showTransaction()
{
    if (w.TranLbl)
        w.TranLbl->setText(m_runner->session().transactionOpen() ? TransactionOpenText : QString());
}

void QueryCommands::PrevExecute()
{
    // The history moves first and the buttons follow its new position; the entry's replacement is
    // one undo step.
    const QString text = m_history.prev();
    updateHistoryActions();
    history::replaceEntryText(w.SQLEntry, text);
}

void QueryCommands::NextSExecute()
{
    const QString text = m_history.next();
    updateHistoryActions();
    history::replaceEntryText(w.SQLEntry, text);
}

void QueryCommands::FileNew()
{
    // Only an explicit false from the predicate sends New to the designer. Otherwise the query
    // side clears the entry and the history and closes Query1.
    if (m_resultsPanelActive && !m_resultsPanelActive()) {
        if (m_designFileNew)
            m_designFileNew();
        return;
    }
    m_files->FileNew(&m_history, m_query.get());
    // Runs after the history is cleared, so Previous/Next reflect the emptied history.
    updateHistoryActions();
}

void QueryCommands::FileOpen()
{
    m_files->FileOpen();
}

void QueryCommands::FileSave()
{
    m_files->FileSave();
}

void QueryCommands::FileSaveAs()
{
    m_files->FileSaveAs();
}

void QueryCommands::loadFile(const QString &fileName)
{
    m_files->loadFile(fileName);
}

void QueryCommands::setSettings(const RunSettings &settings)
{
    // Equal settings return early, with no label update and no settingsChanged, so a listener that
    // sets the same settings back does not loop.
    if (m_settings == settings)
        return;
    m_settings = settings;
    showMode();
    emit settingsChanged(m_settings);
}

void QueryCommands::showMode()
{
    if (!w.ModeLbl)
        return;
    const QString mode = m_settings.FAlive ? LiveModeText : ReadOnlyModeText;
    w.ModeLbl->setText(mode);
    w.ModeLbl->setAccessibleName(tr("Run mode: %1").arg(mode));
}

void QueryCommands::toggleLive()
{
    // Goes through setSettings, so the mode label and settingsChanged follow as for any other
    // change.
    RunSettings settings = m_settings;
    settings.FAlive = !settings.FAlive;
    setSettings(settings);
}

void QueryCommands::SQLOptExecute()
{
    RunSettings settings = m_settings;
    // The dialog edits a copy; the settings are applied only when it returns true, so cancelling
    // leaves them as they were.
    if (TSQLOptions::SQLOptExecute(settings, w.window))
        setSettings(settings);
}

} // namespace query
