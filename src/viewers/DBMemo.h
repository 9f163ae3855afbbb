// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "viewers/FieldDataLink.h"

#include <QPlainTextEdit>

class TDataSource;

// A memo bound to a text field of the current record. Read-only unless the data set can be
// edited; the first change puts the record into edit mode, and the text is written into the
// record when the memo loses the focus or closes (posting is up to the data set's owner).
class TDBMemo : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit TDBMemo(QWidget *parent = nullptr);

    TDataSource *DataSource() const { return FDataLink.DataSource(); }
    void SetDataSource(TDataSource *source) { FDataLink.SetDataSource(source); }
    QString DataField() const { return FDataLink.FieldName(); }
    void SetDataField(const QString &name) { FDataLink.SetFieldName(name); }
    bool ReadOnly() const { return FDataLink.ReadOnly(); }
    void SetReadOnly(bool on) { FDataLink.SetReadOnly(on); }
    FieldDataLink &DataLink() { return FDataLink; }

    // Writes a pending change into the record now. Throws what the data set throws.
    void UpdateRecord() { FDataLink.UpdateRecord(); }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    void DataChanged();
    void EditingChanged();
    bool StartEdit();

    FieldDataLink FDataLink;
    bool FLoading = false;
};
