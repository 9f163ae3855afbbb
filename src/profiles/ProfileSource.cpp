// SPDX-License-Identifier: GPL-3.0-or-later
#include "profiles/ProfileSource.h"

#include "core/ConnectionStringPairs.h"
#include "settings/BackendSettings.h"

namespace profiles {

namespace {

bool isTrue(const QString &value)
{
    // "SSPI", "True" or " yes " select Kerberos; any other value, such as "false" or "no", selects
    // the SQL login.
    for (const char *yes : {"sspi", "true", "yes"})
        if (value.trimmed().compare(QLatin1String(yes), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

ProfileWithPassword profileFromConnStr(const QString &name, const QString &connStr)
{
    ProfileWithPassword out;
    out.profile.name = name;
    for (const core::ConnectionStringPair &pair : core::connectionStringPairs(connStr)) {
        // Each matching key overwrites the field, so "Server=a;Data Source=b" gives the server b.
        if (pair.key == QLatin1String("data source") || pair.key == QLatin1String("server"))
            out.profile.server = pair.value;
        else if (pair.key == QLatin1String("user id") || pair.key == QLatin1String("uid"))
            out.profile.user = pair.value;
        else if (pair.key == QLatin1String("password") || pair.key == QLatin1String("pwd"))
            out.password = pair.value;
        else if (pair.key == QLatin1String("initial catalog") || pair.key == QLatin1String("database"))
            out.profile.database = pair.value;
        else if (pair.key == QLatin1String("integrated security") || pair.key == QLatin1String("trusted_connection"))
            out.profile.login = isTrue(pair.value) ? LoginKind::Kerberos : LoginKind::SqlLogin;
    }
    // Kerberos drops any user and password the string held, even those that came before the
    // security key. The password becomes null rather than empty, which means none.
    if (out.profile.login == LoginKind::Kerberos) {
        out.profile.user.clear();
        out.password = QString();
    }
    return out;
}

ProfileWithPassword profileFromSettingsFile(const QString &name, const QString &iniPath)
{
    connection::BackendSettings settings;
    settings.readBackendConnStr(iniPath);
    ProfileWithPassword out;
    out.profile.name = name;
    out.profile.server = settings.SQLServerName;
    out.profile.database = settings.SQLDatabaseName;
    // The comparison is case-sensitive, so only "YES" selects Kerberos. Anything else is the SQL
    // login with the settings' login name and password.
    if (settings.UseWindowsAuthentication == QLatin1String("YES")) {
        out.profile.login = LoginKind::Kerberos;
    } else {
        out.profile.login = LoginKind::SqlLogin;
        out.profile.user = settings.loginName();
        out.password = settings.SQLPassword;
    }
    return out;
}

} // namespace profiles
