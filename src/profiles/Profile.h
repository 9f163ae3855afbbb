// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMap>
#include <QString>

namespace profiles {

enum class LoginKind { SqlLogin, Kerberos };

// The band along the results panel and the server node's mark: how a connection is told apart
// at a glance (red for production, say).
enum class BandColour { None, Green, Yellow, Red };

// A named connection the user keeps. It never holds a password: that lives in the keyring, keyed
// by the profile's name. Keys the program does not know (written by a later version, say) are
// kept in options and written back as they were.
struct Profile
{
    QString name;
    QString server;
    LoginKind login = LoginKind::SqlLogin;
    QString user;     // the SQL login; "SA" when blank
    QString database; // the database it connects to; master when blank
    BandColour colour = BandColour::None;
    QMap<QString, QString> options; // further keys and their values, by the file's spelling

    bool operator==(const Profile &other) const;
};

// "none", "green", "yellow", "red"; an unknown text reads as None.
QString colourKey(BandColour colour);
BandColour colourFromKey(const QString &key);
// "SQL" or "Kerberos"; anything but "Kerberos" (any case) reads as the SQL login.
QString loginKey(LoginKind login);
LoginKind loginFromKey(const QString &key);

// The login name used with the SQL login.
QString loginName(const Profile &profile);

// The program's connection strings for a profile: the short one (no catalog, for database
// switches) and the full one, which connects to the profile's own database.
QString shortConnStr(const Profile &profile, const QString &password);
QString fullConnStr(const Profile &profile, const QString &password);

// Why name cannot name a profile, or "" when it can: not blank, no line breaks or other control
// characters, no blanks at either end (the file would lose them).
QString nameProblem(const QString &name);

} // namespace profiles
