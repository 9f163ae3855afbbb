// SPDX-License-Identifier: GPL-3.0-or-later
#include "profiles/ProfileBook.h"

namespace profiles {

using Status = KeyringAnswer::Status;

ProfileBook::ProfileBook(ProfileStore &store, SessionPasswords &session)
    : m_store(store), m_session(session)
{
}

ProfileBook::Outcome ProfileBook::keepPassword(const QString &name, const QString &password)
{
    const KeyringAnswer answer = Keyring::writePassword(name, password);
    if (answer.status == Status::Done) {
        // Once the keyring holds the password, any copy kept in memory from an earlier outage is
        // dropped, so the two cannot disagree.
        m_session.forget(name);
        return {};
    }
    if (answer.status == Status::NoService) {
        m_session.keep(name, password);
        // Not an error: the password serves for this run, and the note tells the user it was not
        // saved.
        return {QString(), Keyring::NoServiceText};
    }
    return {QStringLiteral("The keyring did not take the password: %1").arg(answer.error), QString()};
}

ProfileBook::Outcome ProfileBook::save(const Profile &profile, const QString &password)
{
    // The name is checked before the keyring is touched, so an invalid name never leaves a keyring
    // entry behind.
    if (const QString problem = nameProblem(profile.name); !problem.isEmpty())
        return {problem, QString()};
    Outcome outcome;
    // A null password leaves whatever is stored as it is, and Kerberos profiles never store one. A
    // keyring refusal stops the save; a NoService note is carried into the outcome.
    if (profile.login == LoginKind::SqlLogin && !password.isNull()) {
        outcome = keepPassword(profile.name, password);
        if (!outcome.error.isEmpty())
            return outcome;
    }
    // Only error is replaced by the store's result; a note from keepPassword survives.
    outcome.error = m_store.save(profile);
    return outcome;
}

ProfileBook::Outcome ProfileBook::rename(const QString &oldName, const QString &newName)
{
    const auto profile = m_store.find(oldName);
    // With no such profile, the store's own message is returned and the keyring is left alone.
    if (!profile)
        return {m_store.rename(oldName, newName), QString()};
    // The password moves first: a rename the keyring refused leaves everything as it was.
    const KeyringAnswer read = Keyring::readPassword(profile->name);
    Outcome outcome;
    if (read.status == Status::Done) {
        outcome = keepPassword(newName, read.password);
        if (!outcome.error.isEmpty())
            return outcome;
    } else if (read.status == Status::Failed) {
        return {QStringLiteral("The keyring did not give the password: %1").arg(read.error), QString()};
    }
    // Read before the rename, while the session entry is still found under the old name.
    const QString kept = m_session.find(profile->name);
    outcome.error = m_store.rename(profile->name, newName);
    if (!outcome.error.isEmpty()) {
        // Undoes the copy made under the new name. This is skipped when the name is unchanged,
        // since the copy is then the original entry itself.
        if (read.status == Status::Done && newName != profile->name)
            Keyring::deletePassword(newName);
        return outcome;
    }
    // A case-only rename such as "prod" to "Prod" counts as a new name here, so the keyring entry
    // moves. The session entry, keyed lower-case, is forgotten and then kept again just below.
    if (newName != profile->name) {
        if (read.status == Status::Done)
            Keyring::deletePassword(profile->name);
        m_session.forget(profile->name);
    }
    if (!kept.isNull())
        m_session.keep(newName, kept);
    return outcome;
}

ProfileBook::Outcome ProfileBook::remove(const QString &name)
{
    const KeyringAnswer answer = Keyring::deletePassword(name);
    // NotFound already comes back as Done and NoService lets the removal go ahead, so only a real
    // refusal keeps the connection.
    if (answer.status == Status::Failed)
        return {QStringLiteral("The keyring did not delete the password, so the connection stays: %1").arg(answer.error),
                QString()};
    m_session.forget(name);
    return {m_store.remove(name), QString()};
}

} // namespace profiles
