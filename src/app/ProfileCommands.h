// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "profiles/PasswordLookup.h"
#include "profiles/ProfileBook.h"
#include "profiles/ProfileStore.h"

#include <QObject>
#include <functional>

class ConnectionController;
class QMenu;
class QWidget;

// The window's "Connections" menu and what it does: save the connection in effect as a profile,
// manage the profiles, and connect with one of them (from the recent five, the instance box or
// the connection panel). A profile's password comes from this session's memory or the keyring;
// when neither has it the user is asked, and it goes to the keyring, or, with no keyring
// service running, into memory for the session with the reason in the status line.
class ProfileCommands : public QObject
{
    Q_OBJECT
public:
    ProfileCommands(QWidget *window, ConnectionController *controller, QMenu *menu, const QString &configHome);
    ~ProfileCommands() override;

    profiles::ProfileStore &store() { return m_store; }
    QStringList profileNames() const;

    // The settings file as the window knows it: where it is, and how the program takes the
    // password out of it (the window's own write, which its next activation does not re-apply).
    void setSettingsFile(std::function<QString()> path, std::function<QString(const QString &)> removePassword);

    // Handlers, callable directly; errors propagate to the caller's guard.
    void SaveCurrentConnectionAs();
    // "Import SQLBackend.ini": a profile from the settings file; its password moves to the keyring
    // when the user agrees, and leaves the file only when the user agrees to that too.
    void ImportSettingsFile();
    void ManageConnections();
    void connectProfile(const QString &name);

signals:
    void profilesChanged(); // saved, renamed, deleted, or the recent list changed

private:
    void rebuildMenu();

    QWidget *m_window;
    ConnectionController *m_controller;
    QMenu *m_menu;
    profiles::ProfileStore m_store;
    profiles::SessionPasswords m_session;
    profiles::ProfileBook m_book;
    std::function<QString()> m_settingsPath;
    std::function<QString(const QString &)> m_removeSettingsPassword;
};
