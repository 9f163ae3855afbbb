// SPDX-License-Identifier: GPL-3.0-or-later
#include "profiles/ProfileStore.h"

#include "core/IniFile.h"
#include "settings/SettingsLocation.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace profiles {

namespace {

// Recent holds the most recently used names under the keys 1, 2, …; each profile has a section
// named "Connection 1", "Connection 2" and so on.
const QString RecentSection = QStringLiteral("Recent");
const QString ProfilePrefix = QStringLiteral("Connection ");

// The keys a profile's own fields use; every other key of its section is one of its options.
const QString NameKey = QStringLiteral("Name");
const QString ServerKey = QStringLiteral("Server");
const QString LoginKey = QStringLiteral("Login");
const QString UserKey = QStringLiteral("User");
const QString DatabaseKey = QStringLiteral("Database");
const QString ColourKey = QStringLiteral("Colour");

// Compared without case, so a key spelled "server" never becomes an option and is never written a
// second time next to Server.
bool isOwnKey(const QString &key)
{
    for (const QString &own : {NameKey, ServerKey, LoginKey, UserKey, DatabaseKey, ColourKey})
        if (key.compare(own, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// IniFile trims values and takes off one pair of quotes: a value that would lose something so
// goes in double quotes. Line breaks cannot be kept in an INI line and become blanks.
QString fileValue(QString value)
{
    // Example: "a\r\nb" becomes "a  b" on one line.
    for (QChar &c : value)
        if (c == u'\r' || c == u'\n')
            c = u' ';
    // " x" or "x " would lose its blanks on reading, and a leading quote could be taken off, so
    // such values are wrapped: " x" is written as "\" x\"".
    const bool quoteOuter = !value.isEmpty()
        && (value.front().isSpace() || value.back().isSpace() || value.front() == u'"' || value.front() == u'\'');
    return quoteOuter ? u'"' + value + u'"' : value;
}

void writeLine(QByteArray &out, const QString &key, const QString &value)
{
    // Every line is UTF-8 and ends with LF alone.
    out += key.toUtf8() + '=' + fileValue(value).toUtf8() + '\n';
}

} // namespace

ProfileStore::ProfileStore(QString path)
    : m_path(std::move(path))
{
    // Loads at once, so find and the other calls see the file's profiles straight after
    // construction.
    reload();
}

QString ProfileStore::defaultPath()
{
    // The file sits in the program's own subfolder of the configuration home, under FileName.
    return QDir(connection::SettingsLocation::defaultConfigHome()).filePath(QStringLiteral("tarnwell/") + FileName);
}

void ProfileStore::reload()
{
    m_profiles.clear();
    m_recent.clear();
    const core::IniFile ini = core::IniFile::load(m_path);
    for (const QString &section : ini.sections()) {
        // Section names match without case, and their numbers are ignored: the order in the file
        // gives the order of the list.
        if (!section.startsWith(ProfilePrefix, Qt::CaseInsensitive))
            continue;
        Profile p;
        p.name = ini.value(section, NameKey);
        // A section with an invalid name, or with a name already loaded in any case, is skipped,
        // so the first of two "Prod" sections wins.
        if (!nameProblem(p.name).isEmpty() || indexOf(p.name) >= 0)
            continue;
        p.server = ini.value(section, ServerKey);
        p.login = loginFromKey(ini.value(section, LoginKey));
        p.user = ini.value(section, UserKey);
        p.database = ini.value(section, DatabaseKey);
        p.colour = colourFromKey(ini.value(section, ColourKey));
        for (const QString &key : ini.keys(section))
            if (!isOwnKey(key))
                p.options.insert(key, ini.value(section, key));
        m_profiles.append(p);
    }
    // Recent keeps only the names of loaded profiles, each once, and at most RecentCount of them.
    // It stores the profile's own spelling, not the Recent line's.
    for (const QString &key : ini.keys(RecentSection)) {
        const QString name = ini.value(RecentSection, key);
        const qsizetype at = indexOf(name);
        if (at >= 0 && !m_recent.contains(m_profiles.at(at).name, Qt::CaseInsensitive)
            && m_recent.size() < RecentCount)
            m_recent.append(m_profiles.at(at).name);
    }
}

qsizetype ProfileStore::indexOf(const QString &name) const
{
    // Linear search without case: "PROD" finds "Prod".
    for (qsizetype i = 0; i < m_profiles.size(); ++i)
        if (m_profiles.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

std::optional<Profile> ProfileStore::find(const QString &name) const
{
    const qsizetype at = indexOf(name);
    if (at < 0)
        return std::nullopt;
    return m_profiles.at(at);
}

QString ProfileStore::save(const Profile &profile)
{
    if (QString problem = nameProblem(profile.name); !problem.isEmpty())
        return problem;
    // A copy is kept so that a failed write leaves the list matching the file that is still on
    // disk.
    const QList<Profile> before = m_profiles;
    const qsizetype at = indexOf(profile.name);
    // A case-insensitive match is replaced whole, so the profile takes on the new spelling of its
    // name.
    if (at >= 0)
        m_profiles[at] = profile;
    else
        m_profiles.append(profile);
    QString error = write();
    if (!error.isEmpty())
        m_profiles = before;
    return error;
}

QString ProfileStore::rename(const QString &oldName, const QString &newName)
{
    if (QString problem = nameProblem(newName); !problem.isEmpty())
        return problem;
    const qsizetype at = indexOf(oldName);
    if (at < 0)
        return QStringLiteral("There is no connection named \"%1\".").arg(oldName);
    const qsizetype taken = indexOf(newName);
    // A name held by the same profile is allowed, so "prod" can become "Prod".
    if (taken >= 0 && taken != at)
        return QStringLiteral("A connection named \"%1\" exists already.").arg(newName);
    const QList<Profile> before = m_profiles;
    const QStringList recentBefore = m_recent;
    const QString old = m_profiles.at(at).name;
    m_profiles[at].name = newName;
    // Recent holds each profile's exact spelling, so an exact comparison finds the old name.
    for (QString &name : m_recent)
        if (name == old)
            name = newName;
    QString error = write();
    if (!error.isEmpty()) {
        m_profiles = before;
        m_recent = recentBefore;
    }
    return error;
}

QString ProfileStore::remove(const QString &name)
{
    const qsizetype at = indexOf(name);
    if (at < 0)
        return QStringLiteral("There is no connection named \"%1\".").arg(name);
    const QList<Profile> before = m_profiles;
    const QStringList recentBefore = m_recent;
    // Recent is purged by the profile's stored spelling, not the caller's.
    m_recent.removeAll(m_profiles.at(at).name);
    m_profiles.removeAt(at);
    QString error = write();
    if (!error.isEmpty()) {
        m_profiles = before;
        m_recent = recentBefore;
    }
    return error;
}

QString ProfileStore::noteUsed(const QString &name)
{
    const qsizetype at = indexOf(name);
    if (at < 0)
        return QStringLiteral("There is no connection named \"%1\".").arg(name);
    const QStringList before = m_recent;
    // Moves the name to the front: with recent A, B, C, noteUsed(C) gives C, A, B, which is then
    // cut to RecentCount.
    m_recent.removeAll(m_profiles.at(at).name);
    m_recent.prepend(m_profiles.at(at).name);
    while (m_recent.size() > RecentCount)
        m_recent.removeLast();
    QString error = write();
    if (!error.isEmpty())
        m_recent = before;
    return error;
}

QString ProfileStore::write()
{
    // The whole file is built in memory and replaced in one commit, so every change rewrites every
    // profile and the Recent list.
    QByteArray out = "; Tarnwell's saved connections. No passwords here: they are in the desktop's keyring.\n";
    out += '[' + RecentSection.toUtf8() + "]\n";
    // Keys are renumbered from 1 on every write.
    for (qsizetype i = 0; i < m_recent.size(); ++i)
        writeLine(out, QString::number(i + 1), m_recent.at(i));
    for (qsizetype i = 0; i < m_profiles.size(); ++i) {
        const Profile &p = m_profiles.at(i);
        // Sections are renumbered as well, so their numbers carry no meaning between writes.
        out += "\n[" + (ProfilePrefix + QString::number(i + 1)).toUtf8() + "]\n";
        writeLine(out, NameKey, p.name);
        writeLine(out, ServerKey, p.server);
        writeLine(out, LoginKey, loginKey(p.login));
        writeLine(out, UserKey, p.user);
        writeLine(out, DatabaseKey, p.database);
        writeLine(out, ColourKey, colourKey(p.colour));
        for (auto it = p.options.cbegin(); it != p.options.cend(); ++it)
            writeLine(out, it.key(), it.value());
    }

    const QString folder = QFileInfo(m_path).absolutePath();
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (!QFileInfo::exists(folder)) {
        if (!QDir().mkpath(folder))
            return QStringLiteral("Cannot create the folder %1.").arg(folder);
        // Only a folder created here is made owner-only; an existing folder keeps its permissions.
        QFile::setPermissions(folder, ownerOnly | QFileDevice::ExeOwner);
    }
    QSaveFile file(m_path);
    // The temporary file is the owner's alone from the start, so the file never is anyone else's.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(ownerOnly) || file.write(out) != out.size()
        || !file.commit())
        return QStringLiteral("Cannot write %1: %2").arg(m_path, file.errorString());
    // An empty string means success, which callers test with isEmpty.
    return QString();
}

} // namespace profiles
