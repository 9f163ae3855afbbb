#include "export/ForwardRowSource.h"

#include "db/ForwardQuery.h"
#include "db/OdbcResultReader.h"

#include <stdexcept>

namespace exporting {

ForwardRowSource::ForwardRowSource(db::ForwardQuery &query) : m_query(query), m_block(query.newBlock()) {}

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
    if (++m_row >= m_block.rowCount())
        load();
}

void ForwardRowSource::load()
{
    m_row = 0;
    // A block fetch may bring no usable row; keep going until one does or the rows end.
    while (m_query.fetch(m_block)) {
        if (m_block.rowCount() > 0)
            return;
    }
    m_eof = true;
}

QVariant ForwardRowSource::value(int column) const
{
    if (m_eof)
        return {};
    return db::storedCellValue(m_block, m_row, column, m_query.types().at(column));
}

} // namespace exporting
