// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "db/Field.h"
#include "db/OdbcHandle.h"

#include <QVariant>
#include <deque>
#include <vector>

namespace db {

// Binds the values of a write-back statement, each with its column's own SQL type (an int as
// int, a varchar as varchar of its declared length, a decimal with its precision and scale, a
// datetime2(n) with n fraction digits), so that the server compares a key or match column with
// a value of its own type and can use the table's index instead of converting every row. Owns
// the buffers until the statement has run.
class ParameterBinder
{
public:
    explicit ParameterBinder(const odbc::Handle &stmt) : m_stmt(stmt) {}

    // index counts from 1; NULL is an invalid or null QVariant.
    void bind(SQLUSMALLINT index, const QVariant &value, const Field &field);

private:
    const odbc::Handle &m_stmt;
    std::deque<std::vector<char>> m_buffers; // deque: element addresses stay put
    std::deque<SQLLEN> m_indicators;
};

} // namespace db
