#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <vector>

namespace db {

// Compact, append-only storage of result rows, one typed array per column: 8 bytes per number,
// text and binary values packed into one buffer per column with an end offset per value, one
// bit per value for NULL. Text whose characters all fit in Latin-1 takes one byte per character
// (one more bit per value says which form a value has). No per-cell objects, so a million rows
// cost little more than their data.
class RowStore
{
public:
    enum class Kind { Number, Float, Text, Bytes };

    RowStore() = default;
    explicit RowStore(const QList<Kind> &kinds);

    int columnCount() const { return static_cast<int>(m_columns.size()); }
    int rowCount() const { return m_rows; }
    Kind kind(int column) const { return m_columns[static_cast<size_t>(column)].kind; }
    void reserve(int rows);
    void clear();
    void squeeze(); // gives back the spare capacity left by growing

    // Appending: one call per column of a row, in any order, then finishRow().
    void setNull(int column);
    void setNumber(int column, qint64 value);
    void setFloat(int column, double value);
    void setText(int column, const char16_t *text, qsizetype length);
    void setBytes(int column, const char *data, qsizetype length);
    void finishRow();

    bool isNull(int row, int column) const;
    qint64 number(int row, int column) const;
    double toFloat(int row, int column) const;
    QString text(int row, int column) const;
    QByteArray bytes(int row, int column) const;

    qint64 bytesUsed() const;

private:
    struct Column
    {
        Kind kind = Kind::Number;
        std::vector<qint64> numbers;  // Number
        std::vector<double> floats;   // Float
        std::vector<char> heap;       // Text (UTF-16) and Bytes
        std::vector<quint64> ends;    // end offset in heap per row
        std::vector<bool> nulls;
        std::vector<bool> wide;       // Text: value stored as UTF-16, else Latin-1
        bool written = false;         // this row's value was set
    };
    const Column &col(int column) const { return m_columns[static_cast<size_t>(column)]; }
    Column &start(int column);
    std::vector<Column> m_columns;
    int m_rows = 0;
};

} // namespace db
