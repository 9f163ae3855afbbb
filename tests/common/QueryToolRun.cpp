// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/QueryToolRun.h"

#include <QProcess>

QueryToolResult runQueryTool(const QStringList &arguments, const QProcessEnvironment &env, const QByteArray &input)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(qEnvironmentVariable("TARNWELL_BINARY_DIR") + QStringLiteral("/src/tarnwell-query"), arguments);
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}
