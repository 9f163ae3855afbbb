// SPDX-License-Identifier: GPL-3.0-or-later
// Values as a server sends them: the text forms the driver hands over for decimals and times,
// and the display text of a value of any field type (grid, exports, command-line tool).
// Input: a field type, a value kind, then the value's bytes.

#include "FuzzSupport.h"

#include "core/ValueText.h"
#include "db/OdbcResultReader.h"

#include <QDateTime>

#include <cmath>
#include <cstring>

using fuzz::check;
using fuzz::shown;

namespace {

template <typename T>
T take(const QByteArray &bytes)
{
    T value{};
    std::memcpy(&value, bytes.constData(), std::min(sizeof(T), size_t(bytes.size())));
    return value;
}

QVariant valueOf(int kind, const QByteArray &bytes)
{
    switch (kind % 9) {
    case 0: return QVariant();
    case 1: return QVariant(take<qint64>(bytes));
    case 2: return QVariant(take<double>(bytes));
    case 3: return QVariant(QString::fromUtf8(bytes));
    case 4: return QVariant(bytes);
    case 5: return QVariant(QDate::fromJulianDay(take<qint32>(bytes)));
    case 6: return QVariant(QTime::fromMSecsSinceStartOfDay(take<qint32>(bytes)));
    case 7: return QVariant(QDateTime::fromMSecsSinceEpoch(take<qint64>(bytes), Qt::UTC));
    default: return QVariant(take<int>(bytes) & 1 ? true : false);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const auto type = static_cast<core::FieldType>(data[0] % 42);
    const QByteArray bytes = fuzz::bytesOf(data + 2, size - 2);
    const QVariant value = valueOf(data[1], bytes);
    for (const QLocale &locale : {QLocale::c(), QLocale(QLocale::German, QLocale::Germany)})
        core::valueText(value, type, locale);

    // A float's text reads back as the value to its 15 significant digits (near the largest
    // double those digits round past it).
    const double x = take<double>(bytes);
    const QString text = core::floatText(x, QLocale::c());
    if (std::isfinite(x) && std::fabs(x) < 1e308) {
        bool ok = false;
        const double back = text.toDouble(&ok);
        check(ok && std::fabs(back - x) <= std::fabs(x) * 1e-14, "a float's text reads back wrong",
              text);
    }

    // Driver text of a decimal and of a time of day.
    const QString driverText = QString::fromUtf8(bytes);
    const QString decimal = db::normalizedDecimal(driverText, static_cast<signed char>(data[1]) % 40);
    const qint64 ticks = db::timeOfDayTicks(driverText);
    check(ticks >= 0 || driverText.contains(u'-'), "a time of day before midnight", shown(driverText));
    Q_UNUSED(decimal);
    return 0;
}
