// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewers/FieldDataLink.h"

#include "query/DataSource.h"
#include "runner/CellText.h"

FieldDataLink::FieldDataLink(QObject *parent)
    : QObject(parent)
{
}

void FieldDataLink::SetDataSource(TDataSource *source)
{
    // Setting the same source again changes nothing and sends no refresh.
    if (m_source == source)
        return;
    // Drops every connection from the old source to this link before binding the new one.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source) {
        connect(source, &TDataSource::activeChanged, this, &FieldDataLink::dataSetChanged);
        connect(source, &TDataSource::dataSetReplaced, this, &FieldDataLink::dataSetChanged);
        connect(source, &TDataSource::recordMoved, this, &FieldDataLink::dataSetChanged);
        // setValue sets m_updating, so the source's echo of our own write is ignored and the
        // control's text is not reloaded over itself.
        connect(source, &TDataSource::dataChanged, this, [this] {
            // Our own write into the record must not throw away what the control shows.
            if (!m_updating)
                dataSetChanged();
        });
        // Edit-mode changes only tell the control to re-check whether it may edit; the value is
        // not reloaded.
        connect(source, &TDataSource::stateChanged, this, &FieldDataLink::editingChanged);
    }
    // Refreshes even when source is null, so the control clears its display.
    dataSetChanged();
}

void FieldDataLink::SetFieldName(const QString &name)
{
    if (m_fieldName == name)
        return;
    m_fieldName = name;
    dataSetChanged();
}

void FieldDataLink::SetReadOnly(bool on)
{
    if (m_readOnly == on)
        return;
    m_readOnly = on;
    emit editingChanged();
}

void FieldDataLink::dataSetChanged()
{
    // Every refresh drops the modified flag: once told to reload, the control's unwritten change
    // no longer counts.
    m_modified = false;
    emit dataChanged();
}

bool FieldDataLink::isActive() const
{
    return fieldIndex() >= 0;
}

int FieldDataLink::fieldIndex() const
{
    // -1 with no source, a closed source or no field name; otherwise the data set's lookup
    // decides.
    if (!m_source || !m_source->isActive() || m_fieldName.isEmpty())
        return -1;
    return m_source->DataSet()->fieldIndex(m_fieldName);
}

const db::Field *FieldDataLink::field() const
{
    const int index = fieldIndex();
    return index < 0 ? nullptr : &m_source->DataSet()->field(index);
}

bool FieldDataLink::hasRecord() const
{
    // A negative record number means the open data set has no current record.
    return isActive() && m_source->DataSet()->cursor().recNo() >= 0;
}

bool FieldDataLink::canModify() const
{
    const db::Field *f = field();
    // Needs a bound field, the link not read-only, a writable field type, and a data set that
    // allows changes.
    return f && !m_readOnly && isFieldWritable(*f) && m_source->DataSet()->editing().canModify();
}

bool FieldDataLink::isEditing() const
{
    return m_source && m_source->isEditing();
}

QVariant FieldDataLink::value() const
{
    return hasRecord() ? m_source->DataSet()->current().value(fieldIndex()) : QVariant();
}

bool FieldDataLink::isNull() const
{
    return !hasRecord() || m_source->DataSet()->current().isNull(fieldIndex());
}

QByteArray FieldDataLink::bytes() const
{
    return isNull() ? QByteArray() : m_source->DataSet()->current().asBytes(fieldIndex());
}

bool FieldDataLink::Edit()
{
    if (!canModify())
        return false;
    // When already editing, returns true without calling Edit again; otherwise the source's own
    // Edit result counts.
    return isEditing() || m_source->Edit();
}

void FieldDataLink::setValue(const QVariant &value)
{
    const int index = fieldIndex();
    if (index < 0)
        return;
    // m_updating guards the write; it is reset before rethrowing, so a refused write does not keep
    // hiding later dataChanged signals.
    m_updating = true;
    try {
        m_source->DataSet()->editing().setValue(index, value);
    } catch (...) {
        m_updating = false;
        throw;
    }
    m_updating = false;
}

void FieldDataLink::Reset()
{
    dataSetChanged();
}

void FieldDataLink::UpdateRecord()
{
    // With nothing modified, the control is not asked to write.
    if (!m_modified)
        return;
    emit updateData();
    // Cleared only after the emit returns: if the control's setValue throws, the link stays
    // modified and a later UpdateRecord tries again.
    m_modified = false;
}

TDataSource *FieldDataLink::DataSource() const
{
    return m_source;
}
