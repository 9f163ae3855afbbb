// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewers/PixView.h"

#include "db/DbError.h"
#include "query/DataSource.h"
#include "ui/Interaction.h"
#include "ui_PixView.h"
#include "viewers/DBImage.h"
#include "viewers/DBImg.h"
#include "viewers/ImageKind.h"
#include "viewers/PictureFile.h"

#include <QFile>
#include <QMenu>

#include <stdexcept>

TViewPix::TViewPix(TDataSource *source, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TViewPix>())
    , FDataSource(source)
{
    ui->setupUi(this);
    // Both controls share the source; each open binds a field to only one of them and shows only
    // that one.
    ui->DBImage1->SetDataSource(source);
    ui->JPEGImage1->SetDataSource(source);
    // While no picture is loaded, the JPEG control shows "(Jpeg Image)".
    ui->JPEGImage1->SetDisplayText(QStringLiteral("Jpeg Image"));
    BuildPopupMenu();
    connect(ui->OKBtn, &QPushButton::clicked, this, &QDialog::accept);
}

TViewPix::~TViewPix() = default;

TDBImage *TViewPix::DBImage1() const
{
    return ui->DBImage1;
}

TDBJPEGImage *TViewPix::JPEGImage1() const
{
    return ui->JPEGImage1;
}

QString TViewPix::OpenPictureFilter()
{
    // The filter only helps the user choose; GetFileImageKind decides the real kind, so "All
    // Files" can also work.
    return QStringLiteral("JPEG Image File (*.jpg);;PNG Image File (*.png);;"
                          "BMP Image File (*.bmp);;GIF Image (*.gif);;All Files (*)");
}

void TViewPix::BuildPopupMenu()
{
    // The menu is parented to the dialog, which frees it.
    FJPEGPopupMenu = new QMenu(this);
    FJPEGPopupMenu->setObjectName(QStringLiteral("JPEGPopupMenu"));
    FJPEGPopupMenu->setToolTipsVisible(true);
    // Adds an action with a caption and an object name and returns it, so a caller can wire or
    // tune it.
    const auto item = [this](const char *name, const char *caption) {
        QAction *action = FJPEGPopupMenu->addAction(QString::fromLatin1(caption));
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    // Only loading a file does something; the other items are kept for the familiar menu.
    item("ShowEnlargedPhoto1", "  Show enlarged photo");
    FJPEGPopupMenu->addSeparator();
    item("Copytoclipboard1", "  Copy to clipboard");
    item("SavetoJPEG1", "  Save to JPEG");
    FJPEGPopupMenu->addSeparator();
    item("PasteFromClipboard1", "  Paste from clipboard");
    QAction *load = item("Loadfromgraphicfile1", "  Load from graphic file");
    load->setToolTip(QStringLiteral("JPEG, PNG, BMP and GIF only"));
    load->setStatusTip(load->toolTip());
    // Loading runs inside ui::guarded, so errors thrown while reading, converting or storing are
    // handled there.
    connect(load, &QAction::triggered, this,
            [this] { ui::guarded([this] { Loadfromgraphicfile1Click(); }); });
    FJPEGPopupMenu->addSeparator();
    item("Clearpicture1", "  Clear picture");
    FJPEGPopupMenu->addSeparator();
    item("MenuItem2", "Exit");

    // The JPEG control and Panel1 both pop up the same menu, at the click point mapped to screen
    // coordinates.
    for (QWidget *w : {static_cast<QWidget *>(ui->JPEGImage1), static_cast<QWidget *>(ui->Panel1)}) {
        connect(w, &QWidget::customContextMenuRequested, this, [this, w](const QPoint &pos) {
            FJPEGPopupMenu->popup(w->mapToGlobal(pos));
        });
    }
}

void TViewPix::Loadfromgraphicfile1Click()
{
    const QString fileName = ui::Interaction::instance().getOpenFileName(
        this, QStringLiteral("Open"), QString(), OpenPictureFilter());
    // An empty name means the dialog was cancelled, and nothing changes.
    if (fileName.isEmpty())
        return;
    // The target field is taken from the JPEG control's binding.
    fImageField = ui->JPEGImage1->DataField();
    fQuery = FDataSource ? FDataSource->DataSet() : nullptr;
    // Throws for a file that cannot be opened or is shorter than 8 bytes, before anything is
    // stored.
    fAimageType = GetFileImageKind(fileName);
    StorePictureFile(fileName, fAimageType, fImageField, fQuery);
}

void TViewPix::StorePictureFile(const QString &fileName, const QString &kind,
                                const QString &imageField, db::DataSet *query)
{
    // Can throw while converting; an empty result means the kind cannot be stored.
    const QString stored = picturefile::PrepareFile(fileName, kind);
    if (stored.isEmpty()) {
        ui::Interaction::instance().messageDlg(
            QStringLiteral("Only image type of JPEG can be used - not saved!"),
            ui::MsgType::Custom, QMessageBox::Ok, this);
        return;
    }
    LoadBlobFromFile(stored, imageField, query);
}

void TViewPix::LoadBlobFromFile(const QString &fileName, const QString &imageField,
                                db::DataSet *query)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("Cannot open file \"%1\". %2")
                                     .arg(fileName, file.errorString()).toStdString());
    // The limit applies to the file actually stored, the converted copy for BMP, PNG or GIF:
    // 160001 bytes is refused, 160000 accepted.
    if (file.size() > picturefile::MaxBytes) {
        ui::Interaction::instance().messageBox(picturefile::TooLargeMessage(file.size()),
                                                QStringLiteral("Image size problem!"),
                                                QMessageBox::Ok, QMessageBox::Warning, this);
        return;
    }
    if (!query)
        throw std::runtime_error("There is no result to store the picture in.");
    // Records whether the user was already editing before edit() is called, which decides the
    // clean-up below.
    const bool wasEditing = query->editing().state() == db::DataSetState::Edit
        || query->editing().state() == db::DataSetState::Insert;
    // edit() is called even when the data set is already editing.
    query->editing().edit();

    QString error;
    try {
        const int index = query->fieldIndex(imageField);
        if (index < 0)
            throw std::runtime_error(
                QStringLiteral("Field '%1' not found").arg(imageField).toStdString());
        // The whole file becomes the field's value, and post sends the record at once; success
        // returns before the error path.
        query->editing().setValue(index, file.readAll());
        query->editing().post();
        return;
    } catch (const db::DbError &e) {
        error = e.message();
    } catch (const std::exception &e) {
        error = QString::fromLocal8Bit(e.what());
    }
    // Nothing was stored: leave the record as it was unless the user had changes of their own
    // in it, which must not be lost.
    if (!wasEditing && query->editing().state() == db::DataSetState::Edit && query->fieldIndex(imageField) < 0)
        query->editing().cancelEdit();
    // The failure is reported here rather than rethrown, so the guarded caller sees no exception.
    ui::Interaction::instance().messageDlg(QStringLiteral("Error loading file: ") + error,
                                            ui::MsgType::Custom, QMessageBox::Ok, this);
}
