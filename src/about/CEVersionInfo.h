// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>

namespace about {

// The ten standard string values of a program's version data.
struct VersionStrings
{
    QString CompanyName, FileDescription, FileVersion, InternalName, LegalCopyright,
        LegalTrademarks, OriginalFilename, ProductName, ProductVersion, Comments;
};

// The four numbers of the version, as compiled into the program.
struct FixedVersion
{
    int major = 0, minor = 0, release = 0, build = 0;
};

// This program's version data, compiled in from the build's project version and build number.
VersionStrings programVersionStrings();
FixedVersion programFixedVersion();

// "2.1.0  (Build 57)"
QString versionText(const FixedVersion &version);

// "Tarnwell 0.1.0  (Build 0)": the first line of --version.
QString programVersionLine();

} // namespace about

// The version data of the running program: the ten string values and the four parts of
// FileVersion. Anything the data does not give reads "<info not available>".
class TCEVersionInfo
{
public:
    static inline const QString NotAvailable = QStringLiteral("<info not available>");

    TCEVersionInfo(); // reads this program's data

    // Takes the values from data; without data every property becomes "<info not available>".
    void GetInfo(const std::optional<about::VersionStrings> &data);

    QString CompanyName() const { return m_strings.CompanyName; }
    QString FileDescription() const { return m_strings.FileDescription; }
    QString FileVersion() const { return m_strings.FileVersion; }
    QString Internalname() const { return m_strings.InternalName; }
    QString LegalCopyright() const { return m_strings.LegalCopyright; }
    QString LegalTrademarks() const { return m_strings.LegalTrademarks; }
    QString OriginalFilename() const { return m_strings.OriginalFilename; }
    QString ProductName() const { return m_strings.ProductName; }
    QString ProductVersion() const { return m_strings.ProductVersion; }
    QString Comments() const { return m_strings.Comments; }
    QString MajorVersion() const { return m_major; }
    QString MinorVersion() const { return m_minor; }
    QString Release() const { return m_release; }
    QString Build() const { return m_build; }

private:
    about::VersionStrings m_strings;
    QString m_major, m_minor, m_release, m_build;
};
