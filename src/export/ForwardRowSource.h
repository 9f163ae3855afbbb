// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "db/BlockValues.h"
#include "export/RowSource.h"

#include <vector>

namespace db {
class ColumnBlock;
class ForwardQuery;
}

namespace exporting {

// The rows of a forward-only query, one block of the driver's typed arrays in memory at a time;
// texts are written from the block's bytes without a value object in between.
class ForwardRowSource : public RowSource
{
public:
    explicit ForwardRowSource(db::ForwardQuery &query);

    const QList<db::Field> &fields() const override;
    void first() override; // only before the first next()
    void next() override;
    bool eof() const override { return m_eof; }
    QVariant value(int column) const override;
    bool writeText(int column, core::TextWriter &out) const override;

private:
    void load();

    db::ForwardQuery &m_query;
    std::vector<db::BlockForm> m_forms;
    const db::ColumnBlock *m_block = nullptr;
    int m_row = 0;
    bool m_started = false;
    bool m_eof = false;
};

} // namespace exporting
