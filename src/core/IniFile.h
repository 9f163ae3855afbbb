// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace core {

// A read-only INI file with Windows profile semantics: section and key names compare without
// regard to case, values are trimmed and lose one pair of surrounding quotes (' or "), lines
// starting with ';' or '#' are comments, and a missing section or key reads as "". When a key
// repeats, the first occurrence wins; a repeated section continues the earlier one.
// Deliberately not QSettings: it treats backslashes as escapes and would mangle HOST\INSTANCE.
class IniFile
{
public:
    IniFile() = default;

    // A missing or unreadable file gives an empty IniFile whose exists() is false.
    static IniFile load(const QString &path);
    // UTF-8 when the bytes are valid UTF-8 (a BOM is skipped), else Windows-1252.
    static IniFile parse(const QByteArray &bytes);

    bool exists() const { return m_exists; }
    QString value(const QString &section, const QString &key) const;
    bool contains(const QString &section, const QString &key) const;

    QStringList sections() const;                    // in file order, as spelt first
    QStringList keys(const QString &section) const; // in file order

private:
    using Pairs = QList<QPair<QString, QString>>;
    struct Section
    {
        QString name;
        Pairs pairs;
    };
    const Section *find(const QString &section) const;

    QList<Section> m_sections;
    bool m_exists = false;
};

} // namespace core
