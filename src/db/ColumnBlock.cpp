// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/ColumnBlock.h"

#include "db/DbError.h"

#include <algorithm>

namespace db {

namespace {

SQLLEN boundSize(const ColumnType &t, SQLSMALLINT cType)
{
    switch (cType) {
    case SQL_C_SBIGINT:
    case SQL_C_DOUBLE: return 8;
    case SQL_C_TYPE_TIMESTAMP: return sizeof(SQL_TIMESTAMP_STRUCT);
    case SQL_C_CHAR: return t.fetchLength + 1;
    case SQL_C_BINARY: return std::max(t.fetchLength, 1);
    default: return (static_cast<SQLLEN>(t.fetchLength) + 1) * 2;
    }
}

SQLLEN terminatorOf(SQLSMALLINT cType)
{
    return cType == SQL_C_WCHAR ? 2 : cType == SQL_C_CHAR ? 1 : 0;
}

} // namespace

ColumnBlock::~ColumnBlock()
{
    detach();
}

void ColumnBlock::attach(const odbc::Handle &stmt, const QList<ColumnType> &types, int rowsPerBlock,
                         odbc::BatchDiagnostics *said)
{
    detach();
    m_said = said;
    m_serverCount = -1;
    m_handle = &stmt;
    m_stmt = stmt.call();
    m_calls = &stmt.calls();
    m_done = false;
    m_rowByRow = false;
    m_rows = 0;
    m_columns.assign(static_cast<size_t>(types.size()), Column());
    m_bound = std::none_of(types.begin(), types.end(), [](const ColumnType &t) { return t.isLong; });
    SQLLEN rowBytes = 0;
    for (qsizetype i = 0; i < types.size(); ++i) {
        Column &c = m_columns[static_cast<size_t>(i)];
        c.form = types.at(i).form;
        c.cType = cTypeFor(c.form);
        c.elementSize = boundSize(types.at(i), c.cType);
        rowBytes += c.elementSize + static_cast<SQLLEN>(sizeof(SQLLEN));
    }
    if (!m_bound) {
        for (Column &c : m_columns) {
            c.lengths.resize(1);
            c.offsets.resize(1);
        }
        return;
    }
    // A few megabytes of buffers at most: wide rows get fewer rows per block.
    const SQLLEN rows = std::clamp<SQLLEN>(SQLLEN(4) * 1024 * 1024 / std::max<SQLLEN>(rowBytes, 1), 1,
                                           std::max(rowsPerBlock, 1));
    const auto arraySize = static_cast<SQLULEN>(rows);
    m_status.assign(arraySize, SQL_ROW_SUCCESS);
    m_calls->setStmtAttr(m_stmt, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0);
    odbc::check(m_calls->setStmtAttr(m_stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(arraySize), 0),
                stmt, "Setting the row array size");
    m_calls->setStmtAttr(m_stmt, SQL_ATTR_ROWS_FETCHED_PTR, &m_fetched, 0);
    m_calls->setStmtAttr(m_stmt, SQL_ATTR_ROW_STATUS_PTR, m_status.data(), 0);
    for (size_t i = 0; i < m_columns.size(); ++i) {
        Column &c = m_columns[i];
        c.buffer.resize(static_cast<size_t>(c.elementSize) * arraySize);
        c.lengths.resize(arraySize);
        odbc::check(m_calls->bindCol(m_stmt, static_cast<SQLUSMALLINT>(i + 1), c.cType, c.buffer.data(),
                               c.elementSize, c.lengths.data()),
                    stmt, "Binding the result's columns");
    }
}

void ColumnBlock::detach()
{
    if (m_stmt && m_bound) {
        m_calls->freeStmt(m_stmt, SQL_UNBIND);
        m_calls->setStmtAttr(m_stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(1), 0);
        m_calls->setStmtAttr(m_stmt, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
        m_calls->setStmtAttr(m_stmt, SQL_ATTR_ROW_STATUS_PTR, nullptr, 0);
    }
    m_stmt = nullptr;
    m_handle = nullptr;
    m_bound = false;
    m_rows = 0;
}

const char *ColumnBlock::data(int c, int row) const
{
    const Column &col = column(c);
    if (m_bound) {
        for (const auto &[r, offset] : col.wholeAt)
            if (r == row)
                return col.whole.data() + offset;
        return col.buffer.data() + static_cast<SQLLEN>(row) * col.elementSize;
    }
    return col.buffer.data() + col.offsets[static_cast<size_t>(row)];
}

bool ColumnBlock::fetch()
{
    m_rows = 0;
    if (!m_stmt || m_done)
        return false;
    const bool more = m_bound ? fetchBound() : fetchUnbound();
    if (!more)
        m_done = true;
    return more;
}

bool ColumnBlock::fetched(SQLRETURN rc)
{
    bool rows = true;
    if (!m_said) {
        if (rc == SQL_NO_DATA)
            return false;
        odbc::checkAll(rc, *m_handle, "Reading the result");
    } else if (rc == SQL_NO_DATA || rc == SQL_ERROR) {
        // In a batch, an error ends the statement and its result, not the batch: it is told with
        // the batch's messages after the rows, as are the messages of the statements the driver
        // read on to after the last row.
        m_said->takeLater(*m_handle);
        rows = false;
    } else if (rc == SQL_SUCCESS_WITH_INFO && m_said->takeLater(*m_handle)) {
        m_done = true; // an error after the block's rows: they are the result's last
    }
    // Asked after the diagnostics are taken: every call clears them.
    SQLLEN count = -1;
    if (rc != SQL_ERROR && SQL_SUCCEEDED(m_calls->rowCount(m_stmt, &count)) && count >= 0)
        m_serverCount = count;
    return rows;
}

bool ColumnBlock::fetchBound()
{
    for (Column &col : m_columns) {
        col.whole.clear();
        col.wholeAt.clear();
    }
    const SQLRETURN rc = m_calls->fetch(m_stmt);
    if (!fetched(rc))
        return false;
    // Rows the driver marks as missing are dropped; the others move up. A row that failed has
    // failed the fetch already (checkAll). FreeTDS marks every row after a cut binary value as
    // failed too, though its values are there: the indicators below tell what is whole.
    int kept = 0;
    bool cut = false;
    for (SQLULEN r = 0; r < m_fetched; ++r) {
        if (m_status[r] == SQL_ROW_NOROW)
            continue;
        for (size_t c = 0; c < m_columns.size(); ++c) {
            Column &col = m_columns[c];
            SQLLEN length = col.lengths[r];
            const SQLLEN terminator = terminatorOf(col.cType);
            const SQLLEN room = col.elementSize - terminator;
            if (length != SQL_NULL_DATA && (terminator > 0 || col.cType == SQL_C_BINARY)
                && (length == SQL_NO_TOTAL || length > room)) {
                // Only the driver's current row, the block's last, can still hand over the rest.
                if (r + 1 != m_fetched)
                    throw DbError(QStringLiteral("A value of column %1 is longer than the server declared "
                                                 "and cannot be read whole.").arg(c + 1));
                const char *start = col.buffer.data() + static_cast<SQLLEN>(r) * col.elementSize;
                const auto offset = static_cast<SQLLEN>(col.whole.size());
                col.whole.insert(col.whole.end(), start, start + room);
                readPieces(*m_handle, static_cast<SQLUSMALLINT>(c + 1), col.cType, col.whole);
                col.wholeAt.emplace_back(kept, offset);
                length = static_cast<SQLLEN>(col.whole.size()) - offset;
                cut = true;
            }
            if (static_cast<SQLULEN>(kept) != r)
                std::copy_n(col.buffer.data() + static_cast<SQLLEN>(r) * col.elementSize, col.elementSize,
                            col.buffer.data() + static_cast<SQLLEN>(kept) * col.elementSize);
            col.lengths[static_cast<size_t>(kept)] = length;
        }
        ++kept;
    }
    m_rows = kept;
    if (cut && !m_rowByRow) {
        // The declared sizes cannot be trusted: every later row is the current row of its fetch.
        m_rowByRow = true;
        odbc::check(m_calls->setStmtAttr(m_stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(1), 0),
                    *m_handle, "Setting the row array size");
    }
    return true;
}

bool ColumnBlock::fetchUnbound()
{
    const SQLRETURN rc = m_calls->fetch(m_stmt);
    if (!fetched(rc))
        return false;
    for (size_t c = 0; c < m_columns.size(); ++c) {
        Column &col = m_columns[c];
        const auto number = static_cast<SQLUSMALLINT>(c + 1);
        col.offsets[0] = 0;
        if (terminatorOf(col.cType) == 0 && col.cType != SQL_C_BINARY) { // fixed size
            col.buffer.resize(static_cast<size_t>(col.elementSize));
            SQLLEN ind = 0;
            odbc::checkAll(m_calls->getData(m_stmt, number, col.cType, col.buffer.data(), col.elementSize, &ind),
                           *m_handle, "Reading a value");
            col.lengths[0] = ind == SQL_NULL_DATA ? SQL_NULL_DATA : col.elementSize;
            continue;
        }
        // Variable length: in pieces, each written after the ones before.
        col.buffer.clear();
        const bool isNull = !readPieces(*m_handle, number, col.cType, col.buffer);
        const auto used = static_cast<SQLLEN>(col.buffer.size());
        col.lengths[0] = isNull ? SQL_NULL_DATA : used;
    }
    m_rows = 1;
    return true;
}

SQLSMALLINT cTypeFor(ValueForm form)
{
    switch (form) {
    case ValueForm::Integer: return SQL_C_SBIGINT;
    case ValueForm::Float: return SQL_C_DOUBLE;
    case ValueForm::Decimal: return SQL_C_CHAR;
    case ValueForm::Date:
    case ValueForm::DateTime: return SQL_C_TYPE_TIMESTAMP;
    case ValueForm::Binary: return SQL_C_BINARY;
    case ValueForm::Time:
    case ValueForm::Text:
    case ValueForm::Guid: return SQL_C_WCHAR;
    }
    return SQL_C_WCHAR;
}

bool readPieces(const odbc::Handle &stmt, SQLUSMALLINT column, SQLSMALLINT cType, std::vector<char> &out,
                SQLLEN pieceBytes)
{
    const SQLLEN piece = qMax<SQLLEN>(pieceBytes, 4);
    const SQLLEN terminator = cType == SQL_C_WCHAR ? 2 : cType == SQL_C_CHAR ? 1 : 0;
    const SQLLEN room = piece - terminator;
    SQLLEN left = SQL_NO_TOTAL; // what the driver said was left before the last piece
    const auto stalled = [column] {
        return DbError(QStringLiteral("Reading column %1 stopped: the driver says more of the value "
                                      "follows but hands over nothing new.").arg(column));
    };
    for (;;) {
        const size_t at = out.size();
        out.resize(at + static_cast<size_t>(piece));
        SQLLEN ind = 0;
        const SQLRETURN rc = stmt.calls().getData(stmt.call(), column, cType, out.data() + at, piece, &ind);
        if (rc == SQL_NO_DATA) { // everything was handed over before
            out.resize(at);
            return true;
        }
        if (!SQL_SUCCEEDED(rc))
            out.resize(at);
        odbc::checkAll(rc, stmt, "Reading a value");
        if (ind == SQL_NULL_DATA) {
            out.resize(at);
            return false;
        }
        const SQLLEN got = (ind == SQL_NO_TOTAL || ind > room) ? room : ind;
        out.resize(at + static_cast<size_t>(got));
        // The rest fitted: done, whatever the return code says (for sql_variant the driver
        // answers "success with info" for ever, handing over the same value).
        if (rc == SQL_SUCCESS || (ind != SQL_NO_TOTAL && ind <= room))
            return true;
        // "More to come" must hand over something, and what is left must shrink by it.
        if (got <= 0 || (ind != SQL_NO_TOTAL && left != SQL_NO_TOTAL && ind > left - room))
            throw stalled();
        left = ind;
    }
}

} // namespace db
