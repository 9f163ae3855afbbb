// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "db/FieldTypeMapping.h"
#include "db/OdbcHandle.h"

#include <QList>
#include <utility>
#include <vector>

namespace db {

// The C type each form of value is fetched in: numbers and times typed, so the driver writes no
// text that would only be parsed again; decimals as the driver's exact digits.
SQLSMALLINT cTypeFor(ValueForm form);

// Reads a value of the current row with SQLGetData, piece by piece, and appends its bytes
// (without terminator) to out; false for NULL. Called after a bound fetch cut the value short,
// it appends the rest: the driver goes on where the binding stopped. Every "more to come" answer
// must hand over something and shrink what is left, or the read ends with a DbError naming the
// column: a driver that keeps answering so without progress (as for some sql_variant values)
// would otherwise hold the reader for ever.
bool readPieces(const odbc::Handle &stmt, SQLUSMALLINT column, SQLSMALLINT cType, std::vector<char> &out,
                SQLLEN pieceBytes = 64 * 1024);

// One block of a result's rows as the driver hands them over: per column an array of values in
// a typed C form (SQL_C_SBIGINT, SQL_C_DOUBLE, SQL_C_TYPE_TIMESTAMP, SQL_C_BINARY, decimal digits
// as SQL_C_CHAR, other values as UTF-16 SQL_C_WCHAR) and their length indicators, thousands of
// rows per SQLFetch. A result with long columns ((max), text, image, xml, sql_variant), which
// block cursors cannot read, comes one row per fetch with every value taken by SQLGetData.
// A bound value longer than its column's declared size is completed piecewise when it is in the
// block's last row (the driver's current row); later blocks then hold one row each, so every
// later such value can be completed too. Buffers come from the heap, aligned for the C structures
// the driver writes into them, and element sizes keep every element aligned.
// The one fetch of result rows: the forward-only reader writes text straight from the block, the
// data set's reader (OdbcResultReader) copies the values into its row store.
class ColumnBlock
{
public:
    struct Column
    {
        ValueForm form = ValueForm::Text;
        SQLSMALLINT cType = SQL_C_WCHAR;
        SQLLEN elementSize = 0;     // bytes per row in buffer (bound columns)
        std::vector<char> buffer;
        std::vector<SQLLEN> lengths; // per row: SQL_NULL_DATA or the value's length in bytes
        std::vector<SQLLEN> offsets; // unbound: where the row's value starts in buffer
        std::vector<char> whole;     // bound values longer than their element, one after another
        std::vector<std::pair<int, SQLLEN>> wholeAt; // (row, where its value starts in whole)
    };

    static constexpr int RowsPerBlock = 4096;

    ColumnBlock() = default;
    ~ColumnBlock();
    ColumnBlock(const ColumnBlock &) = delete;
    ColumnBlock &operator=(const ColumnBlock &) = delete;

    // Prepares the buffers for the executed statement's current result; rowsPerBlock is the
    // target for a bound result (fewer when the rows are wide). The server's messages that come
    // with the fetches go to said, when given. Throws DbError.
    void attach(const odbc::Handle &stmt, const QList<ColumnType> &types, int rowsPerBlock = RowsPerBlock,
                odbc::BatchDiagnostics *said = nullptr);
    // Fetches the next block; false once the result has no more rows. Throws DbError.
    bool fetch();
    void detach(); // gives the statement back without bindings

    int rowCount() const { return m_rows; }
    // The rows the server counted for the result, once read to its end; -1 when it gave no
    // count (SET NOCOUNT ON). Taken as the fetches go: the driver forgets it when it reads on.
    qint64 serverCount() const { return m_serverCount; }
    int columnCount() const { return static_cast<int>(m_columns.size()); }
    const Column &column(int c) const { return m_columns[static_cast<size_t>(c)]; }
    bool isNull(int c, int row) const { return column(c).lengths[static_cast<size_t>(row)] == SQL_NULL_DATA; }
    // The value's bytes and length (bytes; UTF-16 text counts two per character).
    const char *data(int c, int row) const;
    SQLLEN length(int c, int row) const { return column(c).lengths[static_cast<size_t>(row)]; }

private:
    bool fetched(SQLRETURN rc); // whether a fetch that answered rc brought rows
    bool fetchBound();
    bool fetchUnbound();

    SQLHSTMT m_stmt = nullptr; // the handle the calls take
    const odbc::StatementCalls *m_calls = &odbc::managerCalls();
    odbc::BatchDiagnostics *m_said = nullptr;
    const odbc::Handle *m_handle = nullptr;
    std::vector<Column> m_columns;
    std::vector<SQLUSMALLINT> m_status;
    SQLULEN m_fetched = 0;
    int m_rows = 0;
    qint64 m_serverCount = -1;
    bool m_bound = false;
    bool m_rowByRow = false; // bound, one row per fetch: a value was longer than declared
    bool m_done = false;
};

} // namespace db
