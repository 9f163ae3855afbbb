// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/FieldType.h"

#include <array>

namespace core {

namespace {
// The names in FieldType's order; the array's size ties them to FieldTypeCount.
const std::array<const char *, FieldTypeCount> kNames = {
    "ftUnknown", "ftString", "ftSmallint", "ftInteger", "ftWord", "ftBoolean", "ftFloat",
    "ftCurrency", "ftBCD", "ftDate", "ftTime", "ftDateTime", "ftBytes", "ftVarBytes", "ftAutoInc",
    "ftBlob", "ftMemo", "ftGraphic", "ftFmtMemo", "ftParadoxOle", "ftDBaseOle", "ftTypedBinary",
    "ftCursor", "ftFixedChar", "ftWideString", "ftLargeint", "ftADT", "ftArray", "ftReference",
    "ftDataSet", "ftOraBlob", "ftOraClob", "ftVariant", "ftInterface", "ftIDispatch", "ftGuid",
    "ftTimeStamp", "ftFMTBcd", "ftFixedWideChar", "ftWideMemo", "ftOraTimeStamp",
    "ftOraInterval"};
} // namespace

QString fieldTypeText(int code)
{
    // Negative or too large codes give an empty string rather than indexing past the array.
    if (code < 0 || code >= FieldTypeCount)
        return {};
    return QLatin1String(kNames[static_cast<size_t>(code)]);
}

QString fieldTypeText(FieldType type)
{
    // An enumerator's value is its position in the enum, so it indexes kNames directly.
    return fieldTypeText(static_cast<int>(type));
}

} // namespace core
