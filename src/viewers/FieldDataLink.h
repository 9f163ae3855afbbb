// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

class TDataSource;
namespace db {
struct Field;
}

// Connects one data-aware control to one field of a data source. The control hears dataChanged()
// when the record, the field's value or the binding changes, and editingChanged() when the data
// set enters or leaves edit mode. A control that lets the user change the value marks the link
// modified and writes the value back when updateRecord() asks for it (updateData()).
class FieldDataLink : public QObject
{
    Q_OBJECT
public:
    explicit FieldDataLink(QObject *parent = nullptr);

    TDataSource *DataSource() const;
    void SetDataSource(TDataSource *source);
    QString FieldName() const { return m_fieldName; }
    void SetFieldName(const QString &name);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool on);

    bool isActive() const;       // bound to an open data set that has the field
    int fieldIndex() const;      // -1 when not active
    const db::Field *field() const;
    bool hasRecord() const;      // active with a current record
    bool canModify() const;      // the field may be changed here and now (or after Edit())
    bool isEditing() const;      // the data set is in edit or insert mode

    QVariant value() const;      // current record's value; null QVariant without a record
    bool isNull() const;
    QByteArray bytes() const;

    // Starts editing (when the source allows it). True when the field can be written now.
    bool Edit();
    void setValue(const QVariant &value); // writes into the current record; throws on refusal

    bool modified() const { return m_modified; }
    void Modified() { m_modified = true; }
    // The control should show the stored value again, dropping its own change.
    void Reset();
    // Asks the control to write its change into the record (updateData()), then clears modified.
    void UpdateRecord();

signals:
    void dataChanged();
    void editingChanged();
    void updateData();

private:
    void dataSetChanged();

    QPointer<TDataSource> m_source;
    QString m_fieldName;
    bool m_readOnly = false;
    bool m_modified = false;
    bool m_updating = false;
};
