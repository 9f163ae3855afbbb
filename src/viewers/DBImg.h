// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "viewers/FieldDataLink.h"

#include <QImage>
#include <QWidget>

class TDataSource;

// A data-aware picture control that paints itself: the picture held in a blob field of the
// current record (BMP, PNG, GIF or JPEG, told by the first bytes), a blank picture before that,
// or "(" + DisplayText + ")" while nothing is loaded. Pasted or cut pictures are shown only;
// the field is never written from here (a picture file is stored through the picture viewer).
class TDBJPEGImage : public QWidget
{
    Q_OBJECT
public:
    enum TBorderStyle { bsNone, bsSingle };

    explicit TDBJPEGImage(QWidget *parent = nullptr);

    TDataSource *DataSource() const { return FDataLink.DataSource(); }
    void SetDataSource(TDataSource *source) { FDataLink.SetDataSource(source); }
    QString DataField() const { return FDataLink.FieldName(); }
    void SetDataField(const QString &name) { FDataLink.SetFieldName(name); }
    bool ReadOnly() const { return FDataLink.ReadOnly(); }
    void SetReadOnly(bool on) { FDataLink.SetReadOnly(on); }
    const db::Field *Field() const { return FDataLink.field(); }

    bool AutoDisplay() const { return FAutoDisplay; }
    void SetAutoDisplay(bool on);
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle style);
    bool Center() const { return FCenter; }
    void SetCenter(bool on);
    bool Stretch() const { return FStretch; }
    void SetStretch(bool on);
    QString DisplayText() const { return FDisplayText; }
    void SetDisplayText(const QString &text);
    QImage Picture() const { return FPicture; }
    void SetPicture(const QImage &picture);
    QImage BlankPicture() const { return FBlankPicture; }
    void SetBlankPicture(const QImage &picture) { FBlankPicture = picture; }
    bool PictureLoaded() const { return FPictureLoaded; }

    void LoadPicture();
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();

    QSize sizeHint() const override { return {105, 105}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void DataChanged();
    void PictureChanged();
    void ShowPicture(const QImage &picture);

    FieldDataLink FDataLink;
    QImage FPicture;
    QImage FBlankPicture;
    TBorderStyle FBorderStyle = bsSingle;
    bool FAutoDisplay = true;
    bool FStretch = false;
    bool FCenter = true;
    bool FPictureLoaded = false;
    QString FDisplayText;
};
