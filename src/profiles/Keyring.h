// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace profiles {

// What the keyring answered.
struct KeyringAnswer
{
    enum class Status {
        Done,      // stored, read or deleted
        NotFound,  // no password is kept for that name
        NoService, // no keyring service answers (no D-Bus session, no Secret Service on it)
        Failed,    // the service refused or failed: error says how
    };
    Status status = Status::Failed;
    QString password; // what was read
    QString error;    // the service's own words when it failed
};

// Passwords of connection profiles in the desktop's keyring: the Secret Service (GNOME Keyring,
// KWallet) through QtKeychain, under the service "tarnwell" and the profile's name. Never a
// file: QtKeychain's plain-file fallback stays off. Each call waits for the answer, turning the
// event loop meanwhile (the service may show its unlock prompt).
namespace Keyring {

inline const QString Service = QStringLiteral("tarnwell");

KeyringAnswer readPassword(const QString &profileName);
KeyringAnswer writePassword(const QString &profileName, const QString &password);
// A password that is not there counts as deleted.
KeyringAnswer deletePassword(const QString &profileName);

// The sentence the program shows when no keyring service runs and the password lives in memory.
inline const QString NoServiceText = QStringLiteral("No keyring service is running: the password is not saved.");

} // namespace Keyring

} // namespace profiles
