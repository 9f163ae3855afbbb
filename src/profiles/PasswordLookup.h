// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "profiles/Keyring.h"
#include "profiles/Profile.h"

#include <QHash>
#include <QString>

namespace profiles {

// Passwords typed while no keyring service ran: kept for this run of the program only, never
// written anywhere.
class SessionPasswords
{
public:
    void keep(const QString &profileName, const QString &password);
    QString find(const QString &profileName) const; // null when none is kept
    void forget(const QString &profileName);

private:
    QHash<QString, QString> m_passwords; // by lower-cased name, as profile names compare
};

// Where a profile's password came from.
struct FoundPassword
{
    enum class From {
        NotNeeded, // Kerberos: no password
        Given,     // by the caller (typed, standard input, TARNWELL_PASSWORD)
        Session,   // kept in memory earlier in this run
        Keyring,
        Nowhere,   // none anywhere: ask the user
    };
    From from = From::Nowhere;
    QString password;
    // With From::Nowhere: how the keyring answered (NotFound, NoService or Failed, with its words).
    KeyringAnswer keyring;
};

// The password a profile connects with, looked for in this order: none for Kerberos; the one the
// caller was given (non-null); the one kept for this session; the keyring.
FoundPassword findPassword(const Profile &profile, const QString &given, const SessionPasswords *session);

} // namespace profiles
