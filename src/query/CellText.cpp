#include "query/CellText.h"

#include "db/DataSet.h"

#include <QDateTime>
#include <QLocale>

#include <stdexcept>

using db::FieldType;

namespace {

QLocale regional()
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

QString timeFormat()
{
    // The long format may carry a time zone, which a database value does not have.
    QString format = regional().timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    return format.trimmed();
}

QString decimalText(const QVariant &value)
{
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return regional().toString(value.toDouble(), 'g', 15);
    QString text = value.toString();
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
        text.replace(QLatin1Char('.'), regional().decimalPoint());
    }
    return text;
}

[[noreturn]] void notA(const QString &text, const char *kind)
{
    throw std::runtime_error(
        QStringLiteral("'%1' is not a valid %2 value").arg(text, QLatin1String(kind)).toStdString());
}

} // namespace

bool isNumericType(FieldType type)
{
    switch (type) {
    case FieldType::ftSmallint:
    case FieldType::ftInteger:
    case FieldType::ftWord:
    case FieldType::ftLargeint:
    case FieldType::ftAutoInc:
    case FieldType::ftFloat:
    case FieldType::ftCurrency:
    case FieldType::ftBCD:
    case FieldType::ftFMTBcd:
        return true;
    default:
        return false;
    }
}

bool isTextType(FieldType type)
{
    switch (type) {
    case FieldType::ftString:
    case FieldType::ftWideString:
    case FieldType::ftFixedChar:
    case FieldType::ftFixedWideChar:
    case FieldType::ftMemo:
    case FieldType::ftWideMemo:
    case FieldType::ftFmtMemo:
    case FieldType::ftGuid:
        return true;
    default:
        return false;
    }
}

QString cellText(const db::Field &field, const QVariant &value)
{
    switch (field.type) {
    case FieldType::ftBoolean:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::ftFloat:
    case FieldType::ftCurrency:
        return regional().toString(value.toDouble(), 'g', 15);
    case FieldType::ftBCD:
    case FieldType::ftFMTBcd:
        return decimalText(value);
    case FieldType::ftDate:
        return regional().toString(value.toDate(), QLocale::ShortFormat);
    case FieldType::ftTime:
        return regional().toString(value.toTime(), timeFormat());
    case FieldType::ftDateTime:
    case FieldType::ftTimeStamp: {
        const QDateTime dt = value.toDateTime();
        const QString date = regional().toString(dt.date(), QLocale::ShortFormat);
        if (dt.time() == QTime(0, 0))
            return date;
        return date + QLatin1Char(' ') + regional().toString(dt.time(), timeFormat());
    }
    case FieldType::ftBlob:
    case FieldType::ftGraphic:
    case FieldType::ftTypedBinary:
        return QStringLiteral("(BLOB)");
    case FieldType::ftBytes:
        return QStringLiteral("(BYTES)");
    case FieldType::ftVarBytes:
        return QStringLiteral("(VARBYTES)");
    default:
        return value.toString();
    }
}

QVariant editValue(const db::Field &field, const QVariant &value)
{
    switch (field.type) {
    case FieldType::ftBoolean:
        return value.toBool();
    case FieldType::ftDate:
        return value.toDate();
    case FieldType::ftTime:
        return value.toTime();
    case FieldType::ftDateTime:
    case FieldType::ftTimeStamp:
        return value.toDateTime();
    default:
        return cellText(field, value);
    }
}

QVariant editValueOrNull(const db::DataSet *ds, int row, int column)
{
    if (ds->isNull(row, column))
        return {};
    return editValue(ds->field(column), ds->value(row, column));
}

QVariant storedValue(const db::Field &field, const QVariant &entered)
{
    const bool isText = entered.typeId() == QMetaType::QString;
    const QString text = isText ? entered.toString() : QString();
    if (isTextType(field.type))
        return entered.toString();
    if (!entered.isValid() || (isText && text.trimmed().isEmpty()))
        return {};
    if (!isText)
        return entered;

    const QLocale locale = regional();
    bool ok = false;
    switch (field.type) {
    case FieldType::ftSmallint:
    case FieldType::ftInteger:
    case FieldType::ftWord:
    case FieldType::ftLargeint:
    case FieldType::ftAutoInc: {
        const qlonglong v = locale.toLongLong(text.trimmed(), &ok);
        if (!ok)
            notA(text, "integer");
        return v;
    }
    case FieldType::ftFloat:
    case FieldType::ftCurrency: {
        const double v = locale.toDouble(text.trimmed(), &ok);
        if (!ok)
            notA(text, "floating point");
        return v;
    }
    case FieldType::ftBCD:
    case FieldType::ftFMTBcd: {
        // Kept as decimal text so no digit is lost on the way to the server.
        locale.toDouble(text.trimmed(), &ok);
        if (!ok)
            notA(text, "decimal");
        QString plain = text.trimmed();
        plain.replace(locale.decimalPoint(), QStringLiteral("."));
        return plain;
    }
    case FieldType::ftBoolean: {
        const QString t = text.trimmed().toLower();
        if (t == QLatin1String("true") || t == QLatin1String("1"))
            return true;
        if (t == QLatin1String("false") || t == QLatin1String("0"))
            return false;
        notA(text, "Boolean");
    }
    default:
        return entered;
    }
}
