// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "export/ExportFormat.h"

#include <QLocale>
#include <QString>
#include <QStringList>
#include <functional>

namespace exporting {

class RowSource;

// Where a writer's bytes go. write() throws ExportError (ExportFile.h) when the bytes cannot be
// written.
class ByteSink
{
public:
    virtual ~ByteSink() = default;
    virtual void write(const char *data, qsizetype size) = 0;
};

struct ExportOptions
{
    int format = LineDelimited;     // 0..7
    bool headers = false;           // text formats: a header line first
    bool deleteFrom = false;        // scripts: DELETE FROM the table first
    bool updateScript = false;      // scripts: UPDATE statements keyed on the first column
    bool quotedIdentifiers = false; // scripts: column names in double quotes
    bool replaceAccents = false;    // INSERT scripts: accented A, E, O become plain letters
    QString tableName;              // scripts: the table as the statements name it
    QLocale locale = QLocale::c();  // text formats: numbers, dates and times
};

struct ExportSummary
{
    qint64 records = 0;  // records written
    bool stopped = false;
    QString note;        // something the user should know (an UPDATE script with nothing to set)
};

// Answers true when the export is to stop before the next record; asked once per record.
using StopCheck = std::function<bool()>;

// Writes the rows from the first record on, in UTF-8 with CR LF line ends. Stopping keeps every
// record written so far. A sink error propagates as the sink's exception.
ExportSummary writeExport(RowSource &rows, const ExportOptions &options, ByteSink &out,
                          const StopCheck &stop = {});

// The clipboard's text: values each followed by a tab, lines ended by LF, memo values in double
// quotes with their NUL characters as "0".
QString clipboardText(RowSource &rows, bool headers, const QLocale &locale, const StopCheck &stop = {},
                      bool *stopped = nullptr);

// Why an UPDATE script of these columns cannot be written, "" when it can.
QString updateScriptProblem(int columnCount);

} // namespace exporting
