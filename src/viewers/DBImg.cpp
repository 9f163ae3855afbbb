// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewers/DBImg.h"

#include "query/DataSource.h"
#include "ui/Interaction.h"
#include "viewers/DBImage.h"
#include "viewers/ImageKind.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <qdrawutil.h>

TDBJPEGImage::TDBJPEGImage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("JPEGImage1"));
    resize(105, 105);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setContentsMargins(2, 2, 2, 2);
    connect(&FDataLink, &FieldDataLink::dataChanged, this, &TDBJPEGImage::DataChanged);
}

void TDBJPEGImage::SetAutoDisplay(bool on)
{
    if (FAutoDisplay == on)
        return;
    FAutoDisplay = on;
    // Turning auto display on loads the current field's picture at once; turning it off keeps what
    // is shown.
    if (on)
        LoadPicture();
}

void TDBJPEGImage::SetBorderStyle(TBorderStyle style)
{
    FBorderStyle = style;
    // Only bsSingle keeps a 2-pixel inset for the shaded panel; any other style lets the content
    // use the whole widget.
    const int m = style == bsSingle ? 2 : 0;
    setContentsMargins(m, m, m, m);
    update();
}

void TDBJPEGImage::SetCenter(bool on)
{
    FCenter = on;
    update();
}

void TDBJPEGImage::SetStretch(bool on)
{
    FStretch = on;
    update();
}

void TDBJPEGImage::SetDisplayText(const QString &text)
{
    FDisplayText = text;
    // The text appears only while no picture is loaded, so a repaint is needed only then.
    if (!FPictureLoaded)
        update();
}

void TDBJPEGImage::SetPicture(const QImage &picture)
{
    ShowPicture(picture);
}

void TDBJPEGImage::ShowPicture(const QImage &picture)
{
    FPicture = picture;
    PictureChanged();
}

void TDBJPEGImage::PictureChanged()
{
    // The first picture after DataChanged or LoadPicture only marks the picture as loaded. Any
    // later one, such as a paste or a cut, tells the link the field was modified.
    if (FPictureLoaded)
        FDataLink.Modified();
    FPictureLoaded = true;
    update();
}

void TDBJPEGImage::DataChanged()
{
    // A new record drops the old picture. Without auto display the control shows the bracketed
    // text until LoadPicture runs.
    FPicture = QImage();
    FPictureLoaded = false;
    if (FAutoDisplay)
        LoadPicture();
    update();
}

void TDBJPEGImage::LoadPicture()
{
    TDataSource *source = FDataLink.DataSource();
    // With auto display off, a load asked for by the user opens a closed data set first.
    if (!FAutoDisplay && source && source->DataSet() && !source->isActive())
        source->DataSet()->open();
    // Content of no known kind, or a picture that does not decode, leaves the blank picture.
    const QImage picture = FDataLink.isNull() ? QImage() : decodeBlobPicture(FDataLink.bytes());
    FPictureLoaded = false; // showing the stored picture is no change
    ShowPicture(picture.isNull() ? FBlankPicture : picture);
}

void TDBJPEGImage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect client = contentsRect();
    const QBrush brush(palette().color(backgroundRole()));
    if (FBorderStyle == bsSingle)
        qDrawShadePanel(&painter, rect(), palette(), true, 2);

    if (FPictureLoaded) {
        if (FStretch) {
            if (FPicture.isNull())
                painter.fillRect(client, brush);
            else
                painter.drawImage(client, FPicture);
        } else {
            // Unstretched, the picture sits at its own size at the client's top left. Centring
            // shifts it by half the spare space: a 60-wide picture in a 100-wide client moves 20
            // pixels right. A larger picture gets a negative shift that the clip trims.
            QRect r(client.topLeft(), FPicture.size());
            if (FCenter)
                r.translate((client.width() - FPicture.width()) / 2,
                            (client.height() - FPicture.height()) / 2);
            painter.save();
            painter.setClipRect(client);
            painter.fillRect(client, brush);
            if (!FPicture.isNull())
                painter.drawImage(r, FPicture);
            painter.restore();
        }
    } else {
        painter.fillRect(client, brush);
        // With no picture loaded, the display text is drawn in brackets. It is centred by its
        // advance width and the font's height, with its baseline at top plus ascent.
        const QString text = QStringLiteral("(%1)").arg(FDisplayText);
        const QFontMetrics fm(font());
        const int left = client.left() + (client.width() - fm.horizontalAdvance(text)) / 2;
        const int top = client.top() + (client.height() - fm.height()) / 2;
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(left, top + fm.ascent(), text);
    }

    // adjusted(0, 0, -1, -1) keeps the focus outline inside the client rect, since drawRect covers
    // one pixel beyond the rectangle's width and height.
    if (window() && window()->focusWidget() == this && hasFocus()) {
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawRect(client.adjusted(0, 0, -1, -1));
    }
}

void TDBJPEGImage::CopyToClipboard()
{
    if (!FPicture.isNull())
        QGuiApplication::clipboard()->setImage(FPicture);
}

void TDBJPEGImage::CutToClipboard()
{
    // Cutting needs both a picture and a link that allows modification. The cleared picture then
    // counts as a change through PictureChanged.
    if (FPicture.isNull() || !FDataLink.canModify())
        return;
    CopyToClipboard();
    ShowPicture(QImage());
}

void TDBJPEGImage::PasteFromClipboard()
{
    const QImage image = QGuiApplication::clipboard()->image();
    if (!image.isNull() && FDataLink.canModify())
        ShowPicture(image);
}

void TDBJPEGImage::keyPressEvent(QKeyEvent *event)
{
    const auto key = event->key();
    // Only Shift and Control are compared, so Alt or keypad modifiers held at the same time do not
    // stop a shortcut from matching.
    const auto mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
    if ((key == Qt::Key_Insert && mods == Qt::ShiftModifier)
        || (key == Qt::Key_V && mods == Qt::ControlModifier)) {
        PasteFromClipboard();
    } else if ((key == Qt::Key_Insert && mods == Qt::ControlModifier)
               || (key == Qt::Key_C && mods == Qt::ControlModifier)) {
        CopyToClipboard();
    } else if ((key == Qt::Key_Delete && mods == Qt::ShiftModifier)
               || (key == Qt::Key_X && mods == Qt::ControlModifier)) {
        CutToClipboard();
    } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Return reloads the stored picture. guarded reports a failure, such as the data set not
        // opening, instead of letting it escape the event handler.
        ui::guarded([this] { LoadPicture(); });
    } else if (key == Qt::Key_Escape && FDataLink.modified()) {
        FDataLink.Reset();
    } else {
        // Escape with nothing to take back goes on to the viewer, which closes.
        QWidget::keyPressEvent(event);
    }
}

void TDBJPEGImage::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && focusPolicy() & Qt::ClickFocus)
        setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(event);
}

void TDBJPEGImage::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        ui::guarded([this] { LoadPicture(); });
    QWidget::mouseDoubleClickEvent(event);
}

void TDBJPEGImage::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // Repainting on focus changes adds or removes the focus frame drawn in paintEvent.
    update();
}

void TDBJPEGImage::focusOutEvent(QFocusEvent *event)
{
    // The link's update is a no-op for pictures (nothing is written from here), so it cannot
    // fail and hold the focus.
    FDataLink.UpdateRecord();
    QWidget::focusOutEvent(event);
    update();
}
