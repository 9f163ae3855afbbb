// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/MainForm.h"

#include <QTemporaryDir>
#include <memory>

// A main window started the way the program starts it, with its settings places in a temporary
// folder and server discovery limited to this machine.
class MainFormHarness
{
public:
    MainFormHarness();

    QString appFolder() const { return m_dir.path(); }
    QString configHome() const { return m_dir.path() + QStringLiteral("/config"); }
    QString settingsBesideProgram() const { return appFolder() + QStringLiteral("/SQLBackend.ini"); }
    QString userSettings() const { return configHome() + QStringLiteral("/tarnwell/SQLBackend.ini"); }

    // A settings file for the test server with the sa login (extraLines appended as they are).
    void writeSettings(const QString &path, const QString &server = QString(),
                       const QString &extraLines = QString()) const;
    static QString testServerName(); // "127.0.0.1,PORT"

    MainFormOptions options(const QStringList &arguments = {}) const;
    // Creates the window, shows it and waits until its start-up (first show and first
    // activation) has run and server discovery has answered.
    TMainForm &start(const QStringList &arguments = {});
    TMainForm &form() { return *m_form; }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TMainForm> m_form;
};
