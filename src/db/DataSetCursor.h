// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace db {

class DataSet;

// The data set's current record among its rows (0-based; recNo() == -1 when there is none).
// A move posts an edit in progress first and tells the bound controls (recordMoved) when the
// record changed; moving a closed data set throws DbError.
class DataSetCursor
{
public:
    explicit DataSetCursor(DataSet &set) : m_set(set) {}
    DataSetCursor(const DataSetCursor &) = delete;
    DataSetCursor &operator=(const DataSetCursor &) = delete;

    int recNo() const;
    void setRecNo(int row);
    void first();
    void prior();
    void next();
    void last();
    int moveBy(int distance); // returns the distance actually moved
    bool bof() const;
    bool eof() const;
    bool isEmpty() const;

private:
    DataSet &m_set;
};

} // namespace db
