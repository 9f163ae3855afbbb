// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewers/FieldViewers.h"

#include "core/ServerTypes.h"
#include "query/DataSource.h"
#include "viewers/DBImage.h"
#include "viewers/DBImg.h"
#include "viewers/DBMemo.h"
#include "viewers/ImageKind.h"
#include "viewers/MemoView.h"
#include "viewers/PixView.h"

FieldViewerKind ChooseFieldViewer(TDataSource *source, int column, bool alive)
{
    // No source, a closed data set, or a result with no rows opens nothing.
    if (!source || !source->isActive() || source->DataSet()->cursor().isEmpty())
        return FieldViewerKind::None;
    const db::DataSet *ds = source->DataSet();
    // Columns outside 0..fieldCount-1 open nothing.
    if (column < 0 || column >= ds->fieldCount())
        return FieldViewerKind::None;
    const db::Field &field = ds->field(column);
    const core::ServerType &type = core::forField(field.type);
    // The memo flag is checked before the blob flag, so a type with both opens the memo viewer.
    if (type.has(core::TypeFlag::MemoViewer))
        return FieldViewerKind::Memo;
    if (!type.has(core::TypeFlag::Blob))
        return FieldViewerKind::None;
    // The kind is read from the current record's bytes, not from the field's type.
    const QString kind = GetBlobImageKind(source, field.name);
    // Unrecognised or empty content opens only in live mode, where a picture can be loaded into
    // it.
    if (kind.isEmpty() && !alive)
        return FieldViewerKind::None;
    // Only "JPG" picks the JPEG control; "BMP", "PNG", "GIF", and "" in live mode all open the
    // standard control.
    return kind == QLatin1String("JPG") ? FieldViewerKind::JpegPicture : FieldViewerKind::Picture;
}

FieldViewerKind OpenFieldViewer(QWidget *owner, TDataSource *source, int column, bool alive)
{
    const FieldViewerKind kind = ChooseFieldViewer(source, column, alive);
    if (kind == FieldViewerKind::None)
        return kind;
    const QString name = source->DataSet()->field(column).name;
    if (kind == FieldViewerKind::Memo) {
        // The dialog lives on the stack and is destroyed when this function returns.
        TViewMemo viewer(source, owner);
        viewer.DBMemo1()->SetDataField(name);
        viewer.exec();
        return kind;
    }
    TViewPix viewer(source, owner);
    // Any exception from binding or from the modal loop is swallowed, and the kind is still
    // returned.
    try {
        if (kind == FieldViewerKind::JpegPicture) {
            viewer.JPEGImage1()->SetDataField(name);
            viewer.JPEGImage1()->setVisible(true);
            viewer.exec();
            // The control is hidden again only when exec returns normally.
            viewer.JPEGImage1()->setVisible(false);
        } else {
            viewer.DBImage1()->SetDataField(name);
            viewer.DBImage1()->setVisible(true);
            viewer.exec();
            viewer.DBImage1()->setVisible(false);
        }
    } catch (...) {
        // A picture the control cannot show leaves the viewer empty rather than failing.
    }
    return kind;
}
