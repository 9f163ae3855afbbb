// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "query/FieldViewerOpener.h"

class QString;
class QWidget;
class TDataSource;

// Which viewer a double click on a result cell opens.
enum class FieldViewerKind { None, Memo, Picture, JpegPicture };

// Text fields (narrow, wide, memo) open the memo viewer; blob fields the picture viewer, with JPEG
// content in the JPEG control and other pictures in the standard one. A blob that holds no known
// picture opens only in live mode, so that a picture can be loaded into it. Nothing opens on a
// closed or empty result or on other kinds of field.
FieldViewerKind ChooseFieldViewer(TDataSource *source, int column, bool alive);

// Opens the chosen viewer modally on the current record and frees it when it closes. Errors while
// showing a picture are swallowed (the viewer shows its empty state). Returns what was opened.
FieldViewerKind OpenFieldViewer(QWidget *owner, TDataSource *source, int column, bool alive);

namespace viewers {

// The grid's way to the viewers: OpenFieldViewer behind the query folder's interface.
class FieldViewerLauncher final : public query::FieldViewerOpener
{
public:
    void openFieldViewer(QWidget *owner, TDataSource *source, int column, bool alive) override
    {
        OpenFieldViewer(owner, source, column, alive);
    }
};

} // namespace viewers
