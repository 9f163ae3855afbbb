#pragma once

#include "db/RowStore.h"
#include "export/RowSource.h"

namespace db {
class ForwardQuery;
}

namespace exporting {

// The rows of a forward-only query, one block in memory at a time.
class ForwardRowSource : public RowSource
{
public:
    explicit ForwardRowSource(db::ForwardQuery &query);

    const QList<db::Field> &fields() const override;
    void first() override; // only before the first next()
    void next() override;
    bool eof() const override { return m_eof; }
    QVariant value(int column) const override;

private:
    void load();

    db::ForwardQuery &m_query;
    db::RowStore m_block;
    int m_row = 0;
    bool m_started = false;
    bool m_eof = false;
};

} // namespace exporting
