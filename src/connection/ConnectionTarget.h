// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings/BackendSettings.h"

#include <QString>
#include <QStringList>

namespace connection {

// The window's connection as the connection panel sees it: the fields the panel edits and the
// hand-off of a new connection. The window's controller implements it, so the panel does not
// depend on the window.
class ConnectionTarget
{
public:
    virtual ~ConnectionTarget() = default;

    virtual BackendSettings &connectionFields() = 0;
    // Login time-out of the window's connections; probes wait no longer.
    virtual int loginTimeout() const = 0;
    // Building a string from the panel means the user has answered the login questions already.
    virtual void suppressLoginPrompt() = 0;
    // Makes connStr the connection in effect and connects with it.
    virtual void switchTo(const QString &connStr) = 0;
    // Connects again with the string in effect (the panel was left without applying a new one).
    virtual void reconnect() = 0;
    // The saved connections the panel offers beside the servers, and connecting with one of
    // them (its password from the session, the keyring, or asked).
    virtual QStringList savedConnections() const = 0;
    virtual void connectSaved(const QString &name) = 0;

protected:
    ConnectionTarget() = default;
    ConnectionTarget(const ConnectionTarget &) = default;
    ConnectionTarget &operator=(const ConnectionTarget &) = default;
};

} // namespace connection
