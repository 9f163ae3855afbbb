// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "profiles/PasswordLookup.h"
#include "profiles/ProfileStore.h"

namespace profiles {

// The profiles together with their passwords: every change to a profile carries its keyring
// entry along (a rename moves it, a delete deletes it), and a password that finds no keyring
// service is kept in memory for the session instead, never in a file.
class ProfileBook
{
public:
    ProfileBook(ProfileStore &store, SessionPasswords &session);

    struct Outcome
    {
        QString error; // "" when done
        QString note;  // what the user should know even so (NoServiceText)
    };

    // Saves the profile; a non-null password goes to the keyring (Kerberos keeps none).
    Outcome save(const Profile &profile, const QString &password);
    Outcome rename(const QString &oldName, const QString &newName);
    Outcome remove(const QString &name);
    // Keeps a password for a profile: the keyring, else this session's memory.
    Outcome keepPassword(const QString &name, const QString &password);

    ProfileStore &store() { return m_store; }
    SessionPasswords &session() { return m_session; }

private:
    ProfileStore &m_store;
    SessionPasswords &m_session;
};

} // namespace profiles
