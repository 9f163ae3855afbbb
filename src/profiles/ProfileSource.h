// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "profiles/Profile.h"

#include <QString>

namespace profiles {

// A profile made from a connection the program already knows, with the password that went with
// it (null when there was none).
struct ProfileWithPassword
{
    Profile profile;
    QString password;
};

// From a connection string of the program's form (or the connection dialog's): the server, the
// login (Integrated Security or Trusted_Connection selects Kerberos), the user, the password and
// the database; a repeated key counts as the connection counts it, the later one winning.
ProfileWithPassword profileFromConnStr(const QString &name, const QString &connStr);

// From the settings file SQLBackend.ini, as the program connects with it: the server, the SA or
// named login or Windows authentication, the database the file's rules give (master for an
// ordinary server) and SQLPASSWORD.
ProfileWithPassword profileFromSettingsFile(const QString &name, const QString &iniPath);

} // namespace profiles
