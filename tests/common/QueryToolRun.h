// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// One run of the built tarnwell-query, as a user runs it from a shell.
struct QueryToolResult
{
    int exitCode = -1; // -1 when it crashed or did not end within a minute
    QString out;
    QString err;
};

// Runs tarnwell-query with the arguments in env, input on its standard input (then closed).
QueryToolResult runQueryTool(const QStringList &arguments, const QProcessEnvironment &env,
                             const QByteArray &input = {});
