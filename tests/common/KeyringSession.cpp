// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/KeyringSession.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QThread>

namespace {

QProcessEnvironment sessionEnvironment(const QString &root, const QString &busAddress)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/run"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("TARNWELL_PASSWORD"));
    return env;
}

void stop(std::unique_ptr<QProcess> &process)
{
    if (!process || process->state() == QProcess::NotRunning)
        return;
    process->terminate();
    if (!process->waitForFinished(5000)) {
        process->kill();
        process->waitForFinished(5000);
    }
}

} // namespace

KeyringSession::KeyringSession()
{
    if (!m_dir.isValid()) {
        m_failure = QStringLiteral("no temporary folder");
        return;
    }
    for (const char *sub : {"config", "data", "run"})
        QDir(m_dir.path()).mkpath(QLatin1String(sub));
    QFile::setPermissions(m_dir.filePath(QStringLiteral("run")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString socket = m_dir.filePath(QStringLiteral("run/bus"));
    m_busAddress = QStringLiteral("unix:path=") + socket;

    m_bus = std::make_unique<QProcess>();
    m_bus->setProcessEnvironment(environment());
    m_bus->start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                  QStringLiteral("--address=") + m_busAddress});
    if (!m_bus->waitForStarted(10000)) {
        m_failure = QStringLiteral("dbus-daemon does not start: ") + m_bus->errorString();
        return;
    }
    QDeadlineTimer deadline(15000);
    while (!QFile::exists(socket) && !deadline.hasExpired())
        QThread::msleep(20);

    m_keyring = std::make_unique<QProcess>();
    m_keyring->setProcessEnvironment(environment());
    m_keyring->start(QStringLiteral("gnome-keyring-daemon"),
                     {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                      QStringLiteral("--components=secrets")});
    if (!m_keyring->waitForStarted(10000)) {
        m_failure = QStringLiteral("gnome-keyring-daemon does not start: ") + m_keyring->errorString();
        return;
    }
    // The unlock password on standard input; without an event loop here, written out by hand.
    m_keyring->write("keyring-of-the-test");
    m_keyring->waitForBytesWritten(5000);
    m_keyring->closeWriteChannel();

    // Ready when the daemon owns the Secret Service's name on the bus.
    const QString probe = QStringLiteral("keyring-session-probe");
    bool owned = false;
    {
        QDBusConnection bus = QDBusConnection::connectToBus(m_busAddress, probe);
        while (bus.isConnected() && !deadline.hasExpired()) {
            if ((owned = bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets"))))
                break;
            QThread::msleep(50);
        }
    }
    QDBusConnection::disconnectFromBus(probe);
    if (!owned)
        m_failure = QStringLiteral("the keyring daemon did not take the Secret Service's name: ")
            + QString::fromLocal8Bit(m_keyring->readAllStandardError());
}

KeyringSession::~KeyringSession()
{
    stop(m_keyring);
    stop(m_bus);
}

QString KeyringSession::configHome() const
{
    return m_dir.filePath(QStringLiteral("config"));
}

QProcessEnvironment KeyringSession::environment() const
{
    return sessionEnvironment(m_dir.path(), m_busAddress);
}

void KeyringSession::enter() const
{
    const QProcessEnvironment env = environment();
    for (const QString &name : {QStringLiteral("XDG_CONFIG_HOME"), QStringLiteral("XDG_DATA_HOME"),
                                QStringLiteral("XDG_RUNTIME_DIR"), QStringLiteral("DBUS_SESSION_BUS_ADDRESS")})
        qputenv(name.toLocal8Bit().constData(), env.value(name).toLocal8Bit());
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
}

QString KeyringSession::lookUp(const QString &profileName) const
{
    QProcess tool;
    tool.setProcessEnvironment(environment());
    // QtKeychain files an entry under these two attributes: the key and the service.
    tool.start(QStringLiteral("secret-tool"), {QStringLiteral("lookup"), QStringLiteral("user"), profileName,
                                               QStringLiteral("server"), QStringLiteral("tarnwell")});
    if (!tool.waitForFinished(15000) || tool.exitCode() != 0)
        return QString();
    return QString::fromUtf8(tool.readAllStandardOutput());
}

QProcessEnvironment environmentWithoutKeyring(const QString &emptyFolder)
{
    QProcessEnvironment env = sessionEnvironment(emptyFolder, QStringLiteral("unix:path=") + emptyFolder
                                                                  + QStringLiteral("/no-bus-here"));
    return env;
}

QStringList filesHolding(const QString &folder, const QString &text)
{
    QStringList found;
    const QByteArray needle = text.toUtf8();
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(needle))
            found.append(QDir(folder).relativeFilePath(path));
    }
    return found;
}
