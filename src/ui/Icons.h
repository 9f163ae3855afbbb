// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>

// The program's shared picture list. Only a few numbers matter to behaviour (the connection
// button blinks by swapping Connect and ConnectBlink; the runner's indicators and the Execute
// button use theirs), so those keep their historic numbers; the rest are numbered freely.
namespace icons {

enum Image
{
    FileExit = 0,
    FileNew = 1,
    FileOpen = 2,
    FileSave = 3,
    FileSaveAs = 4,
    FileExport = 5,
    ZoomIn = 6,
    ZoomOut = 7,
    AppFolder = 8,
    CollapseRibbon = 9,
    ExpandWidth = 10,
    ExpandHeight = 11,
    ExpandWindow = 12,
    About = 13,
    Prev = 14,
    Next = 15,
    EditCut = 16,
    EditCopy = 17,
    EditPaste = 18,
    SqlOptions = 19,
    TickAll = 20,
    ConnectBlink = 21,
    Erase = 22,
    Link = 23,
    Pointer = 24,
    EditTable = 25,
    EditSql = 26,
    Help = 27,
    Program = 28,
    ExecuteSql = 29,
    Connect = 34,
    ToggleGrid = 38,
    AlarmWrong = 39,
    AlarmFine = 40,
};

// Null icon for a number without a picture.
QIcon icon(int image);

} // namespace icons
