// SPDX-License-Identifier: GPL-3.0-or-later
#include "profiles/Profile.h"

#include "settings/ConnectionStrings.h"

namespace profiles {

namespace Strings = connection::ConnectionStrings;

bool Profile::operator==(const Profile &other) const
{
    // Every field takes part, options included, and names compare case-sensitively here, unlike
    // the store's lookups.
    return name == other.name && server == other.server && login == other.login && user == other.user
        && database == other.database && colour == other.colour && options == other.options;
}

QString colourKey(BandColour colour)
{
    switch (colour) {
    case BandColour::Green:
        return QStringLiteral("green");
    case BandColour::Yellow:
        return QStringLiteral("yellow");
    case BandColour::Red:
        return QStringLiteral("red");
    case BandColour::None:
        break;
    }
    // Reached for None, and for any value outside the enum.
    return QStringLiteral("none");
}

BandColour colourFromKey(const QString &key)
{
    // Only the three colours are tried, trimmed and without case. " RED " reads as Red, while
    // "none", "blue" or "" fall through to None.
    for (BandColour c : {BandColour::Green, BandColour::Yellow, BandColour::Red})
        if (key.trimmed().compare(colourKey(c), Qt::CaseInsensitive) == 0)
            return c;
    return BandColour::None;
}

QString loginKey(LoginKind login)
{
    return login == LoginKind::Kerberos ? QStringLiteral("Kerberos") : QStringLiteral("SQL");
}

LoginKind loginFromKey(const QString &key)
{
    // " kerberos " reads as Kerberos; "SQL", "" or any other text reads as the SQL login.
    return key.trimmed().compare(QLatin1String("Kerberos"), Qt::CaseInsensitive) == 0 ? LoginKind::Kerberos
                                                                                      : LoginKind::SqlLogin;
}

QString loginName(const Profile &profile)
{
    // A user made only of blanks counts as blank; any other user is returned untrimmed.
    return profile.user.trimmed().isEmpty() ? QStringLiteral("SA") : profile.user;
}

QString shortConnStr(const Profile &profile, const QString &password)
{
    // With Kerberos the password is ignored entirely; the SQL login uses the user, or SA when it
    // is blank.
    const QString auth = profile.login == LoginKind::Kerberos ? Strings::windowsAuthPiece()
                                                              : Strings::sqlLoginPiece(loginName(profile), password);
    return Strings::dataSourcePiece(profile.server) + Strings::providerPiece(profile.server) + auth;
}

QString fullConnStr(const Profile &profile, const QString &password)
{
    return shortConnStr(profile, password) + Strings::catalogSuffix(profile.database);
}

QString nameProblem(const QString &name)
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("A connection needs a name.");
    // " Prod" fails here while "Prod" passes: the trimmed text must equal the name itself.
    if (name.trimmed() != name)
        return QStringLiteral("A connection's name cannot begin or end with a blank.");
    // Tab, CR and LF all belong to Other_Control, as do the other C0 and C1 control characters.
    for (QChar c : name)
        if (c.category() == QChar::Other_Control)
            return QStringLiteral("A connection's name cannot hold line breaks or tabs.");
    return QString();
}

} // namespace profiles
