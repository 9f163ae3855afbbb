// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ProfileCommands.h"

#include "db/DbError.h"
#include "profiles/Keyring.h"
#include "profiles/PasswordLookup.h"
#include "profiles/ProfileSource.h"
#include "profiles/ProfileStore.h"
#include "settings/ConnectionStrings.h"

#include <QFileInfo>

namespace cli {

namespace {

using profiles::KeyringAnswer;

// Prints a header line and then one tab-separated line per stored profile, with the login kind and
// colour written as their keys; with no profiles it prints the header alone and still returns 0.
int listProfiles(QTextStream &out)
{
    const profiles::ProfileStore store;
    out << "NAME\tSERVER\tLOGIN\tUSER\tDATABASE\tCOLOUR\n";
    for (const profiles::Profile &p : store.profiles())
        out << p.name << '\t' << p.server << '\t' << profiles::loginKey(p.login) << '\t' << p.user << '\t'
            << p.database << '\t' << profiles::colourKey(p.colour) << '\n';
    return 0;
}

// Builds the profile from the connection string, or from the settings file when one is given, and
// lets -d, --colour and a given password override it. The password goes to the keyring before the
// profile file is written, so a refused password leaves the file unchanged.
int saveProfile(const CliOptions &o, QTextStream &out, QTextStream &err)
{
    const QString &name = o.profiles.saveName;
    if (const QString problem = profiles::nameProblem(name); !problem.isEmpty()) {
        err << problem << '\n';
        return 1;
    }
    // A missing --ini file is reported here by name instead of being handed to
    // profileFromSettingsFile.
    if (!o.iniPath.isEmpty() && !QFileInfo::exists(o.iniPath)) {
        err << QStringLiteral("The settings file %1 does not exist.").arg(o.iniPath) << '\n';
        return 1;
    }
    profiles::ProfileWithPassword made = o.iniPath.isEmpty()
        ? profiles::profileFromConnStr(name, o.connectionString)
        : profiles::profileFromSettingsFile(name, o.iniPath);
    if (!o.database.isEmpty())
        made.profile.database = o.database;
    if (!o.profiles.colour.isEmpty())
        made.profile.colour = profiles::colourFromKey(o.profiles.colour);
    // The test is for null, not empty, so an empty password that was given still replaces whatever
    // the source yielded.
    if (!o.password.isNull())
        made.password = o.password;

    profiles::ProfileStore store;
    // Keep the options a profile of that name had (set by the program, say).
    if (const auto old = store.find(name))
        made.profile.options = old->options;
    // Only an SQL login that has a password touches the keyring; other login kinds are saved
    // without it.
    if (made.profile.login == profiles::LoginKind::SqlLogin && !made.password.isNull()) {
        const KeyringAnswer answer = profiles::Keyring::writePassword(name, made.password);
        if (answer.status == KeyringAnswer::Status::NoService) {
            err << "No keyring service is running: the profile was not saved, since its password "
                   "would have had nowhere to go but a file.\n";
            return 1;
        }
        if (answer.status != KeyringAnswer::Status::Done) {
            err << "The keyring did not take the password: " << answer.error << '\n';
            return 1;
        }
    }
    // The store's own message is passed on, and anything but an empty string counts as a failure.
    if (const QString error = store.save(made.profile); !error.isEmpty()) {
        err << error << '\n';
        return 1;
    }
    out << QStringLiteral("Saved the connection \"%1\" in %2.").arg(name, store.path()) << '\n';
    return 0;
}

// The keyring goes first: Failed keeps the profile. NoService still removes the profile, then
// warns afterwards. Any other status, such as no password being stored, deletes quietly.
int deleteProfile(const CliOptions &o, QTextStream &out, QTextStream &err)
{
    profiles::ProfileStore store;
    const auto profile = store.find(o.profiles.deleteName);
    if (!profile) {
        err << QStringLiteral("There is no connection named \"%1\".").arg(o.profiles.deleteName) << '\n';
        return 1;
    }
    // Uses the name as the store keeps it rather than the text typed after --delete-profile.
    const KeyringAnswer answer = profiles::Keyring::deletePassword(profile->name);
    if (answer.status == KeyringAnswer::Status::Failed) {
        err << "The keyring did not delete the password, so the connection stays: " << answer.error << '\n';
        return 1;
    }
    if (const QString error = store.remove(profile->name); !error.isEmpty()) {
        err << error << '\n';
        return 1;
    }
    // The warning is written only after the profile file change succeeded, so it never goes with a
    // failed delete.
    if (answer.status == KeyringAnswer::Status::NoService)
        err << "No keyring service is running: a password kept there for this connection stays there.\n";
    out << QStringLiteral("Deleted the connection \"%1\".").arg(profile->name) << '\n';
    return 0;
}

} // namespace

// Any action other than the three profile actions gets 2, run's status for unusable arguments.
int runProfileAction(const CliOptions &options, QTextStream &out, QTextStream &err)
{
    switch (options.action) {
    case CliAction::ListProfiles:
        return listProfiles(out);
    case CliAction::SaveProfile:
        return saveProfile(options, out, err);
    case CliAction::DeleteProfile:
        return deleteProfile(options, out, err);
    default:
        return 2;
    }
}

// Looks up the --profile name and lets findPassword choose the password, starting from
// options.password. When none is found, the keyring's status becomes the reason in the thrown
// message: no service, no entry, or else the keyring's own error text.
QString profileConnStr(const CliOptions &o)
{
    const profiles::ProfileStore store;
    const auto profile = store.find(o.profiles.profile);
    if (!profile)
        throw db::DbError(QStringLiteral("There is no connection named \"%1\" (see --profiles).").arg(o.profiles.profile));
    const profiles::FoundPassword found = profiles::findPassword(*profile, o.password, nullptr);
    using From = profiles::FoundPassword::From;
    if (found.from == From::Nowhere) {
        const QString why = found.keyring.status == KeyringAnswer::Status::NoService
            ? QStringLiteral("no keyring service is running")
            : found.keyring.status == KeyringAnswer::Status::NotFound ? QStringLiteral("the keyring holds none")
                                                                     : found.keyring.error;
        throw db::DbError(QStringLiteral("No password for the connection \"%1\": %2. Give it with "
                                         "--password-stdin or TARNWELL_PASSWORD.")
                              .arg(profile->name, why));
    }
    // Combines the stored connection fields with the password found into the string handed to the
    // connection.
    return profiles::fullConnStr(*profile, found.password);
}

} // namespace cli
