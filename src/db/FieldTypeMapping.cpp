// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/FieldTypeMapping.h"

#include <QSet>

namespace db {

namespace {

int clampSize(qint64 size)
{
    // Keeps sizes within int. Example: a length near 2^31 from a (max) type becomes 0x3fffffff,
    // and 0 becomes 1.
    return static_cast<int>(qBound<qint64>(1, size, qint64(0x3fffffff)));
}

} // namespace

QString serverTypeName(const QString &reported, int precision, int scale)
{
    QString name = reported.trimmed().toLower();
    // chop(9) removes exactly " identity", turning "int identity" into "int".
    if (name.endsWith(QLatin1String(" identity")))
        name.chop(9);
    // FreeTDS names the small types after their big siblings; precision and scale tell them apart.
    if (name == QLatin1String("money") && precision > 0 && precision <= 10)
        name = QStringLiteral("smallmoney");
    if (name == QLatin1String("datetime") && precision == 0 && scale == 0)
        name = QStringLiteral("smalldatetime");
    return name;
}

ColumnType mapColumnType(const QString &typeName, qint64 length, int precision, int scale)
{
    const core::ServerType &t = core::serverType(serverTypeName(typeName, precision, scale), length, precision, scale);
    ColumnType c;
    c.type = t.field;
    c.form = t.form;
    c.fine = t.has(core::TypeFlag::Fine);
    // Every data size counts one unit more than the value's declared or stored size, as a string
    // counts its terminator, so that "size - 1" in the schema tree reads as that size.
    switch (t.size) {
    case core::SizeRule::Fixed:
        c.dataSize = t.bytes + 1;
        c.fetchLength = t.fetch;
        break;
    case core::SizeRule::Decimal: {
        const int p = precision > 0 ? precision : 18;
        // The storage bytes step up by precision band, plus the extra unit. Example: precision 0
        // takes 18, which gives dataSize 9 + 1 = 10 and fetchLength 21.
        c.dataSize = (p <= 9 ? 5 : p <= 19 ? 9 : p <= 28 ? 13 : 17) + 1;
        c.fetchLength = p + 3;
        break;
    }
    case core::SizeRule::Chars:
    case core::SizeRule::WideChars:
    case core::SizeRule::Bytes: {
        // A fixed byte count from the type wins over the declared length, and the length counts as
        // at least 1. Example: nvarchar(50) gives (50 + 1) * 2 = 102 with fetchLength 50, and
        // varchar(50) gives 51.
        const qint64 n = t.bytes > 0 ? t.bytes : qMax<qint64>(length, 1);
        c.dataSize = clampSize(t.size == core::SizeRule::WideChars ? (n + 1) * 2 : n + 1);
        c.fetchLength = t.fetch > 0 ? t.fetch : static_cast<int>(n);
        break;
    }
    case core::SizeRule::Long:
        c.dataSize = t.bytes + 1;
        // fetchLength stays 0 here because long values are read in pieces rather than bound.
        c.isLong = true;
        break;
    }
    return c;
}

const core::ServerType &serverTypeOf(const Field &field)
{
    return core::serverType(field.serverTypeName, field.type);
}

int declaredLength(const Field &field)
{
    switch (serverTypeOf(field).size) {
    case core::SizeRule::Chars:
    // This inverts the sizes set in mapColumnType. Example: varchar(50) stored as 51 gives 50, and
    // nvarchar(50) stored as 102 gives 102 / 2 - 1 = 50.
    case core::SizeRule::Bytes: return field.dataSize - 1;
    case core::SizeRule::WideChars: return field.dataSize / 2 - 1;
    default: return 0;
    }
}

QStringList uniqueFieldNames(const QStringList &names)
{
    // Every non-empty input name is reserved up front, so a generated name never takes a name that
    // appears later in the list. Example: ["", "COLUMN1"] gives "COLUMN2", "COLUMN1".
    QSet<QString> taken; // lower-cased
    for (const QString &n : names)
        if (!n.isEmpty())
            taken.insert(n.toLower());
    QSet<QString> used;
    QStringList out;
    out.reserve(names.size());
    for (const QString &n : names) {
        QString name = n;
        // The first occurrence keeps its name, and later ones are compared without regard to case.
        // Example: ["Name", "name"] gives "Name", "name_1".
        if (name.isEmpty() || used.contains(name.toLower())) {
            const QString base = name.isEmpty() ? QStringLiteral("COLUMN") : name + QLatin1Char('_');
            for (int i = 1;; ++i) {
                const QString candidate = base + QString::number(i);
                if (!taken.contains(candidate.toLower()) && !used.contains(candidate.toLower())) {
                    name = candidate;
                    break;
                }
            }
        }
        used.insert(name.toLower());
        out.append(name);
    }
    return out;
}

} // namespace db
