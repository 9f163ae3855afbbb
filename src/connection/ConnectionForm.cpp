// SPDX-License-Identifier: GPL-3.0-or-later
#include "connection/ConnectionForm.h"

#include "settings/ConnectionStrings.h"
#include "connection/ConnectionTarget.h"
#include "db/Connection.h"
#include "db/BlockingCall.h"
#include "db/DbError.h"
#include "db/ServerDiscovery.h"
#include "ui/Icons.h"
#include "ui/Interaction.h"
#include "ui/PleaseWaitPanel.h"

#include "ui_ConnectionForm.h"

#include <QApplication>
#include <QScopeGuard>
#include <QShowEvent>

namespace cs = connection::ConnectionStrings;

// The form does not own the controller or the instance-name combo, so both must outlive it. It
// reads the controller on every action and selects an entry in the combo whenever the panel is
// left.
TConnectionForm::TConnectionForm(connection::ConnectionTarget *controller, QComboBox *instanceNames, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::ConnectionForm>()), m_controller(controller),
      m_instanceNames(instanceNames)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_StyledBackground); // covers the panel underneath completely
    ui->cboDatabases->setCurrentIndex(-1); // the preset entry is offered, not chosen
    ui->ExitConnectionFormBtn->setIcon(icons::icon(icons::Connect));
    // Makes the login fields match the radio buttons' initial state from the form file.
    ShowLoginFields();

    // The default discovery reads the controller's fields on each call, so sources changed after
    // construction still apply; setDiscovery replaces it.
    m_discovery = [this](QStringList &names) {
        db::listAvailableSqlServers(names, m_controller->connectionFields().discoveryOptions());
    };

    // Wraps a member handler so that each signal runs it inside ui::guarded, the guard its
    // exceptions propagate to.
    const auto guard = [this](void (TConnectionForm::*handler)()) {
        return [this, handler] { ui::guarded([this, handler] { (this->*handler)(); }); };
    };
    // ShowLoginFields reads rbLoginInfo rather than the toggled flag, so this one connection
    // serves both radio buttons changing together.
    connect(ui->rbIntegratedSecurity, &QRadioButton::toggled, this, [this] { ShowLoginFields(); });
    connect(ui->PopulateServerListBtn, &QPushButton::clicked, this,
            guard(&TConnectionForm::PopulateServerListBtnClick));
    connect(ui->cboServers, qOverload<int>(&QComboBox::activated), this,
            guard(&TConnectionForm::cboServersSelect));
    connect(ui->TestConButton, &QPushButton::clicked, this, guard(&TConnectionForm::TestConButtonClick));
    connect(ui->ExitConnectionFormBtn, &QToolButton::clicked, this,
            guard(&TConnectionForm::ExitConnectionFormBtnClick));
    connect(ui->CancelBtn, &QPushButton::clicked, this, guard(&TConnectionForm::CancelBtnClick));
    connect(ui->ConnectSavedBtn, &QPushButton::clicked, this, guard(&TConnectionForm::ConnectSavedBtnClick));
}

TConnectionForm::~TConnectionForm() = default;

TPleaseWaitPanel *TConnectionForm::PleaseWaitPanel() const
{
    return ui->PleaseWaitPanel;
}

// Keeps the please-wait panel at its own size, centred over the form after every resize.
void TConnectionForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    QRect panel = ui->PleaseWaitPanel->geometry();
    panel.moveCenter(rect().center());
    ui->PleaseWaitPanel->setGeometry(panel);
}

void TConnectionForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous()) // the window coming back from being minimised
        return;
    // The snapshot is taken on each programmatic show, so Cancel restores the fields as they were
    // when the panel was last opened, not when the form was built.
    m_fieldsAtOpen = m_controller->connectionFields();
    m_haveFieldsAtOpen = true;
    const QStringList saved = m_controller->savedConnections();
    ui->cboSaved->clear();
    ui->cboSaved->addItems(saved);
    // The saved-connection row is hidden as a whole when there are no saved connections.
    for (QWidget *w : {static_cast<QWidget *>(ui->SavedLbl), static_cast<QWidget *>(ui->cboSaved),
                       static_cast<QWidget *>(ui->ConnectSavedBtn)})
        w->setVisible(!saved.isEmpty());
}

void TConnectionForm::ShowLoginFields()
{
    const bool login = ui->rbLoginInfo->isChecked();
    for (QWidget *w : {static_cast<QWidget *>(ui->UserNameEdit), static_cast<QWidget *>(ui->UserNameLbl),
                       static_cast<QWidget *>(ui->PasswordEdit), static_cast<QWidget *>(ui->PasswordLbl)})
        w->setVisible(login);
}

void TConnectionForm::PopulateServerListBtnClick()
{
    ui->cboServers->clear();
    ui->SQLstrMemo->clear();
    // Lets the cleared combos repaint before the blocking discovery starts.
    QCoreApplication::processEvents();
    QStringList names;
    ListAvailableSQLServers(names);
    ui->cboServers->addItems(names);
    // Leaves no database chosen, so GetConnStr builds a string without one until the user picks
    // again.
    ui->cboDatabases->setCurrentIndex(-1);
}

void TConnectionForm::ListAvailableSQLServers(QStringList &Names)
{
    ui->PleaseWaitPanel->CurrentProcessLbl()->setText(tr("Getting server names ..."));
    ui->PleaseWaitPanel->show();
    ui->PleaseWaitPanel->raise();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Paints the panel and the wait cursor before the blocking call.
    QCoreApplication::processEvents();
    // Hides the panel and restores the cursor on every exit, including when m_discovery throws;
    // that exception then reaches the caller.
    const auto done = qScopeGuard([this] {
        ui->PleaseWaitPanel->hide();
        QApplication::restoreOverrideCursor();
        QCoreApplication::processEvents();
    });
    m_discovery(Names);
}

QString TConnectionForm::GetConnStr()
{
    connection::DialogChoice choice;
    choice.server = ui->cboServers->currentText();
    // A typed name that is not one of the entries counts as no selection.
    const int selected = ui->cboDatabases->currentIndex();
    // Example: with entries "A" and "B", index 0 and the typed text "C", the text differs from
    // itemText(0), so the database is left empty.
    choice.database = selected >= 0 && ui->cboDatabases->currentText() == ui->cboDatabases->itemText(selected)
                          ? ui->cboDatabases->itemText(selected)
                          : QString();
    choice.integratedSecurity = ui->rbIntegratedSecurity->isChecked();
    choice.user = ui->UserNameEdit->text();
    choice.password = ui->PasswordEdit->text();
    const QString full = m_controller->connectionFields().getConnStr(choice);
    // Every call has this effect, including the probes made by cboServersSelect and
    // TestConButtonClick.
    m_controller->suppressLoginPrompt();
    return full;
}

// Fills the database list from the chosen server. If open fails, the exception reaches the guard,
// the cursor is restored and the old list stays.
void TConnectionForm::cboServersSelect()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    db::Connection probe;
    // The probe must not ask for a login; a failure surfaces as an exception instead.
    probe.setLoginPrompt(false);
    probe.setLoginTimeout(m_controller->loginTimeout());
    probe.setConnectionString(GetConnStr());
    probe.open();
    const QStringList catalogs = probe.catalogs();
    ui->cboDatabases->clear();
    ui->cboDatabases->addItems(catalogs);
}

void TConnectionForm::TestConButtonClick()
{
    db::Connection probe;
    probe.setLoginPrompt(false);
    probe.setLoginTimeout(m_controller->loginTimeout());
    const QString connStr = GetConnStr();
    probe.setConnectionString(connStr);
    // An empty server stops here, before any connection is tried.
    if (ui->cboServers->currentText().isEmpty()) {
        ui::Interaction::instance().messageDlg(tr("Select at least a Server and a Database!"),
                                                ui::MsgType::Warning, QMessageBox::Ok);
        return;
    }
    if (ui->cboDatabases->currentText().isEmpty())
        ui->cboDatabases->setEditText(QStringLiteral("Master"));
    try {
        // The scope guard sits inside the try, so the cursor is restored before either error
        // dialog appears.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        probe.open();
        probe.close();
    } catch (const db::DbError &e) {
        // Errors that isStopped recognises get a notice instead of an error dialog.
        if (db::isStopped(e))
            ui::showNotice(e.message());
        else
            ui::Interaction::instance().messageDlg(e.message(), ui::MsgType::Error, QMessageBox::Ok);
        return;
    }
    // The string is shown with its password masked; the connection itself keeps the real one.
    ui->SQLstrMemo->setPlainText(cs::maskPassword(connStr));
    ui::Interaction::instance().messageDlg(tr("Connection successful!"), ui::MsgType::Information,
                                            QMessageBox::Ok);
}

// Selects the entry naming the current server, compared case-insensitively; with no match, index
// -1 clears the selection.
void TConnectionForm::selectInstanceEntry()
{
    const QString server = m_controller->connectionFields().SQLServerName;
    int found = -1;
    for (int i = 0; i < m_instanceNames->count() && found < 0; ++i) {
        if (m_instanceNames->itemText(i).compare(server, Qt::CaseInsensitive) == 0)
            found = i;
    }
    const QSignalBlocker quiet(m_instanceNames); // choosing the entry here must not reconnect
    m_instanceNames->setCurrentIndex(found);
}

void TConnectionForm::ExitConnectionFormBtnClick()
{
    // Written before selectInstanceEntry, which reads SQLServerName to find the matching entry.
    m_controller->connectionFields().SQLServerName = ui->cboServers->currentText();
    const QString connStr = GetConnStr();
    selectInstanceEntry();
    // The panel hides only after switchTo returns; if it throws, the guard gets the error and the
    // panel stays open.
    m_controller->switchTo(connStr);
    hide();
}

void TConnectionForm::CancelBtnClick()
{
    // Without a snapshot (after ConnectSavedBtnClick, until the next show) the fields are left as
    // they are.
    if (m_haveFieldsAtOpen)
        m_controller->connectionFields() = m_fieldsAtOpen;
    selectInstanceEntry();
    m_controller->reconnect();
    hide();
}

void TConnectionForm::ConnectSavedBtnClick()
{
    const QString name = ui->cboSaved->currentText();
    if (name.isEmpty())
        return;
    m_haveFieldsAtOpen = false; // the saved connection replaces the fields; nothing to go back to
    // Hidden first; showEvent takes a new snapshot the next time the panel is opened.
    hide();
    m_controller->connectSaved(name);
}
