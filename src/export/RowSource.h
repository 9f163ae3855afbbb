// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "db/Field.h"

#include <QList>
#include <QVariant>

namespace core {
class TextWriter;
}
namespace db {
class DataSet;
}

namespace exporting {

// What the exports read: the result's fields and its records from first to last, one current
// record at a time. The grid's data set and a forward-only stream from the server both serve.
class RowSource
{
public:
    virtual ~RowSource() = default;

    virtual const QList<db::Field> &fields() const = 0;
    // Moves to the first record; a forward-only source allows this only before its first next().
    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;
    // The current record's value: an invalid QVariant for NULL, otherwise as db::DataSet::value.
    virtual QVariant value(int column) const = 0;
    // Writes the current record's display text of the column (FieldAsText's text in the
    // writer's locale, nothing for NULL) straight into out, for sources that can do so without
    // building a value; false when this one cannot, and the caller asks value() instead.
    virtual bool writeText(int column, core::TextWriter &out) const;
};

// The data set behind the grid. While it lives the data set's bound controls are told that a
// bulk read runs, so the grid does not follow every record; they catch up when it ends.
class DataSetRowSource : public RowSource
{
public:
    explicit DataSetRowSource(db::DataSet &set);
    ~DataSetRowSource() override;
    DataSetRowSource(const DataSetRowSource &) = delete;
    DataSetRowSource &operator=(const DataSetRowSource &) = delete;

    const QList<db::Field> &fields() const override;
    void first() override;
    void next() override;
    bool eof() const override;
    QVariant value(int column) const override;
    bool writeText(int column, core::TextWriter &out) const override;

private:
    db::DataSet &m_set;
};

} // namespace exporting
