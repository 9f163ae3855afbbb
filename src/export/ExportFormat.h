// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// The export formats. One integer code names a format everywhere: the order of the items in the
// grid's export submenus, of the options dialog's radio buttons and of the command line's codes.
namespace exporting {

enum ExportCode : int {
    NoFormat = -1,
    LineDelimited = 0,
    CommaDelimited,
    QuotedCommaDelimited,
    TabDelimited,
    BarDelimited,
    MSSQLScript,
    IBSQLScript,
    FBSQLScript,
    ToClipboard
};

constexpr int FormatCount = 9;

enum class Family { Text, Script, Clipboard };

struct FormatInfo
{
    int code;
    QString caption;       // "Comma Delimited"
    QString objectName;    // menu item name without its submenu number: "CommaDelimited"
    QString cliName;       // "comma"; empty for the clipboard, which the command line cannot reach
    Family family;
    QString defaultSuffix; // the save dialog's default extension ("asc", "sql"), empty: no file
    int filterIndex;       // 1 ASCII files, 2 SQL files, 0 no file
    QString terminator;    // scripts: the line that ends each statement
};

// code 0..8; anything else throws std::out_of_range.
const FormatInfo &formatInfo(int code);
QStringList formatCaptions();

inline bool isTextFormat(int code) { return code >= LineDelimited && code <= BarDelimited; }
inline bool isScriptFormat(int code) { return code >= MSSQLScript && code <= FBSQLScript; }

// The command line's format name or numeric code (0-7) -> code; NoFormat when unknown.
int formatFromName(const QString &name);
QStringList formatNames(); // line, comma, ...

// The save dialog's fixed parts.
QString saveDialogTitle();  // "Export Data As ASCII File"
QString saveDialogFilter(); // "ASCII Files (*.asc);;SQL Files (*.sql);;All Files (*)"
QString saveDialogFilterAt(int filterIndex); // one entry of the filter, 1-based

} // namespace exporting
