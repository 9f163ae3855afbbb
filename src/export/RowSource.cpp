// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/RowSource.h"

#include "core/TextWriter.h"
#include "db/DataSet.h"

namespace exporting {

bool RowSource::writeText(int, core::TextWriter &) const
{
    return false;
}

DataSetRowSource::DataSetRowSource(db::DataSet &set) : m_set(set)
{
    m_set.disableControls();
}

DataSetRowSource::~DataSetRowSource()
{
    m_set.enableControls();
}

const QList<db::Field> &DataSetRowSource::fields() const
{
    return m_set.fields();
}

void DataSetRowSource::first()
{
    m_set.cursor().first();
}

void DataSetRowSource::next()
{
    m_set.cursor().next();
}

bool DataSetRowSource::eof() const
{
    return m_set.cursor().eof();
}

QVariant DataSetRowSource::value(int column) const
{
    return m_set.current().value(column);
}

bool DataSetRowSource::writeText(int column, core::TextWriter &out) const
{
    const QVariant v = m_set.current().value(column);
    if (v.isValid() && !v.isNull())
        out.value(v, m_set.fields().at(column).type);
    return true;
}

} // namespace exporting
