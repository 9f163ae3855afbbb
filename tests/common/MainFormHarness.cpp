// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/MainFormHarness.h"

#include "common/TestServer.h"
#include "db/ServerDiscovery.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

MainFormHarness::MainFormHarness() = default;

QString MainFormHarness::testServerName()
{
    return QStringLiteral("%1,%2").arg(testserver::host()).arg(testserver::port());
}

void MainFormHarness::writeSettings(const QString &path, const QString &server,
                                    const QString &extraLines) const
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    const QString text =
        QStringLiteral("[SQLBackend]\r\nSQLServerName=%1\r\nSQLDatabaseName=Shop\r\n"
                       "SQLPASSWORD=%2\r\nUseWindowsAuthentication=NO\r\n"
                       "SQLUserID=sa\r\n%3")
            .arg(server.isEmpty() ? testServerName() : server, testserver::password(), extraLines);
    file.write(text.toUtf8());
}

MainFormOptions MainFormHarness::options(const QStringList &arguments) const
{
    MainFormOptions result;
    result.arguments = arguments;
    result.appFolder = appFolder();
    result.configHome = configHome();
    result.loginTimeout = 5;
    result.discovery = [](QStringList &names) {
        db::DiscoveryOptions loopbackOnly;
        loopbackOnly.readConfigFiles = false;
        loopbackOnly.timeoutMs = 200;
        db::listAvailableSqlServers(names, loopbackOnly);
    };
    return result;
}

TMainForm &MainFormHarness::start(const QStringList &arguments)
{
    m_form = std::make_unique<TMainForm>(options(arguments));
    m_form->show();
    // Discovery answers on its own time; tests look at the instance box it fills.
    if (!QTest::qWaitFor([this] { return m_form->startupDone() && !m_form->discoveryPending(); }, 20000))
        qWarning("main window start-up did not finish");
    return *m_form;
}
