// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// A desktop session of the test's own: a private D-Bus session bus and a GNOME Keyring daemon on
// it, unlocked with a password of its own, the XDG folders (configuration, data, runtime) in a
// temporary folder. The keyring is the real Secret Service the program talks to on a desktop.
// The session ends with the object: both daemons are stopped.
class KeyringSession
{
public:
    KeyringSession();
    ~KeyringSession();

    // "" when the session runs, else why it does not.
    QString failure() const { return m_failure; }

    QString root() const { return m_dir.path(); }
    QString configHome() const;
    // The variables a program needs to live in this session (with the test's own environment).
    QProcessEnvironment environment() const;
    // Sets them in this process, before anything asks for the session bus.
    void enter() const;

    // What secret-tool, a client of the Secret Service apart from the program, finds for the
    // program's entry of a profile: null when there is none.
    QString lookUp(const QString &profileName) const;

private:
    QTemporaryDir m_dir;
    QString m_busAddress;
    std::unique_ptr<QProcess> m_bus;
    std::unique_ptr<QProcess> m_keyring;
    QString m_failure;
};

// The variables of a session with no keyring service at all: no D-Bus session to find, nor a
// display to start one on.
QProcessEnvironment environmentWithoutKeyring(const QString &emptyFolder);

// Every file under folder holding text's UTF-8 bytes, as paths relative to it.
QStringList filesHolding(const QString &folder, const QString &text);
