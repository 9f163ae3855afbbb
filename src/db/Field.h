// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/FieldType.h"

#include <QString>

namespace db {

// One column of an open data set.
struct Field
{
    QString name;         // unique within the data set ("COLUMN1", "Name_1" for unnamed/repeats)
    QString displayLabel; // = name
    core::FieldType type = core::FieldType::ftUnknown;
    int dataSize = 0;     // bytes for one value: declared length + 1 for ftString, ...
    QString serverTypeName; // SQL Server's own type name, e.g. "nvarchar", "decimal"
    int precision = 0;
    int scale = 0;
    bool nullable = true;
    bool readOnly = false; // computed, identity or not from the base table
    // Where the column comes from (empty when unknown or an expression).
    QString baseSchema;
    QString baseTable;
    QString baseColumn;
    bool isKey = false;    // part of the base table's primary or unique key
};

} // namespace db
