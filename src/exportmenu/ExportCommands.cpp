// SPDX-License-Identifier: GPL-3.0-or-later
#include "exportmenu/ExportCommands.h"

#include "db/DataSet.h"
#include "db/ResultSource.h"
#include "editor/SqlEditor.h"
#include "export/ExportFile.h"
#include "export/ExportWriter.h"
#include "export/RowSource.h"
#include "export/ScriptTableName.h"
#include "settings/EnvStrings.h"
#include "ui/InputGate.h"
#include "ui/Interaction.h"

#include <QAction>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QTableView>
#include <QUrl>

#include <memory>

namespace exporting {

namespace {

const QString Problem = QStringLiteral("Problem!");

// The query's lines joined by CR LF, as the table-name rule reads them.
QString entryText(const editor::SqlEditor *entry)
{
    if (!entry)
        return QString();
    return entry->text().split(QLatin1Char('\n')).join(QLatin1String("\r\n"));
}

} // namespace

// One export from start to end: the commands disabled, the progress bar with "Stop" shown and
// all other input held back; everything is given back when it ends, also by an exception.
class ExportCommands::Run
{
public:
    explicit Run(ExportCommands &owner) : m_owner(owner)
    {
        m_owner.setBusy(true);
        const ExportHost &host = m_owner.m_host;
        if (host.ProvideProgressBar)
            host.ProvideProgressBar(QStringLiteral("Exporting Data"), 1000, 1, true);
        m_gate = std::make_unique<ui::InputGate>(host.StopButton ? host.StopButton() : nullptr);
        m_clock.start();
    }

    ~Run()
    {
        m_gate.reset();
        if (m_owner.m_host.DestroyProgressBar)
            m_owner.m_host.DestroyProgressBar();
        m_owner.setBusy(false);
    }

    Run(const Run &) = delete;
    Run &operator=(const Run &) = delete;

    // Asked before every record. The window gets its turn (repaint, a click on "Stop") at the
    // first record and then every few milliseconds: often enough to stay responsive, rarely
    // enough that a large result is not slowed down by the event loop.
    bool stopRequested()
    {
        const auto &step = m_owner.m_host.StepProgress;
        if (!step)
            return false;
        const qint64 now = m_clock.elapsed();
        if (m_asked && now - m_last < 20)
            return false;
        m_asked = true;
        m_last = now;
        return step();
    }

    StopCheck stopCheck()
    {
        return [this] { return stopRequested(); };
    }

private:
    ExportCommands &m_owner;
    std::unique_ptr<ui::InputGate> m_gate;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    bool m_asked = false;
};

ExportCommands::ExportCommands(const ExportHost &host, QObject *parent) : QObject(parent), m_host(host)
{
    buildPopupMenu();
}

ExportCommands::~ExportCommands() = default;

void ExportCommands::buildPopupMenu()
{
    QWidget *owner = m_host.DBGrid1 ? static_cast<QWidget *>(m_host.DBGrid1) : m_host.window;
    m_popup = new QMenu(owner);
    m_popup->setObjectName(QStringLiteral("ResultGridPopupMenu"));
    QMenu *exportMenu = m_popup->addMenu(QStringLiteral("Export results to a file or clipboard"));
    exportMenu->setObjectName(QStringLiteral("Exportresultstoafileorclipboard1"));
    m_exportItem = exportMenu->menuAction();
    m_exportItem->setObjectName(QStringLiteral("Exportresultstoafileorclipboard1"));
    const struct
    {
        const char *caption;
        const char *name;
        const char *suffix;
        bool headers;
    } groups[] = {{"With Column Headers", "WithColumnHeaders", "1", true},
                  {"Without Column Headers", "WithoutColumnHeaders", "2", false}};
    for (const auto &group : groups) {
        QMenu *sub = exportMenu->addMenu(QString::fromLatin1(group.caption));
        sub->setObjectName(QString::fromLatin1(group.name));
        sub->menuAction()->setObjectName(QString::fromLatin1(group.name));
        for (int code = 0; code < FormatCount; ++code) {
            const FormatInfo &f = formatInfo(code);
            QAction *item = sub->addAction(f.caption);
            item->setObjectName(f.objectName + QLatin1String(group.suffix));
            const bool headers = group.headers;
            connect(item, &QAction::triggered, this,
                    [this, code, headers] { ui::guarded([&] { FileExportMenuExecute(code, headers); }); });
        }
    }
    if (m_host.DBGrid1) {
        m_host.DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(m_host.DBGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
            m_popup->popup(m_host.DBGrid1->viewport()->mapToGlobal(pos));
        });
    }
}

void ExportCommands::setBusy(bool busy)
{
    m_busy = busy;
    m_exportItem->setEnabled(!busy);
    if (!m_host.FileExport)
        return;
    // Otherwise the panel switch decides the action's state: give back what it was.
    if (busy) {
        m_actionWasEnabled = m_host.FileExport->isEnabled();
        m_host.FileExport->setEnabled(false);
    } else {
        m_host.FileExport->setEnabled(m_actionWasEnabled);
    }
}

const QString ExportCommands::ArrivingText =
        QStringLiteral("The rows are still arriving: the export can start once they are all in (or stopped).");

bool ExportCommands::refuseWhileBusy()
{
    QString why;
    if (m_busy)
        why = QStringLiteral("An export is already running; wait for it or stop it first.");
    else if (m_host.Query1 && m_host.Query1->isFetching())
        why = ArrivingText;
    if (why.isEmpty())
        return false;
    if (m_host.showStatus)
        m_host.showStatus(why);
    return true;
}

bool ExportCommands::refuseUpdateOfOneColumn(int code)
{
    if (!isScriptFormat(code) || !m_settings.OutputUpdateScript || !m_host.Query1 || !m_host.Query1->isActive())
        return false;
    const QString problem = updateScriptProblem(m_host.Query1->fieldCount());
    if (problem.isEmpty())
        return false;
    if (m_host.showStatus)
        m_host.showStatus(problem);
    return true;
}

void ExportCommands::FileExportMenuExecute(int ExptOption, bool IncHdrs)
{
    if (refuseWhileBusy())
        return;
    const db::DataSet *query = m_host.Query1;
    if (!query || !query->isActive()) {
        ui::Interaction::instance().messageBox(QStringLiteral("No records to export - please create a query."),
                                               Problem, QMessageBox::Ok, QMessageBox::NoIcon, m_host.window);
        return;
    }
    if (query->recordCount() == 0) {
        ui::Interaction::instance().messageBox(QStringLiteral("No records to export - please correct your query."),
                                               Problem, QMessageBox::Ok, QMessageBox::NoIcon, m_host.window);
        return;
    }
    if (ExptOption == ToClipboard) {
        exportToClipboard(IncHdrs);
        return;
    }
    if (!isTextFormat(ExptOption) && !isScriptFormat(ExptOption))
        return;
    if (refuseUpdateOfOneColumn(ExptOption))
        return;
    const QString fileName = chooseFile(ExptOption, true);
    if (!fileName.isEmpty())
        exportToFile(fileName, ExptOption, IncHdrs, m_settings.IncDeleteFrom);
}

void ExportCommands::FileExportExecute()
{
    if (refuseWhileBusy())
        return;
    m_settings.ExptOption = NoFormat;
    {
        TExportOptions dialog(m_settings, m_host.window);
        if (dialog.exec() == QDialog::Accepted) {
            m_settings.ExptOption = dialog.format();
            m_settings.IncHdrs = dialog.includeHeaders();
            m_settings.IncDeleteFrom = dialog.includeDeleteFrom();
            m_settings.OutputUpdateScript = dialog.createUpdateScript();
        }
    }
    const int code = m_settings.ExptOption;
    if (code == ToClipboard) {
        exportToClipboard(m_settings.IncHdrs);
        return;
    }
    if (!isTextFormat(code) && !isScriptFormat(code))
        return;
    if (refuseUpdateOfOneColumn(code))
        return;
    const QString fileName = chooseFile(code, false);
    if (!fileName.isEmpty())
        exportToFile(fileName, code, m_settings.IncHdrs, m_settings.IncDeleteFrom);
}

QString ExportCommands::chooseFile(int code, bool setInitialFolder)
{
    const FormatInfo &f = formatInfo(code);
    if (setInitialFolder && m_host.applicationFolder)
        m_initialFolder = m_host.applicationFolder();
    ui::SaveFileQuestion question;
    question.caption = saveDialogTitle();
    question.directory = m_initialFolder;
    question.fileName = m_lastFileName;
    question.filter = saveDialogFilter();
    question.selectedFilter = saveDialogFilterAt(f.filterIndex);
    question.defaultSuffix = f.defaultSuffix;
    QString chosen = ui::Interaction::instance().askSaveFile(m_host.window, question);
    if (chosen.isEmpty())
        return chosen;
    // A name without an extension takes the one of the file type picked (else the format's).
    if (QFileInfo(chosen).suffix().isEmpty()) {
        QString suffix = f.defaultSuffix;
        if (question.selectedFilter == saveDialogFilterAt(1))
            suffix = QStringLiteral("asc");
        else if (question.selectedFilter == saveDialogFilterAt(2))
            suffix = QStringLiteral("sql");
        chosen += QLatin1Char('.') + suffix;
    }
    m_lastFileName = chosen;
    return chosen;
}

QString ExportCommands::scriptTableName(int code)
{
    db::DataSet *query = m_host.Query1;
    // The result's one base table, as the data-access layer finds it for writing back.
    QString schema, table;
    for (const db::Field &f : query->fields()) {
        if (!f.baseTable.isEmpty()) {
            schema = f.baseSchema;
            table = f.baseTable;
            break;
        }
    }
    if (table.isEmpty() && query->connection()) {
        const db::ResultSource source =
            db::describeResultSource(query->connection(), query->command().text(), query->fields());
        schema = source.schema;
        table = source.table;
    }
    if (!table.isEmpty())
        return scriptTableNameOf(schema, table, code);
    const QString fromText = ScriptTableName(entryText(m_host.SQLEntry), code);
    if (!fromText.isEmpty())
        return fromText;
    // Nothing names the table: ask rather than write statements without one.
    bool ok = false;
    const QString typed = ui::Interaction::instance().getText(
        m_host.window, QStringLiteral("Export Data"),
        QStringLiteral("The query does not name its table. The table the script's statements are for:"),
        QString(), &ok);
    if (!ok || typed.trimmed().isEmpty())
        return QString();
    return scriptTableNameFromUser(typed, code);
}

void ExportCommands::exportToFile(const QString &fileName, int code, bool headers, bool deleteFrom)
{
    db::DataSet *query = m_host.Query1;
    if (!query || !query->isActive())
        return;
    ExportOptions options;
    options.format = code;
    options.headers = headers;
    options.deleteFrom = deleteFrom;
    options.updateScript = m_settings.OutputUpdateScript;
    options.quotedIdentifiers = m_settings.UseQuotedFieldIdentifiers;
    options.replaceAccents = m_settings.ReplaceUniChars;
    options.locale = QLocale();
    if (isScriptFormat(code)) {
        options.tableName = scriptTableName(code);
        if (options.tableName.isEmpty())
            return;
    }

    QString failure, note;
    {
        Run run(*this);
        try {
            ExportFile file(fileName);
            file.open();
            DataSetRowSource rows(*query);
            note = writeExport(rows, options, file, run.stopCheck()).note;
            file.commit();
        } catch (const ExportError &e) {
            failure = e.message();
        }
    }
    // The boxes come when the progress bar is gone and the window takes input again; so does the
    // note, which the progress bar's removal would clear.
    if (!note.isEmpty() && m_host.showStatus)
        m_host.showStatus(note);
    if (!failure.isEmpty()) {
        ui::Interaction::instance().messageDlg(failure, ui::MsgType::Error, QMessageBox::Ok, m_host.window);
        return;
    }
    offerFolder(fileName);
}

void ExportCommands::offerFolder(const QString &fileName)
{
    if (ui::Interaction::instance().messageDlg(QStringLiteral("Open folder to view files ?"),
                                               ui::MsgType::Confirmation, QMessageBox::Yes | QMessageBox::No,
                                               m_host.window)
        != QMessageBox::Yes)
        return;
    const QString expanded = connection::EnvStrings::expandEnvStrings(fileName);
    ui::Interaction::instance().openUrl(QUrl::fromLocalFile(QFileInfo(expanded).absolutePath()));
}

void ExportCommands::exportToClipboard(bool headers)
{
    QString text;
    db::DataSet *query = m_host.Query1;
    if (query && query->isActive()) {
        Run run(*this);
        DataSetRowSource rows(*query);
        text = clipboardText(rows, headers, QLocale(), run.stopCheck());
    }
    QGuiApplication::clipboard()->setText(text);
}

} // namespace exporting
