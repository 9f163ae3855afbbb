// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Icons.h"

#include "ui/Resources.h"

#include <QHash>

namespace icons {

QIcon icon(int image)
{
    // The table maps each Image number to its file's base name. Numbers missing from it, such as
    // the gaps between ExecuteSql and Connect, have no entry. As a function-local static it is
    // built once, on the first call.
    static const QHash<int, QString> files{
        {FileExit, QStringLiteral("file-exit")},
        {FileNew, QStringLiteral("file-new")},
        {FileOpen, QStringLiteral("file-open")},
        {FileSave, QStringLiteral("file-save")},
        {FileSaveAs, QStringLiteral("file-save-as")},
        {FileExport, QStringLiteral("file-export")},
        {ZoomIn, QStringLiteral("zoom-in")},
        {ZoomOut, QStringLiteral("zoom-out")},
        {AppFolder, QStringLiteral("app-folder")},
        {CollapseRibbon, QStringLiteral("collapse-ribbon")},
        {ExpandWidth, QStringLiteral("expand-width")},
        {ExpandHeight, QStringLiteral("expand-height")},
        {ExpandWindow, QStringLiteral("expand-window")},
        {About, QStringLiteral("about")},
        {Prev, QStringLiteral("prev")},
        {Next, QStringLiteral("next")},
        {EditCut, QStringLiteral("edit-cut")},
        {EditCopy, QStringLiteral("edit-copy")},
        {EditPaste, QStringLiteral("edit-paste")},
        {SqlOptions, QStringLiteral("sql-options")},
        {TickAll, QStringLiteral("tick-all")},
        {ConnectBlink, QStringLiteral("connect-blink")},
        {Erase, QStringLiteral("erase")},
        {Link, QStringLiteral("link")},
        {Pointer, QStringLiteral("pointer")},
        {EditTable, QStringLiteral("edit-table")},
        {EditSql, QStringLiteral("edit-sql")},
        {Help, QStringLiteral("help")},
        {Program, QStringLiteral("tarnwell")},
        {ExecuteSql, QStringLiteral("execute-sql")},
        {Connect, QStringLiteral("connect")},
        {ToggleGrid, QStringLiteral("toggle-grid")},
        {AlarmWrong, QStringLiteral("alarm-wrong")},
        {AlarmFine, QStringLiteral("alarm-fine")},
    };
    // Registering before each lookup makes the :/icons paths resolvable whichever code asks for an
    // icon first; the registration itself happens only once.
    tarnwellInitResources();
    const auto it = files.constFind(image);
    // Unknown numbers give a default-constructed, null QIcon.
    if (it == files.constEnd())
        return {};
    // For example Connect (34) maps to "connect" and gives :/icons/connect.svg.
    return QIcon(QStringLiteral(":/icons/%1.svg").arg(*it));
}

} // namespace icons
