// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "viewers/FieldDataLink.h"

#include <QImage>
#include <QLabel>

class TDataSource;

// The standard picture control: shows the picture held in a blob field of the current record
// (BMP, PNG, GIF or JPEG), centred at its own size. Content that is no picture, or a picture that
// does not decode, leaves the control empty. Ctrl+C copies the picture.
class TDBImage : public QLabel
{
    Q_OBJECT
public:
    explicit TDBImage(QWidget *parent = nullptr);

    TDataSource *DataSource() const { return FDataLink.DataSource(); }
    void SetDataSource(TDataSource *source) { FDataLink.SetDataSource(source); }
    QString DataField() const { return FDataLink.FieldName(); }
    void SetDataField(const QString &name) { FDataLink.SetFieldName(name); }

    QImage Picture() const { return FPicture; }
    void CopyToClipboard() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void DataChanged();

    FieldDataLink FDataLink;
    QImage FPicture;
};
