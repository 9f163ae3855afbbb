// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/TestServer.h"

#include <QFile>
#include <QtTest>

namespace testserver {

// Reads one file from the directory named by TARNWELL_TEST_SERVER_DIR and trims it, so a trailing
// newline never ends up in the port or password. An unset variable or a missing file ends the
// whole test program through qFatal.
static QString readRunFile(const char *name)
{
    const QString dir = qEnvironmentVariable("TARNWELL_TEST_SERVER_DIR");
    if (dir.isEmpty())
        qFatal("TARNWELL_TEST_SERVER_DIR is not set: run the tests through ctest");
    QFile f(dir + QLatin1Char('/') + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("test server file %s is missing: did testserver_start run?", qPrintable(f.fileName()));
    return QString::fromUtf8(f.readAll()).trimmed();
}

int port()
{
    // Function-local static: the file is read on the first call only, and later calls reuse the
    // value. Text that is not a number gives 0 from toInt.
    static const int p = readRunFile("port").toInt();
    return p;
}

QString password()
{
    static const QString pw = readRunFile("password");
    return pw;
}

QString host()
{
    return QStringLiteral("127.0.0.1");
}

QString connectionString(const QString &database)
{
    // The password and the database go through one two-argument arg call, so a "%4" inside the
    // password is not replaced by the database name.
    return QStringLiteral("Data Source=%1,%2;Provider=SQLOLEDB.1;User ID=sa;PASSWORD=%3;"
                          "Persist Security Info=TRUE;Initial Catalog=%4;")
        .arg(host())
        .arg(port())
        .arg(password(), database);
}

QString odbcConnectionString(const QString &database)
{
    return QStringLiteral("Driver={FreeTDS};Server=%1;Port=%2;TDS_Version=7.4;UID=sa;PWD={%3};"
                          "Database={%4};")
        .arg(host())
        .arg(port())
        .arg(password(), database);
}

} // namespace testserver
