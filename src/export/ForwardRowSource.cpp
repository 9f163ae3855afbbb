// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/ForwardRowSource.h"

#include "db/ColumnBlock.h"
#include "db/ForwardQuery.h"

#include <stdexcept>

namespace exporting {

ForwardRowSource::ForwardRowSource(db::ForwardQuery &query) : m_query(query)
{
    for (qsizetype c = 0; c < query.fields().size(); ++c)
        m_forms.push_back(db::blockFormOf(query.fields().at(c), query.types().at(c)));
}

const QList<db::Field> &ForwardRowSource::fields() const
{
    return m_query.fields();
}

void ForwardRowSource::first()
{
    if (m_started)
        throw std::logic_error("a forward-only result cannot go back to its first row");
    m_started = true;
    load();
}

void ForwardRowSource::next()
{
    if (!m_started)
        first();
    if (m_eof)
        return;
    if (++m_row >= m_block->rowCount())
        load();
}

void ForwardRowSource::load()
{
    m_row = 0;
    // A block fetch may bring no usable row; keep going until one does or the rows end.
    while ((m_block = m_query.fetchColumns())) {
        if (m_block->rowCount() > 0)
            return;
    }
    m_eof = true;
}

QVariant ForwardRowSource::value(int column) const
{
    if (m_eof)
        return {};
    return db::blockValue(*m_block, column, m_row, m_query.types().at(column), m_forms[static_cast<size_t>(column)]);
}

bool ForwardRowSource::writeText(int column, core::TextWriter &out) const
{
    if (!m_eof && !m_block->isNull(column, m_row))
        db::writeBlockText(out, m_forms[static_cast<size_t>(column)], m_block->data(column, m_row),
                           m_block->length(column, m_row), false);
    return true;
}

} // namespace exporting
