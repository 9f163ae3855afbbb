// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/BackendSettings.h"

#include "core/IniEdit.h"
#include "core/IniFile.h"
#include "settings/ConnectionStrings.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace connection {

namespace cs = ConnectionStrings;

namespace {
const QString Section = QStringLiteral("SQLBackend");
// UseWindowsAuthentication is compared with this exactly, while KeepSession is compared ignoring
// case.
const QString Yes = QStringLiteral("YES");
const QString KeepSessionKey = QStringLiteral("KeepSession");
} // namespace

QString BackendSettings::readBackendConnStr(const QString &iniPath)
{
    // An empty path, a path that is not a file, or a file the loader reports missing all return ""
    // before any field is touched.
    if (iniPath.isEmpty() || !QFileInfo(iniPath).isFile())
        return QString();
    const core::IniFile ini = core::IniFile::load(iniPath);
    if (!ini.exists())
        return QString();
    return readBackendConnStr(ini);
}

QString BackendSettings::readBackendConnStr(const core::IniFile &ini)
{
    SQLServerName = ini.value(Section, QStringLiteral("SQLServerName"));
    SQLDatabaseName = ini.value(Section, QStringLiteral("SQLDatabaseName"));
    SQLProvider = ini.value(Section, QStringLiteral("SQLProvider"));
    SQLIntegratedSecurity = ini.value(Section, QStringLiteral("SQLIntegratedSecurity"));
    SQLPersistSecurityInfo = ini.value(Section, QStringLiteral("SQLPersistSecurityInfo"));
    FPassPrompt = ini.value(Section, QStringLiteral("PassPrompt"));
    SQLUserID = ini.value(Section, QStringLiteral("SQLUserID"));
    SQLPassword = ini.value(Section, QStringLiteral("SQLPASSWORD"));
    const QString windowsAuth = ini.value(Section, QStringLiteral("UseWindowsAuthentication"));
    // Blank or missing means YES, so Windows authentication is chosen unless the file names
    // something else; build then treats only the exact text YES as Windows authentication.
    UseWindowsAuthentication = windowsAuth.trimmed().isEmpty() ? Yes : windowsAuth;
    // FLoginPrompt is only set here, never cleared, so a true left from an earlier state stays
    // true.
    if (FPassPrompt == QLatin1String("True"))
        FLoginPrompt = true;
    bool whole = false;
    // The value is trimmed first: " 45 " gives 45, "0" gives 0 (no limit), while "abc" or "-5"
    // fall back to 30.
    const int timeout = ini.value(Section, QStringLiteral("CommandTimeout")).trimmed().toInt(&whole);
    CommandTimeout = whole && timeout >= 0 ? timeout : DefaultCommandTimeout;
    // True only for yes in any letter case; missing or any other text gives false.
    KeepSession = ini.value(Section, KeepSessionKey).compare(Yes, Qt::CaseInsensitive) == 0;
    SQLBrowserHosts = ini.value(Section, QStringLiteral("SQLBrowserHosts"));
    SQLBrowserBroadcast = ini.value(Section, QStringLiteral("SQLBrowserBroadcast"));
    SQLBrowserConfigHosts = ini.value(Section, QStringLiteral("SQLBrowserConfigHosts"));

    return build(SQLServerName);
}

QString BackendSettings::instanceConnStr(const QString &name)
{
    // build runs before SQLServerName changes and may itself reset SQLDatabaseName to Master when
    // the new name is not a LocalDB server.
    const QString full = build(name);
    SQLServerName = name;
    return full;
}

QString BackendSettings::getConnStr(const DialogChoice &choice)
{
    // The dialog string is built by ConnectionStrings directly rather than by build, so it uses
    // the uid/pwd keys and keeps the chosen database; an empty database gives an Initial
    // Catalog=Master suffix.
    fShortConStr = cs::dialogShortConnStr(choice.server, choice.integratedSecurity, choice.user,
                                          choice.password);
    const QString full = fShortConStr + cs::catalogSuffix(choice.database);
    SQLServerName = choice.server;
    SQLDatabaseName = choice.database;
    SQLUserID = choice.user;
    SQLPassword = choice.password;
    FLoginPrompt = false;
    UseWindowsAuthentication = choice.integratedSecurity ? Yes : QStringLiteral("NO");
    return full;
}

QString BackendSettings::loginName() const
{
    // A blank or whitespace-only user id falls back to SA.
    return SQLUserID.trimmed().isEmpty() ? QStringLiteral("SA") : SQLUserID;
}

db::DiscoveryOptions BackendSettings::discoveryOptions() const
{
    return db::DiscoveryOptions::fromSettings(SQLBrowserHosts, SQLBrowserBroadcast, SQLBrowserConfigHosts);
}

QString BackendSettings::writeKeepSession(const QString &iniPath, bool on)
{
    QFile current(iniPath);
    // An empty path or missing file returns "" without creating anything; a file that cannot be
    // read returns its error text.
    if (iniPath.isEmpty() || !current.exists())
        return QString();
    if (!current.open(QIODevice::ReadOnly))
        return current.errorString();
    // setIniValue edits the raw bytes, so every other key, comment and line of the file is kept.
    const QByteArray bytes = core::setIniValue(current.readAll(), Section.toLatin1(),
                                               KeepSessionKey.toLatin1(), on ? "YES" : "NO");
    current.close();
    // Written aside and renamed: a failed write leaves the old file whole.
    QSaveFile file(iniPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return file.errorString();
    return QString();
}

QString BackendSettings::removePassword(const QString &iniPath)
{
    QFile current(iniPath);
    // Unlike writeKeepSession, a missing file is not passed over here: the failed open's error
    // text is returned.
    if (!current.open(QIODevice::ReadOnly))
        return current.errorString();
    const QByteArray bytes = core::removeIniValue(current.readAll(), Section.toLatin1(), "SQLPASSWORD");
    current.close();
    QSaveFile file(iniPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return file.errorString();
    return QString();
}

// Only a LocalDB server keeps the database of the settings; every other server starts in Master.
QString BackendSettings::build(const QString &server)
{
    // This overwrites the held database name, so after reading settings for a non-LocalDB server
    // SQLDatabaseName is Master.
    if (!cs::isLocalDb(server))
        SQLDatabaseName = QStringLiteral("Master");
    const QString auth = UseWindowsAuthentication == Yes
        ? cs::windowsAuthPiece()
        : cs::sqlLoginPiece(loginName(), SQLPassword);
    fShortConStr = cs::dataSourcePiece(server) + cs::catalogPiece(SQLDatabaseName)
        + cs::providerPiece(server) + auth;
    return fShortConStr + cs::catalogSuffix(SQLDatabaseName);
}

} // namespace connection
