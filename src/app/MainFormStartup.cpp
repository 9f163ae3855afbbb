// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's start-up: first show, activation and the server list.
#include "app/BlinkTimer.h"
#include "app/ConnectionController.h"
#include "app/MainActions.h"
#include "app/MainForm.h"
#include "app/MainToolBars.h"
#include "editor/SqlEditor.h"
#include "app/OSInfo.h"
#include "app/PanelSwitcher.h"
#include "app/PleaseWait.h"
#include "app/ProfileCommands.h"
#include "app/ProgramUpdates.h"
#include "app/QueryWait.h"
#include "connection/ConnectionForm.h"
#include "db/ServerDiscovery.h"
#include "designer/MDIViewChild.h"
#include "history/QueryFile.h"
#include "query/QueryCommands.h"
#include "query/SQLEditForm.h"
#include "settings/BackendSettings.h"
#include "settings/EnvStrings.h"
#include "ui/Interaction.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QScreen>
#include <QTimer>

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    if (QScreen *screen = this->screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    // After the window has painted once, so the user sees it while servers are looked for.
    QTimer::singleShot(0, this, &TMainForm::startup);
}

void TMainForm::startup()
{
    ui::guarded([this] { FormShow(); });
    m_startupDone = true;
    ui::guarded([this] { FormActivate(); });
    placeFirstFocus();
}

void TMainForm::placeFirstFocus()
{
    // Never a button: a Space typed before the first click would press it, and the first
    // button is Exit. With a server to work on the user types SQL; without one, picks a server.
    QWidget *first = m_controller->connectionString().isEmpty() ? static_cast<QWidget *>(m_bars->InstanceNamesCb)
                                                               : m_sqlEditForm->SQLEntry();
    first->setFocus(Qt::OtherFocusReason);
}

void TMainForm::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_startupDone)
        ui::guarded([this] { FormActivate(); });
}

void TMainForm::FormShow()
{
    fApplicationFolder =
        connection::EnvStrings::expandEnvStrings(QStringLiteral("%AppPath%"), m_options.appFolder);
    fUpdateAvailable = m_updates->NewVersionAvailable();
    if (fUpdateAvailable)
        m_updates->Execute();

    const QStringList &args = m_options.arguments;
    if (!args.isEmpty() && args.first() == QLatin1String("Updated")) {
        ui::Interaction::instance().messageDlg(tr("An Tarnwell update has been completed."),
                                                ui::MsgType::Confirmation, QMessageBox::Ok);
    } else if (!args.isEmpty()) {
        // A file that cannot be read ends start-up here: the server list stays empty.
        m_query->loadFile(args.first()); // which becomes the current file
    }

    ListAvailableSQLServers();
}

void TMainForm::ListAvailableSQLServers()
{
    if (m_discovery.joinable())
        return; // one discovery at a time; its answer fills the box
    std::function<void(QStringList &)> discover = m_options.discovery;
    if (!discover) {
        // The settings file may name the hosts to ask; it has not been applied yet at first show.
        connection::BackendSettings sources;
        sources.readBackendConnStr(settingsPath());
        const db::DiscoveryOptions options = sources.discoveryOptions();
        discover = [options](QStringList &names) { db::listAvailableSqlServers(names, options); };
    }
    m_discoveryPending = true;
    m_discovery = std::thread([this, discover] {
        QStringList names;
        try {
            discover(names);
        } catch (...) {
            names.clear(); // a failed discovery found nothing
        }
        // Queued to the window's thread; dropped if the window is gone by then.
        QMetaObject::invokeMethod(this, [this, names] { showInstances(names); }, Qt::QueuedConnection);
    });
}

void TMainForm::showInstances(const QStringList &names)
{
    if (m_discovery.joinable())
        m_discovery.join(); // it has handed over its answer
    m_servers = names;
    fillInstanceBox();
    m_bars->InstanceNamesCb->setCurrentIndex(0);
    m_discoveryPending = false;
}

void TMainForm::fillInstanceBox()
{
    QComboBox *box = m_bars->InstanceNamesCb;
    const int current = box->currentIndex();
    box->clear();
    box->addItems(m_servers);
    const QStringList saved = m_profiles->profileNames();
    if (!saved.isEmpty() && !m_servers.isEmpty())
        box->insertSeparator(box->count());
    // A saved connection carries its name as the entry's data; a server carries none.
    for (const QString &name : saved)
        box->addItem(tr("%1 (saved)").arg(name), name);
    box->setCurrentIndex(qMin(current, box->count() - 1));
}

void TMainForm::FormActivate()
{
    // The settings steps may close the connection a running call uses: they wait for its end,
    // and run then if the file changed meanwhile.
    if (app::callRunning()) {
        if (!m_activationWaiting) {
            m_activationWaiting = true;
            app::afterCall(this, [this] {
                m_activationWaiting = false;
                ui::guarded([this] { FormActivate(); });
            });
        }
        return;
    }
    // Only the first activation and a changed settings file apply the file again; closing a
    // dialog must not replace the user's connection and tree.
    if (!m_activation.shouldApply(settingsPath()))
        return;
    if (!m_sqlEditForm->isVisibleTo(this))
        m_panels->EditTableExecute();
    m_connectionForm->hide(); // the file's connection replaces a choice still open in the panel
    m_sqlEditForm->show();
    m_sqlEditForm->raise();

    fIs64bitOS = TOSInfo::IsWOW64();
    OStypeStr = TOSInfo::osTypeText();
    fAppBitness = TOSInfo::appBitness();
    fOSbitness = TOSInfo::osBitness();

    const auto hideWait = qScopeGuard([this] { m_pleaseWait->hide(); });
    if (!m_controller->prepareFromSettings(settingsPath())) {
        m_blink->setEnabled(true);
        // The blinking button alone does not tell a first-time user what to do.
        m_statusNote->setText(NoSettingsText);
        return;
    }
    m_blink->stop();
    m_actions->KeepSession->setChecked(m_controller->settings().KeepSession);
    // On the connections, so that every command takes it: the result query, the tree's lists,
    // the write-back and the data sets made on the fly (designer field lists, SQL entry drop).
    const int timeout = m_controller->settings().CommandTimeout;
    for (db::Connection *connection : {&m_controller->ADODatabase1(), &m_controller->QueryDB()})
        connection->setCommandTimeout(timeout);
    m_controller->reconnect();
}
