// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/EnvStrings.h"

#include <QCoreApplication>

namespace connection::EnvStrings {

namespace {

// Blanks and control characters: everything up to and including the space character.
QString trimControl(const QString &s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    // Comparing unicode() with u' ' counts every code unit from 0 to 32 as blank, so tabs, CR, LF
    // and NUL are trimmed along with spaces. An all-blank string ends with begin == end and gives
    // an empty result.
    while (begin < end && s.at(begin).unicode() <= u' ')
        ++begin;
    while (end > begin && s.at(end - 1).unicode() <= u' ')
        --end;
    return s.mid(begin, end - begin);
}

} // namespace

QString getEnvStr(const QString &envKey)
{
    if (envKey.isEmpty())
        return QString();
    // An empty key has already returned above. The name reaches the environment in the local 8-bit
    // encoding, and a missing variable yields an empty string that trims to empty.
    return trimControl(qEnvironmentVariable(envKey.toLocal8Bit().constData()));
}

QString appPath()
{
    QString folder = QCoreApplication::applicationDirPath();
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

QString expandEnvStrings(const QString &astr, const QString &appFolder)
{
    QString result = astr;
    for (const char *name : {"USERPROFILE", "ALLUSERSPROFILE", "HOMEDRIVE", "HOMESHARE", "windir"}) {
        const QString key = QString::fromLatin1(name);
        const QString placeholder = u'%' + key + u'%';
        // A variable that does not exist replaces its placeholder with an empty string.
        if (result.contains(placeholder, Qt::CaseInsensitive))
            result.replace(placeholder, getEnvStr(key), Qt::CaseInsensitive);
    }
    if (result.contains(QStringLiteral("%AppPath%"), Qt::CaseInsensitive)) {
        QString folder = appFolder.isEmpty() ? appPath() : appFolder;
        if (!folder.endsWith(u'/'))
            folder += u'/';
        // The folder always ends in '/', so "%AppPath%x" gives "<folder>/x".
        result.replace(QStringLiteral("%AppPath%"), folder, Qt::CaseInsensitive);
    }
    // QString::replace does not re-scan what it has put in, so "///" becomes "//".
    result.replace(QStringLiteral("//"), QStringLiteral("/"));
    return result;
}

} // namespace connection::EnvStrings
