// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "db/Field.h"
#include "db/FieldTypeMapping.h"
#include "db/RowStore.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

namespace db {

// The rows of a result: its fields, how each column is read and stored, and the rows.
struct ResultCopy
{
    QList<Field> fields;
    QList<ColumnType> types;
    RowStore store;
};

// A message of the server: an error, a warning, or a PRINT or RAISERROR text.
struct ServerMessage
{
    int number = 0;
    int level = 0;  // severity: errors are above 10
    int state = -1; // -1 when the driver does not pass it on (FreeTDS)
    int line = 0;   // the line within the batch; 0 when the server named none
    QString text;

    bool isError() const { return level > 10; }
};

// One thing a batch said, in the order the server said it.
struct BatchItem
{
    enum class Kind { Message, RowsAffected, ResultSet };
    Kind kind = Kind::Message;
    ServerMessage message;                    // Message
    qint64 rows = 0;                          // RowsAffected
    std::shared_ptr<const ResultCopy> result; // ResultSet: one the data set does not keep
    // ResultSet: the result the data set would have kept, read before its batch failed; it
    // belongs where the mark without rows came.
    bool replacesKept = false;
    // ResultSet: the data set's rows of an earlier batch, which the next batch's rows replace;
    // they belong where that batch's mark came (and were shown there where the data set's rows
    // are shown as they come).
    bool earlierBatch = false;
};

// Told each item as it comes, on the thread that reads the batch.
using BatchListener = std::function<void(const BatchItem &)>;

} // namespace db
