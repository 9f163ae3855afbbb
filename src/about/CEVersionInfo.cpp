// SPDX-License-Identifier: GPL-3.0-or-later
#include "about/CEVersionInfo.h"

#include "about/BuildVersion.h"

#include <QStringList>

namespace about {

FixedVersion programFixedVersion()
{
    return {TARNWELL_VERSION_MAJOR, TARNWELL_VERSION_MINOR, TARNWELL_VERSION_PATCH, TARNWELL_BUILD_NUMBER};
}

VersionStrings programVersionStrings()
{
    const FixedVersion v = programFixedVersion();
    const QString product = QStringLiteral("%1.%2.%3").arg(v.major).arg(v.minor).arg(v.release);
    VersionStrings s;
    s.CompanyName = QStringLiteral("The Tarnwell developers");
    s.FileDescription = QStringLiteral("Tarnwell, a query tool for Microsoft SQL Server");
    s.FileVersion = QStringLiteral("%1.%2").arg(product).arg(v.build);
    s.InternalName = QStringLiteral("tarnwell");
    s.LegalCopyright = QStringLiteral("Copyright \u00a9 The Tarnwell developers");
    s.LegalTrademarks = QString();
    s.OriginalFilename = QStringLiteral("tarnwell");
    s.ProductName = QStringLiteral("Tarnwell");
    s.ProductVersion = product;
    s.Comments = QStringLiteral("Query, browse, edit and export Microsoft SQL Server data");
    return s;
}

QString versionText(const FixedVersion &v)
{
    return QStringLiteral("%1.%2.%3  (Build %4)").arg(v.major).arg(v.minor).arg(v.release).arg(v.build);
}

QString programVersionLine()
{
    return QStringLiteral("Tarnwell ") + versionText(programFixedVersion());
}

} // namespace about

TCEVersionInfo::TCEVersionInfo()
{
    // The object is filled from the compiled-in strings, so a default-constructed object never
    // takes the no-data path of GetInfo.
    GetInfo(about::programVersionStrings());
}

void TCEVersionInfo::GetInfo(const std::optional<about::VersionStrings> &data)
{
    if (!data) {
        m_strings = {NotAvailable, NotAvailable, NotAvailable, NotAvailable, NotAvailable,
                     NotAvailable, NotAvailable, NotAvailable, NotAvailable, NotAvailable};
        m_major = m_minor = m_release = m_build = NotAvailable;
        return;
    }
    m_strings = *data;
    const QString &version = m_strings.FileVersion;
    // A FileVersion with a dot splits on '.'; one without any dot is tried with ',', as in
    // "2,1,0,57".
    const QChar separator = version.contains(u'.') ? u'.' : u',';
    // An empty version, or one with neither separator, leaves the four parts NotAvailable while
    // the ten strings keep the data.
    if (version.isEmpty() || !version.contains(separator)) {
        m_major = m_minor = m_release = m_build = NotAvailable;
        return;
    }
    // Major, minor and release end at the next separator; the build is all that is left.
    const QStringList parts = version.split(separator);
    // QStringList::value gives an empty string for a missing index, so "2.1" yields major "2",
    // minor "1" and an empty release and build.
    m_major = parts.value(0);
    m_minor = parts.value(1);
    m_release = parts.value(2);
    // Any parts beyond the fourth stay in the build, rejoined with the separator: "2.1.0.57.3"
    // gives build "57.3".
    m_build = parts.size() > 3 ? parts.mid(3).join(separator) : QString();
}
