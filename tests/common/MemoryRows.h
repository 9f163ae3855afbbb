// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "export/ExportWriter.h"
#include "export/RowSource.h"

#include <QList>
#include <QVariant>

// A few hand-made records for the exports' edge cases (the sample tables cover the common ones).
class MemoryRows : public exporting::RowSource
{
public:
    MemoryRows &column(const QString &name, core::FieldType type, const QString &serverType = {})
    {
        db::Field f;
        f.name = f.displayLabel = name;
        f.type = type;
        f.serverTypeName = serverType;
        m_fields.append(f);
        return *this;
    }
    MemoryRows &row(const QList<QVariant> &values)
    {
        m_rows.append(values);
        return *this;
    }

    const QList<db::Field> &fields() const override { return m_fields; }
    void first() override { m_at = 0; }
    void next() override { ++m_at; }
    bool eof() const override { return m_at >= m_rows.size(); }
    QVariant value(int column) const override { return m_rows.at(m_at).at(column); }

private:
    QList<db::Field> m_fields;
    QList<QList<QVariant>> m_rows;
    qsizetype m_at = 0;
};

// Collects what a writer writes.
class BytesSink : public exporting::ByteSink
{
public:
    void write(const char *data, qsizetype size) override { bytes.append(data, size); }
    QString text() const { return QString::fromUtf8(bytes); }
    QByteArray bytes;
};
