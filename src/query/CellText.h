#pragma once

#include "db/Field.h"

#include <QVariant>

namespace db {
class DataSet;
}

// How the result grid shows and takes a field's values. Numbers, dates and times follow the
// user's regional settings (the same text the exports write); blobs show "(BLOB)".

bool isNumericType(core::FieldType type);
bool isTextType(core::FieldType type); // character strings and memos

// A value of this field can be changed and written back (the data-access layer marks computed,
// identity and expression columns read-only).
bool isFieldWritable(const db::Field &field);

// Text shown in a cell for a non-NULL value.
QString cellText(const db::Field &field, const QVariant &value);

// What a cell editor starts with: a date, time, date-time or Boolean for those kinds, else text.
QVariant editValue(const db::Field &field, const QVariant &value);
QVariant editValueOrNull(const db::DataSet *ds, int row, int column);

// The value to store for what the user typed: an empty entry in a non-text field is NULL (a null
// QVariant); numbers are read in the regional format. Throws std::runtime_error for a text that is
// not a value of the field's kind.
QVariant storedValue(const db::Field &field, const QVariant &entered);
