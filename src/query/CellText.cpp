/*
 * Converts between a result field's stored values and what the grid shows and edits. cellText
 * gives a cell's display text, and editValue and editValueOrNull give an editor's starting value.
 * storedValue turns an entry back into the value to store, throwing std::runtime_error when the
 * text does not fit the field's kind. The type tests sort field kinds for alignment and for how
 * entries are read. regional and notA are helpers shared by storedValue.
 */
#include "query/CellText.h"

#include "core/ValueText.h"
#include "db/DataSet.h"

#include <QDateTime>
#include <QLocale>

#include <stdexcept>

using core::FieldType;

namespace {

// Starts from the default locale; storedValue uses this one object both to parse numbers and for
// the decimal point that BCD entries swap out.
QLocale regional()
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

// [[noreturn]] lets storedValue's switch cases end on this call without a return; notA("abc",
// "integer") throws "'abc' is not a valid integer value".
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

bool isFieldWritable(const db::Field &field)
{
    return !field.readOnly;
}

QString cellText(const db::Field &field, const QVariant &value)
{
    switch (field.type) {
    case FieldType::ftBlob:
    case FieldType::ftGraphic:
    case FieldType::ftTypedBinary:
        // Pictures and documents: their bytes as text would help nobody and cost a lot.
        return QStringLiteral("(BLOB)");
    default:
        return core::valueText(value, field.type, QLocale());
    }
}

QVariant editValue(const db::Field &field, const QVariant &value)
{
    switch (field.type) {
    // Typed values for these kinds let the item editor factory pick a matching editor, such as a
    // check box or a date or time edit; every other kind starts as its displayed text.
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
    // A NULL cell gives an invalid QVariant rather than the text of whatever value the data set
    // holds for it.
    if (ds->isNull(row, column))
        return {};
    return editValue(ds->field(column), ds->value(row, column));
}

QVariant storedValue(const db::Field &field, const QVariant &entered)
{
    const bool isText = entered.typeId() == QMetaType::QString;
    const QString text = isText ? entered.toString() : QString();
    // Checked before the emptiness test, so a text field keeps an empty entry as an empty string
    // and never turns it into NULL.
    if (isTextType(field.type))
        return entered.toString();
    if (!entered.isValid() || (isText && text.trimmed().isEmpty()))
        return {};
    // Values from typed editors, such as a QDate or a bool, are stored as they come; only text is
    // parsed below.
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
        // Case is ignored after trimming: " TRUE " gives true, while "yes" throws.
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
