// SPDX-License-Identifier: GPL-3.0-or-later
#include "completion/SqlVocabulary.h"

#include "core/SqlTokens.h"

#include <algorithm>

namespace completion {

const QStringList &sqlKeywordList()
{
    // The list is a function-local static, built once on first call under C++'s thread-safe static
    // initialisation, so the returned reference stays valid for the rest of the program.
    static const QStringList words = [] {
        QStringList list = query::sqlKeywords();
        // The tokenizer's list is copied and sorted, so callers can rely on order whatever order
        // sqlKeywords() gives.
        std::sort(list.begin(), list.end());
        return list;
    }();
    return words;
}

const QStringList &builtInFunctions()
{
    static const QStringList functions = [] {
        // Plain ASCII literals keep the table compact; they become QStrings only once, in the loop
        // below.
        const char *const names[] = {
            "@@ERROR", "@@IDENTITY", "@@ROWCOUNT", "@@SERVERNAME", "@@SPID", "@@TRANCOUNT", "@@VERSION",
            "ABS", "AVG", "CEILING", "CHARINDEX", "CHECKSUM", "CHOOSE", "CONCAT", "CONCAT_WS",
            "COUNT", "COUNT_BIG", "CURRENT_TIMESTAMP", "CURRENT_USER", "DATALENGTH", "DATEADD",
            "DATEDIFF", "DATEFROMPARTS", "DATENAME", "DATEPART", "DAY", "DB_ID", "DB_NAME",
            "DENSE_RANK", "EOMONTH", "ERROR_LINE", "ERROR_MESSAGE", "ERROR_NUMBER", "EXP",
            "FIRST_VALUE", "FLOOR", "FORMAT", "GETDATE", "GETUTCDATE", "HASHBYTES", "IIF",
            "ISDATE", "ISNULL", "ISNUMERIC", "JSON_VALUE", "LAG", "LAST_VALUE", "LEAD", "LEN",
            "LOG", "LOWER", "LTRIM", "MAX", "MIN", "MONTH", "NCHAR", "NEWID", "NTILE",
            "OBJECT_ID", "OBJECT_NAME", "PATINDEX", "POWER", "QUOTENAME", "RAND", "RANK",
            "REPLACE", "REPLICATE", "REVERSE", "ROUND", "ROW_NUMBER", "RTRIM", "SCHEMA_NAME",
            "SCOPE_IDENTITY", "SIGN", "SPACE", "SQRT", "STR", "STRING_AGG", "STRING_SPLIT",
            "STUFF", "SUBSTRING", "SUM", "SUSER_SNAME", "SYSDATETIME", "SYSDATETIMEOFFSET",
            "SYSUTCDATETIME", "TRIM", "TRY_CAST", "TRY_CONVERT", "UNICODE", "UPPER", "USER_NAME",
            "YEAR"};
        QStringList list;
        // QLatin1String suffices because every entry is ASCII.
        for (const char *name : names)
            list.append(QLatin1String(name));
        // Sorting compares UTF-16 code units, so "@@ERROR" comes before "ABS" ('@' precedes 'A'),
        // and "COUNT" comes before "COUNT_BIG" as its prefix. This holds however the table above
        // is edited.
        std::sort(list.begin(), list.end());
        return list;
    }();
    return functions;
}

} // namespace completion
