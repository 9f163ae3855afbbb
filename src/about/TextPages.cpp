// SPDX-License-Identifier: GPL-3.0-or-later
#include "about/TextPages.h"

#include "core/PasswordMask.h"

#include <QRegularExpression>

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
                                            QLatin1String("TOKEN"),    QLatin1String("KEY"),
                                            QLatin1String("CREDENTIAL"), QLatin1String("AUTH"),
                                            QLatin1String("COOKIE"),   QLatin1String("SESSION"),
                                            QLatin1String("PRIVATE")};
    for (const QLatin1String marker : markers) {
        if (name.contains(marker, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

namespace {

// scheme://user:password@host: the password goes, the rest stays readable.
QString maskUrlPasswords(QString value)
{
    static const QRegularExpression userInfo(QStringLiteral("([A-Za-z][A-Za-z0-9+.-]*://[^/\\s:@]*:)[^@/\\s]*@"));
    return value.replace(userInfo, QStringLiteral("\\1") + QStringView(core::MaskedPassword).toString()
                                       + QLatin1Char('@'));
}

} // namespace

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
            out.append(name + u'=' + maskUrlPasswords(core::maskPassword(line.mid(eq + 1))));
    }
    return out.join(u'\n');
}

QString sqlPageText(const QString &connectionString)
{
    return QStringLiteral("\n\nConnection String:\n")
           + core::maskPassword(connectionString);
}

} // namespace about
