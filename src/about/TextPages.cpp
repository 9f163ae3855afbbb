// SPDX-License-Identifier: GPL-3.0-or-later
#include "about/TextPages.h"

#include "core/PasswordMask.h"

#include <unistd.h>

extern char **environ;

namespace about {

QStringList processEnvironment()
{
    QStringList lines;
    for (char **entry = environ; entry && *entry; ++entry)
        lines.append(QString::fromLocal8Bit(*entry));
    return lines;
}

bool isSecretVariable(const QString &name)
{
    if (name == QLatin1String("PWD") || name == QLatin1String("OLDPWD"))
        return false;
    static const QLatin1String markers[] = {QLatin1String("PASSWORD"), QLatin1String("PASSWD"),
                                            QLatin1String("PWD"),      QLatin1String("SECRET"),
                                            QLatin1String("TOKEN"),    QLatin1String("KEY")};
    for (const QLatin1String marker : markers) {
        if (name.contains(marker, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QString environmentText(const QStringList &nameValueLines)
{
    QStringList out;
    out.reserve(nameValueLines.size());
    for (const QString &line : nameValueLines) {
        const qsizetype eq = line.indexOf(u'=');
        const QString name = eq < 0 ? line : line.left(eq);
        if (eq < 0)
            out.append(line);
        else if (isSecretVariable(name))
            out.append(name + u'=' + QStringView(core::MaskedPassword).toString());
        else // a connection string kept in a variable keeps its password hidden too
            out.append(name + u'=' + core::maskPassword(line.mid(eq + 1)));
    }
    return out.join(u'\n');
}

QString sqlPageText(const QString &connectionString)
{
    return QStringLiteral("\n\nConnection String:\n")
           + core::maskPassword(connectionString);
}

} // namespace about
