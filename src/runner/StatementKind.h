// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/SqlTokens.h" // isGoLine and trimControl, which the tokenizer needs too

#include <QList>
#include <QStringList>

// The runner's text rules, shared by the query form and the command-line tool.
namespace query {

// Whether the text counts as a SELECT: after trimming the characters of code 32 and below, its
// first six characters upper-cased read "SELECT". Only the start is looked at, so a text that
// begins with "(", WITH or a comment is not a SELECT, while "SELECTED" is.
bool isSelectStatement(const QString &text);

// The read-only rule: a SELECT, as above, that holds no further statement.
bool isSingleSelect(const QString &text);

// Lines cut at "GO" lines: one list per batch that a GO line ends, then the lines after the last
// GO line (empty when the text ends with GO). Without a GO line that is the one list of all the
// lines. The GO lines themselves belong to no batch.
QList<QStringList> splitBatches(const QStringList &lines);

} // namespace query
