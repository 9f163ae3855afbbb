// SPDX-License-Identifier: GPL-3.0-or-later
#include "profiles/Keyring.h"

#include <qt6keychain/keychain.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QEventLoop>

namespace profiles::Keyring {

namespace {

// Whether anything on the session bus provides a keyring: the Secret Service (GNOME Keyring,
// KeePassXC, KWallet 5.97 on) or KWallet's own interface, running or started on demand. Asked
// after a failed call, to tell "no keyring service" from a keyring that refused.
bool keyringServiceAnswers()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    const QStringList names{QStringLiteral("org.freedesktop.secrets"), QStringLiteral("org.kde.kwalletd5"),
                            QStringLiteral("org.kde.kwalletd6")};
    for (const QString &name : names)
        if (bus.interface()->isServiceRegistered(name))
            return true;
    // A service that is not running yet may still be started on demand by the bus, so activatable
    // names count as answering too.
    const QStringList activatable = bus.interface()->activatableServiceNames();
    for (const QString &name : names)
        if (activatable.contains(name))
            return true;
    return false;
}

bool noService(const QKeychain::Job &job)
{
    // A job that failed with any other error still counts as NoService when none of the keyring
    // names is registered or activatable on the session bus.
    return job.error() == QKeychain::NoBackendAvailable || !keyringServiceAnswers();
}

KeyringAnswer run(QKeychain::Job &job)
{
    // The job lives on the caller's stack, so it must not delete itself when it finishes. The
    // plain-file fallback is switched off, so a password never lands in a file.
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    // A local event loop blocks until finished. User input is excluded meanwhile, but other
    // events, D-Bus replies among them, are still handled, so the job can complete.
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);

    KeyringAnswer answer;
    answer.error = job.errorString();
    if (job.error() == QKeychain::NoError)
        answer.status = KeyringAnswer::Status::Done;
    else if (job.error() == QKeychain::EntryNotFound)
        answer.status = KeyringAnswer::Status::NotFound;
    else if (noService(job))
        answer.status = KeyringAnswer::Status::NoService;
    else
        answer.status = KeyringAnswer::Status::Failed;
    return answer;
}

} // namespace

KeyringAnswer readPassword(const QString &profileName)
{
    QKeychain::ReadPasswordJob job(Service);
    job.setKey(profileName);
    KeyringAnswer answer = run(job);
    // The text is taken only on success; on any other status, password stays null.
    if (answer.status == KeyringAnswer::Status::Done)
        answer.password = job.textData();
    return answer;
}

KeyringAnswer writePassword(const QString &profileName, const QString &password)
{
    QKeychain::WritePasswordJob job(Service);
    job.setKey(profileName);
    job.setTextData(password);
    return run(job);
}

KeyringAnswer deletePassword(const QString &profileName)
{
    QKeychain::DeletePasswordJob job(Service);
    job.setKey(profileName);
    KeyringAnswer answer = run(job);
    // Deleting an entry that is not there reports Done, so removing or renaming a profile without
    // a stored password needs no special case.
    if (answer.status == KeyringAnswer::Status::NotFound)
        answer.status = KeyringAnswer::Status::Done;
    return answer;
}

} // namespace profiles::Keyring
