// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace db {

class DataSet;

// The values of a data set's current record (whichever record is current when a value is
// read), as DataSet::value gives them or typed. NULL reads as the type's zero through the typed
// accessors; isNull tells. A small value: copy it freely while its data set lives.
class RecordValues
{
public:
    explicit RecordValues(const DataSet &set) : m_set(&set) {}

    QVariant value(int column) const;
    bool isNull(int column) const;
    QString asString(int column) const;
    QString asString(const QString &fieldName) const; // throws DbError when there is no such field
    int asInteger(int column) const;                  // throws DbError beyond 32 bits
    int asInteger(const QString &fieldName) const;
    qint64 asLargeInt(int column) const;              // throws DbError beyond 64 bits
    double asFloat(int column) const;                 // dates and times: days since 1899-12-30
    bool asBoolean(int column) const;
    QDateTime asDateTime(int column) const; // NULL: 1899-12-30 00:00
    QByteArray asBytes(int column) const;

private:
    int requireField(const QString &fieldName) const;
    const DataSet *m_set;
};

} // namespace db
