// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/ExportFormat.h"

#include <stdexcept>

namespace exporting {

namespace {

// One entry per code, in code order, so formats().at(code) is the entry for that code. The list is
// built once, on first use.
const QList<FormatInfo> &formats()
{
    static const QString asc = QStringLiteral("asc");
    static const QString sql = QStringLiteral("sql");
    static const QList<FormatInfo> list = {
        {LineDelimited, QStringLiteral("Line Delimited"), QStringLiteral("LineDelimited"),
         QStringLiteral("line"), Family::Text, asc, 1, {}},
        {CommaDelimited, QStringLiteral("Comma Delimited"), QStringLiteral("CommaDelimited"),
         QStringLiteral("comma"), Family::Text, asc, 1, {}},
        {QuotedCommaDelimited, QStringLiteral("Quoted Comma Delimited"),
         QStringLiteral("QuotedCommaDelimited"), QStringLiteral("quoted-comma"), Family::Text, asc, 1, {}},
        {TabDelimited, QStringLiteral("Tab Delimited"), QStringLiteral("TabDelimited"),
         QStringLiteral("tab"), Family::Text, asc, 1, {}},
        {BarDelimited, QStringLiteral("Bar Delimited"), QStringLiteral("BarDelimited"),
         QStringLiteral("bar"), Family::Text, asc, 1, {}},
        {MSSQLScript, QStringLiteral("MS SQL Script"), QStringLiteral("MSSQLScript"),
         QStringLiteral("ms-sql"), Family::Script, sql, 2, QStringLiteral("GO")},
        {IBSQLScript, QStringLiteral("IB SQL Script"), QStringLiteral("IBSQLScript"),
         QStringLiteral("ib-sql"), Family::Script, sql, 2, QStringLiteral(";COMMIT;")},
        {FBSQLScript, QStringLiteral("FB SQL Script"), QStringLiteral("FBSQLScript"),
         QStringLiteral("fb-sql"), Family::Script, sql, 2, QStringLiteral(";COMMIT;")},
        {ToClipboard, QStringLiteral("To Clipboard"), QStringLiteral("ToClipboard"), QString(),
         Family::Clipboard, QString(), 0, {}},
    };
    return list;
}

} // namespace

const FormatInfo &formatInfo(int code)
{
    // Rejects NoFormat and anything past ToClipboard before indexing: -1 and 9 both throw.
    if (code < 0 || code >= FormatCount)
        throw std::out_of_range("export format code");
    return formats().at(code);
}

QStringList formatCaptions()
{
    QStringList captions;
    for (const FormatInfo &f : formats())
        captions.append(f.caption);
    return captions;
}

QStringList formatNames()
{
    QStringList names;
    // Entries without a command-line name are skipped, so the clipboard never appears among the
    // accepted names.
    for (const FormatInfo &f : formats())
        if (!f.cliName.isEmpty())
            names.append(f.cliName);
    return names;
}

int formatFromName(const QString &name)
{
    bool isNumber = false;
    // A number is taken as a code, but only 0 to 7. "5" gives MSSQLScript, while "8" (the
    // clipboard) and "-1" give NoFormat.
    const int code = name.toInt(&isNumber);
    if (isNumber)
        return code >= LineDelimited && code <= FBSQLScript ? code : NoFormat;
    // Otherwise the name is matched without regard to case, so "COMMA" gives CommaDelimited.
    for (const FormatInfo &f : formats())
        if (!f.cliName.isEmpty() && f.cliName.compare(name, Qt::CaseInsensitive) == 0)
            return f.code;
    return NoFormat;
}

QString saveDialogTitle()
{
    return QStringLiteral("Export Data As ASCII File");
}

QString saveDialogFilter()
{
    // The three entries are joined with ";;", the separator Qt's file dialogs use between filters.
    // Their order matches the 1-based filterIndex.
    return QStringList{saveDialogFilterAt(1), saveDialogFilterAt(2), saveDialogFilterAt(3)}
        .join(QLatin1String(";;"));
}

QString saveDialogFilterAt(int filterIndex)
{
    // Index 0 (the clipboard's) and any other value fall through to the all-files entry.
    switch (filterIndex) {
    case 1: return QStringLiteral("ASCII Files (*.asc)");
    case 2: return QStringLiteral("SQL Files (*.sql)");
    default: return QStringLiteral("All Files (*)");
    }
}

} // namespace exporting
