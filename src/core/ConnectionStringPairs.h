// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

namespace core {

// One "key=value" pair of a connection string as the connection reads it. The masking for
// display reads the string through the same function, so that what it hides is exactly what
// the connection would use.
struct ConnectionStringPair
{
    QString key;               // trimmed, lower-cased
    QString value;             // unquoted; trimmed unless it was quoted
    qsizetype valueStart = 0;  // the value's text in the string: from just after the '='
    qsizetype valueEnd = 0;    // up to its ';' (or the end)
};

// The pairs in order. Pairs end at ';'; a value that opens with ", ' or { (after blanks) runs to
// its closing quote ('}' for '{'), a doubled closing quote standing for one, even across ';';
// text between the closing quote and the ';' is ignored; a quote never closed takes the rest of
// the string. Pairs without '=' or with an empty key are skipped.
QList<ConnectionStringPair> connectionStringPairs(const QString &text);

} // namespace core
