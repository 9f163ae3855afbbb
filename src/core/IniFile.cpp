// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/IniFile.h"

#include "core/TextDecoding.h"

#include <QFile>

namespace core {

namespace {

// Strips one pair of quotes only when the first and last characters are the same quote mark: 'abc'
// gives abc, "" gives an empty value, and "abc' or a lone " stay as they are.
QString unquote(const QString &value)
{
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == u'"' || first == u'\'') && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

} // namespace

// A file that cannot be opened gives a default IniFile, so exists() is false; parse() runs only on
// bytes actually read.
IniFile IniFile::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return IniFile();
    IniFile ini = parse(file.readAll());
    ini.m_exists = true;
    return ini;
}

IniFile IniFile::parse(const QByteArray &bytes)
{
    IniFile ini;
    ini.m_exists = true;
    QString text = decodeUtf8OrWindows1252(bytes);
    // CRLF is replaced before lone CRs; otherwise each CRLF would become two breaks. Either way,
    // all three line-end styles split into the same lines.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    Section *current = nullptr; // pairs before the first section header belong to no section
    for (QStringView rawLine : QStringView(text).split(u'\n')) {
        const QStringView line = rawLine.trimmed();
        if (line.isEmpty() || line.front() == u';' || line.front() == u'#')
            continue;
        if (line.front() == u'[') {
            const qsizetype close = line.indexOf(u']');
            // A header without ']' takes the rest of the line as its name ("[Main" gives Main).
            // Text after ']' is ignored, and "[ A ]" gives A.
            const QString name = line.mid(1, close < 0 ? -1 : close - 1).trimmed().toString();
            current = nullptr;
            // A header matching an earlier section without regard to case points back at it, so
            // its pairs continue that section and m_sections holds each name once.
            for (Section &s : ini.m_sections) {
                if (s.name.compare(name, Qt::CaseInsensitive) == 0)
                    current = &s;
            }
            if (!current) {
                ini.m_sections.append(Section{name, {}});
                // The pointer into m_sections is taken right after the append and stays in use
                // only until the next header, which is the only place that appends.
                current = &ini.m_sections.last();
            }
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // Pairs before any header are dropped, as are lines with no '=' or with '=' first (eq 0).
        if (!current || eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed().toString();
        // contains() sees the pairs kept so far, so a later repeat of a key, in any case, never
        // replaces the first value.
        if (key.isEmpty() || ini.contains(current->name, key))
            continue;
        current->pairs.append({key, unquote(line.mid(eq + 1).trimmed().toString())});
    }
    return ini;
}

const IniFile::Section *IniFile::find(const QString &section) const
{
    for (const Section &s : m_sections) {
        if (s.name.compare(section, Qt::CaseInsensitive) == 0)
            return &s;
    }
    return nullptr;
}

bool IniFile::contains(const QString &section, const QString &key) const
{
    if (const Section *s = find(section)) {
        for (const auto &pair : s->pairs) {
            if (pair.first.compare(key, Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}

// A missing section or key gives a null QString.
QString IniFile::value(const QString &section, const QString &key) const
{
    if (const Section *s = find(section)) {
        for (const auto &pair : s->pairs) {
            if (pair.first.compare(key, Qt::CaseInsensitive) == 0)
                return pair.second;
        }
    }
    return QString();
}

QStringList IniFile::sections() const
{
    QStringList names;
    for (const Section &s : m_sections)
        names.append(s.name);
    return names;
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList names;
    if (const Section *s = find(section)) {
        for (const auto &pair : s->pairs)
            names.append(pair.first);
    }
    return names;
}

} // namespace core
