// SPDX-License-Identifier: GPL-3.0-or-later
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

// The text a cell editor starts with, which reads back as the very same value: the shortest
// round-trip form of a float, every fraction digit a date-time column keeps.
QString editText(const db::Field &field, const QVariant &value);
// What a cell editor starts with: a Boolean for bit columns, else editText().
QVariant editValue(const db::Field &field, const QVariant &value);
QVariant editValueOrNull(const db::DataSet *ds, int row, int column);

// The value to store for what the user typed: an empty entry in a non-text field is NULL (a null
// QVariant); numbers, dates and times are read in the regional format (and ISO 8601), times and
// date-times as core::FineTime with every typed fraction digit (up to the column's own). Throws
// db::DbError naming the column and its type for a text that is not a value of the field's kind;
// ranges and lengths are the data set's to check (db::DataSet::valueFor).
QVariant storedValue(const db::Field &field, const QVariant &entered);
