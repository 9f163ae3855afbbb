// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "profiles/Profile.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace profiles {

// The user's connection profiles and the recent list in one INI file,
// $XDG_CONFIG_HOME/tarnwell/connections.ini (default ~/.config/tarnwell). The file holds no
// password, and still only its owner may read it (mode 600, in a folder of mode 700): server
// and login names are nobody else's business. Every change rewrites the whole file through a
// temporary one renamed over it, so a failed write leaves the old file whole. Names compare
// without regard to case, as the file's sections do.
class ProfileStore
{
public:
    static constexpr int RecentCount = 5;
    inline static const QString FileName = QStringLiteral("connections.ini");

    explicit ProfileStore(QString path = defaultPath());
    static QString defaultPath(); // in the user's configuration folder

    QString path() const { return m_path; }

    // Re-reads the file (a missing one holds no profiles).
    void reload();

    const QList<Profile> &profiles() const { return m_profiles; }
    std::optional<Profile> find(const QString &name) const;

    // Each returns "" or why nothing changed (a bad name, a name taken, the file not written).
    // save adds the profile or replaces the one of the same name.
    QString save(const Profile &profile);
    QString rename(const QString &oldName, const QString &newName);
    QString remove(const QString &name);

    // The names of the profiles last connected with, most recent first, at most RecentCount.
    QStringList recent() const { return m_recent; }
    // Puts name first in the recent list.
    QString noteUsed(const QString &name);

private:
    QString write();
    qsizetype indexOf(const QString &name) const;

    QString m_path;
    QList<Profile> m_profiles;
    QStringList m_recent;
};

} // namespace profiles
