// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file as a user may have edited it: every key the program reads, the connection
// string built from them, and that string masked for display.

#include "FuzzSupport.h"

#include "core/IniFile.h"
#include "core/PasswordMask.h"
#include "db/OdbcConnectionString.h"
#include "settings/BackendSettings.h"
#include "settings/ConnectionStrings.h"

namespace cs = connection::ConnectionStrings;
using fuzz::check;
using fuzz::shown;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const core::IniFile ini = core::IniFile::parse(fuzz::bytesOf(data, size));
    for (const QString &section : ini.sections()) {
        for (const QString &key : ini.keys(section)) {
            check(ini.contains(section, key), "a listed key reads as missing", shown(key));
            const QString value = ini.value(section, key);
            check(!value.contains(u'\n') && !value.contains(u'\r'), "a value spans lines",
                  shown(value));
        }
    }

    connection::BackendSettings settings;
    const QString full = settings.readBackendConnStr(ini);
    settings.discoveryOptions();

    // The driver must read back exactly what the file said: no value, however it is spelt, may
    // add a keyword or change another one.
    const bool windows = settings.UseWindowsAuthentication == QLatin1String("YES");
    const QString database = settings.SQLDatabaseName.isEmpty() ? QStringLiteral("Master")
                                                                 : settings.SQLDatabaseName;
    const db::ConnectionParts parts = db::connectionParts(full);
    check(parts.dataSource == settings.SQLServerName, "the server reads back changed", shown(full));
    check(parts.database == database, "the database reads back changed", shown(full));
    check(parts.integratedSecurity == windows, "the kind of login reads back changed", shown(full));
    if (!windows) {
        check(parts.userId == settings.loginName(), "the user reads back changed", shown(full));
        check(parts.password == settings.SQLPassword, "the password reads back changed",
              shown(full));
    }

    // Masked for display, the string hides the password and keeps everything else.
    const QString masked = cs::maskPassword(full);
    const db::ConnectionParts shownParts = db::connectionParts(masked);
    check(shownParts.password == (windows ? QString() : QStringView(core::MaskedPassword).toString()),
          "the masked string shows a password", shown(masked));
    check(shownParts.dataSource == parts.dataSource && shownParts.database == parts.database
              && shownParts.userId == parts.userId
              && shownParts.integratedSecurity == parts.integratedSecurity,
          "masking changed more than the password", shown(full) + u' ' + shown(masked));

    // The same values typed into the connection dialog, and an instance picked from the list.
    connection::DialogChoice choice;
    choice.server = settings.SQLServerName;
    choice.database = ini.value(QStringLiteral("SQLBackend"), QStringLiteral("SQLDatabaseName"));
    choice.integratedSecurity = windows;
    choice.user = settings.SQLUserID;
    choice.password = settings.SQLPassword;
    const QString dialog = settings.getConnStr(choice);
    const db::ConnectionParts dialogParts = db::connectionParts(dialog);
    check(dialogParts.dataSource == choice.server
              && dialogParts.database
                     == (choice.database.isEmpty() ? QStringLiteral("Master") : choice.database)
              && dialogParts.integratedSecurity == windows
              && (windows
                  || (dialogParts.userId == choice.user && dialogParts.password == choice.password)),
          "the dialog's string reads back changed", shown(dialog));
    check(db::connectionParts(cs::maskPassword(dialog)).password
              == (windows ? QString() : QStringView(core::MaskedPassword).toString()),
          "the dialog's masked string shows a password", shown(dialog));

    const QString instance = ini.value(QStringLiteral("SQLBackend"), QStringLiteral("SQLBrowserHosts"));
    const QString picked = settings.instanceConnStr(instance);
    check(db::connectionParts(picked).dataSource == instance, "the picked instance reads back changed",
          shown(picked));
    return 0;
}
