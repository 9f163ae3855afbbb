// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace about {

// The process environment as NAME=value lines, in the order the process holds them.
QStringList processEnvironment();

// True for a variable whose value may be a secret: its name holds PASSWORD, PASSWD, PWD, SECRET,
// TOKEN, KEY, CREDENTIAL, AUTH, COOKIE, SESSION or PRIVATE in any case. The working-directory
// variables PWD and OLDPWD are not secrets.
bool isSecretVariable(const QString &name);

// The "Environment" page: one NAME=value a line, secret values replaced by "*****" so that a
// shared screen does not show them; in other values the credentials they carry whatever the
// variable's name are masked: a connection string's password, a URL's user:password@.
QString environmentText(const QStringList &nameValueLines);

// The "SQL" page: two empty lines, "Connection String:" and the string with its password masked.
QString sqlPageText(const QString &connectionString);

} // namespace about
