// SPDX-License-Identifier: GPL-3.0-or-later
#include "profiles/PasswordLookup.h"

namespace profiles {

void SessionPasswords::keep(const QString &profileName, const QString &password)
{
    // Names are lower-cased, so "Prod" and "prod" share one entry, matching how the store compares
    // profile names.
    m_passwords.insert(profileName.toLower(), password);
}

QString SessionPasswords::find(const QString &profileName) const
{
    return m_passwords.value(profileName.toLower());
}

void SessionPasswords::forget(const QString &profileName)
{
    m_passwords.remove(profileName.toLower());
}

FoundPassword findPassword(const Profile &profile, const QString &given, const SessionPasswords *session)
{
    FoundPassword found;
    if (profile.login == LoginKind::Kerberos) {
        found.from = FoundPassword::From::NotNeeded;
        return found;
    }
    // A null given means none was given. An empty but non-null one is still a password and ends
    // the search.
    if (!given.isNull()) {
        found.from = FoundPassword::From::Given;
        found.password = given;
        return found;
    }
    if (session) {
        if (const QString kept = session->find(profile.name); !kept.isNull()) {
            found.from = FoundPassword::From::Session;
            found.password = kept;
            return found;
        }
    }
    // This is reached only when nothing earlier had a password. The keyring's answer is kept
    // whatever it was, so a caller left with Nowhere can tell NotFound from NoService or Failed.
    found.keyring = Keyring::readPassword(profile.name);
    if (found.keyring.status == KeyringAnswer::Status::Done) {
        found.from = FoundPassword::From::Keyring;
        found.password = found.keyring.password;
    }
    return found;
}

} // namespace profiles
