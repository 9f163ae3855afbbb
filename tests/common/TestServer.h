// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The test server started for this test run (see scripts/testserver.sh): every database test
// talks to it over the real client stack.
namespace testserver {

int port();
QString password();
QString host(); // "127.0.0.1"

// The program's own connection-string form, with the sa login:
// "Data Source=127.0.0.1,PORT;Provider=SQLOLEDB.1;User ID=sa;PASSWORD=...;Initial Catalog=DB;"
QString connectionString(const QString &database = QStringLiteral("Shop"));

// A DSN-less ODBC string for FreeTDS, for tests below the program's own string handling.
QString odbcConnectionString(const QString &database = QStringLiteral("Shop"));

} // namespace testserver
