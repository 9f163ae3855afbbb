// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewers/DBImage.h"

#include "viewers/ImageKind.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPixmap>

TDBImage::TDBImage(QWidget *parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("DBImage1"));
    setAlignment(Qt::AlignCenter);
    setFocusPolicy(Qt::StrongFocus);
    setContextMenuPolicy(Qt::NoContextMenu);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    // Each change of the linked field's data reloads the picture through DataChanged.
    connect(&FDataLink, &FieldDataLink::dataChanged, this, &TDBImage::DataChanged);
}

void TDBImage::DataChanged()
{
    // decodeBlobPicture gives a null image for bytes it cannot decode. That clears the label
    // instead of keeping the last picture.
    FPicture = decodeBlobPicture(FDataLink.bytes());
    if (FPicture.isNull())
        clear();
    else
        setPixmap(QPixmap::fromImage(FPicture));
}

void TDBImage::CopyToClipboard() const
{
    if (!FPicture.isNull())
        QGuiApplication::clipboard()->setImage(FPicture);
}

void TDBImage::keyPressEvent(QKeyEvent *event)
{
    // Ctrl+Insert is accepted beside the platform Copy sequence; every other key goes to QLabel.
    if (event->matches(QKeySequence::Copy)
        || (event->key() == Qt::Key_Insert && event->modifiers() == Qt::ControlModifier)) {
        CopyToClipboard();
        return;
    }
    QLabel::keyPressEvent(event);
}
