// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/CliOptions.h"

#include <QLocale>
#include <QTextStream>

namespace db {
class DataSet;
struct ResultCopy;
class Connection;
}

namespace cli {

// Runs one command-line request. Exit status: 0 done, 1 a failure (the server's message on err),
// 2 unusable arguments.
int run(const CliOptions &options, QTextStream &out, QTextStream &err);

// Output forms, one line each, values separated by tabs.
// Header, then rows; unless raw, tab, CR, LF and backslash in names and values are written as
// \t, \r, \n and \\ so that every row stays one line of tab-separated values.
void writeRows(db::DataSet &set, const QLocale &locale, QTextStream &out, bool raw = false);
QString escapedValue(const QString &value); // the escaping writeRows applies
// A result set the data set does not keep, in the form of writeRows.
void writeResult(const db::ResultCopy &rows, const QLocale &locale, QTextStream &out, bool raw = false);
void writeFieldDescriptions(const db::DataSet &set, QTextStream &out);  // name, type name, size

} // namespace cli
