// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "db/ServerDiscovery.h"

#include <QString>

namespace core {
class IniFile;
}

namespace connection {

// What the connection dialog hands over when it builds its string.
struct DialogChoice
{
    QString server;            // cboServers' text
    QString database;          // the selected entry of cboDatabases, or "" when none is selected
    bool integratedSecurity = true;
    QString user;              // UserNameEdit
    QString password;          // PasswordEdit
};

// The main window's connection fields and the builders that fill them from the settings file
// SQLBackend.ini (section "SQLBackend"), from an instance name, or from the connection dialog.
// The full strings returned carry the real password: pass them through
// ConnectionStrings::maskPassword before showing them anywhere.
class BackendSettings
{
public:
    QString SQLServerName;
    QString SQLDatabaseName;
    QString SQLPassword;
    QString UseWindowsAuthentication; // "YES" selects Windows integrated security
    QString SQLUserID;                // the SQL login; "SA" when blank
    QString SQLProvider;
    QString SQLIntegratedSecurity;
    QString SQLPersistSecurityInfo;
    QString FPassPrompt;
    bool FLoginPrompt = false;
    QString fShortConStr; // the string without its trailing catalog part

    // "CommandTimeout": how many seconds a command may run before it fails with the time-out
    // error; 0 means no limit. Missing or not a whole number >= 0: the 30 seconds of old.
    static constexpr int DefaultCommandTimeout = 30;
    int CommandTimeout = DefaultCommandTimeout;
    // "KeepSession": YES keeps the result query's connection between runs (temp tables, SET
    // options, USE and open transactions last); anything else, or missing, closes it first.
    bool KeepSession = false;

    // Server discovery keys of the settings file.
    QString SQLBrowserHosts;
    QString SQLBrowserBroadcast;
    QString SQLBrowserConfigHosts;

    // Reads the settings file and returns the full connection string; "" (and nothing changed)
    // when the file does not exist.
    QString readBackendConnStr(const QString &iniPath);
    // The same from settings already read.
    QString readBackendConnStr(const core::IniFile &ini);

    // The full string for an instance chosen from the instance box, using the database, password
    // and authentication already held; SQLServerName becomes name.
    QString instanceConnStr(const QString &name);

    // The connection dialog's string (short form without a catalog after the server); records
    // the choice in the fields: server, database, user, password, no login prompt,
    // UseWindowsAuthentication "YES" or "NO".
    QString getConnStr(const DialogChoice &choice);

    // The login name used with the SQL Server login.
    QString loginName() const;

    db::DiscoveryOptions discoveryOptions() const;

    // Sets KeepSession in an existing settings file, leaving the rest of it as it is, and
    // returns "" or why the file could not be written. A missing file is left missing.
    static QString writeKeepSession(const QString &iniPath, bool on);
    // Takes SQLPASSWORD out of an existing settings file (once it has moved to the keyring),
    // leaving the rest of it as it is; returns "" or why the file could not be written.
    static QString removePassword(const QString &iniPath);

private:
    QString build(const QString &server);
};

} // namespace connection
