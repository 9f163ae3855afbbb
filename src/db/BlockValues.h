// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "db/ColumnBlock.h"
#include "db/Field.h"

#include <QVariant>

namespace core {
class TextWriter;
}

namespace db {

// How the values of one column of a ColumnBlock read, for readers that take the block's bytes
// as they are: the form the driver wrote them in and the text rule of the column's server type,
// looked up once per column.
struct BlockForm
{
    ValueForm form = ValueForm::Text;
    core::TextRule text = core::TextRule::Text;
    bool offsetText = false; // a datetimeoffset's text, whose year the driver writes short
};

BlockForm blockFormOf(const Field &field, const ColumnType &type);

// Writes a value that is not NULL as its display text through core::TextWriter's text rules
// (core::valueText's text, byte for byte, in the writer's locale) without building a value;
// escape as core::TextWriter::text.
void writeBlockText(core::TextWriter &out, const BlockForm &form, const char *data, SQLLEN length, bool escape);

// The value as a data set holding the same row hands it out (storedCellValue): invalid for NULL;
// bool, int, qint64, double, QDate, QTime, QDateTime (UTC), core::FineTime (datetime2, time),
// QByteArray or QString.
QVariant blockValue(const ColumnBlock &block, int column, int row, const ColumnType &type, const BlockForm &form);

} // namespace db
