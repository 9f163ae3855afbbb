// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <memory>

class QMenu;
class TDataSource;
class TDBImage;
class TDBJPEGImage;
namespace db {
class DataSet;
}
namespace Ui {
class TViewPix;
}

// "View Picture": a picture field of the current record, JPEG content in the JPEG control and
// other pictures in the standard one (the caller binds and shows the right one). Its context menu
// stores a picture file into the field, converted to JPEG and at most 160000 bytes.
class TViewPix : public QDialog
{
    Q_OBJECT
public:
    explicit TViewPix(TDataSource *source, QWidget *parent = nullptr);
    ~TViewPix() override;

    TDBImage *DBImage1() const;
    TDBJPEGImage *JPEGImage1() const;
    QMenu *JPEGPopupMenu() const { return FJPEGPopupMenu; }

    void Loadfromgraphicfile1Click();
    // Stores a chosen file of the given kind (GetFileImageKind) into a field of the data set.
    void StorePictureFile(const QString &fileName, const QString &kind, const QString &imageField,
                          db::DataSet *query);
    void LoadBlobFromFile(const QString &fileName, const QString &imageField, db::DataSet *query);

    static QString OpenPictureFilter();

private:
    void BuildPopupMenu();

    std::unique_ptr<Ui::TViewPix> ui;
    TDataSource *FDataSource;
    QMenu *FJPEGPopupMenu = nullptr;
    QString fImageField;
    db::DataSet *fQuery = nullptr;
    QString fAimageType;
};
