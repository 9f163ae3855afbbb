// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings/BackendSettings.h"

#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

class QComboBox;
class TPleaseWaitPanel;
namespace connection {
class ConnectionTarget;
}
namespace Ui {
class ConnectionForm;
}

// The connection panel shown over the main window's client area: pick a server, a login and a
// database, test the connection and apply it (or go back to the connection in effect).
class TConnectionForm : public QWidget
{
    Q_OBJECT
public:
    using Discovery = std::function<void(QStringList &names)>;

    TConnectionForm(connection::ConnectionTarget *controller, QComboBox *instanceNames, QWidget *parent = nullptr);
    ~TConnectionForm() override;

    // How servers are found; by default the data-access layer's discovery with the settings'
    // sources.
    void setDiscovery(Discovery discovery) { m_discovery = std::move(discovery); }

    // Handlers, callable directly; errors propagate to the caller's guard.
    void ShowLoginFields();
    void PopulateServerListBtnClick();
    void ListAvailableSQLServers(QStringList &Names);
    void cboServersSelect();
    QString GetConnStr();
    void TestConButtonClick();
    void ExitConnectionFormBtnClick();
    void CancelBtnClick();
    // Connects with the saved connection picked in cboSaved and leaves the panel.
    void ConnectSavedBtnClick();

    TPleaseWaitPanel *PleaseWaitPanel() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void selectInstanceEntry();

    std::unique_ptr<Ui::ConnectionForm> ui;
    connection::ConnectionTarget *m_controller;
    QComboBox *m_instanceNames;
    Discovery m_discovery;
    // The connection fields as they were when the panel was opened: choosing or testing a server
    // overwrites them, and cancelling must not leave them pointing at a server that is not
    // connected (a later database switch would go there).
    connection::BackendSettings m_fieldsAtOpen;
    bool m_haveFieldsAtOpen = false;
};
