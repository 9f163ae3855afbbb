// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ProgramUpdates.h"

#include "ui/Interaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

ProgramUpdates::ProgramUpdates(const QString &appFolder, const QString &exeName,
                               const QString &currentVersion)
    : m_appFolder(appFolder), m_exeName(exeName), m_current(QVersionNumber::fromString(currentVersion)),
      m_manifestLocation(configuredManifest())
{
}

QString ProgramUpdates::configuredManifest()
{
    return qEnvironmentVariable("TARNWELL_UPDATE_MANIFEST");
}

ProgramUpdates::Manifest ProgramUpdates::parseManifest(const QByteArray &text)
{
    Manifest result;
    const QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = line.left(eq).trimmed().toLower();
        const QString value = line.mid(eq + 1).trimmed();
        if (key == QLatin1String("version"))
            result.version = QVersionNumber::fromString(value);
        else if (key == QLatin1String("location"))
            result.location = value;
    }
    return result;
}

bool ProgramUpdates::NewVersionAvailable()
{
    m_manifest = {};
    if (m_manifestLocation.isEmpty())
        return false;
    const QUrl url(m_manifestLocation);
    const QString path = url.isLocalFile() ? url.toLocalFile() : m_manifestLocation;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    m_manifest = parseManifest(file.read(64 * 1024));
    return m_manifest.valid() && m_manifest.version > m_current;
}

void ProgramUpdates::Execute()
{
    const bool available = NewVersionAvailable();
    QString text = QStringLiteral("Installed version: %1").arg(m_current.toString());
    if (available) {
        text += QStringLiteral("\nAvailable version: %1").arg(m_manifest.version.toString());
        if (!m_manifest.location.isEmpty())
            text += QStringLiteral("\n\nGet it from: %1").arg(m_manifest.location);
        text += QStringLiteral("\n\nInstall it with your package manager.");
    } else {
        text += QStringLiteral("\n\nNo newer version is available.");
    }
    ui::Interaction::instance().messageBox(text, QStringLiteral("Tarnwell Update "), QMessageBox::Ok,
                                            QMessageBox::Information);
}

void ProgramUpdates::WebUpdate1BeforeFileDownload(int fileIndex)
{
    if (m_downloadFlagged || fileIndex > 0)
        return;
    const auto answer = ui::Interaction::instance().messageBox(
        QStringLiteral("Before you proceed with the update we recommend archiving a copy of the "
                       "program(s) that will be replaced.\n\nWould you like this to be done now?"),
        QStringLiteral("Recommended Action"), QMessageBox::Yes | QMessageBox::No, QMessageBox::Information);
    if (answer != QMessageBox::Yes)
        return;
    archiveProgram();
    m_downloadFlagged = true; // also when no copy could be made: the question is not repeated
}

QString ProgramUpdates::archiveProgram() const
{
    const QDir folder(m_appFolder);
    const QString archive = folder.filePath(QStringLiteral("Archive"));
    if (!QDir().mkpath(archive))
        return QString();
    const QString source = folder.filePath(m_exeName);
    const QFileInfo info(m_exeName);
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();

    QString target = QDir(archive).filePath(m_exeName);
    if (QFile::copy(source, target)) // QFile::copy never overwrites
        return target;
    for (int i = 1; i <= MaxArchiveNumber; ++i) {
        target = QDir(archive).filePath(QStringLiteral("%1(%2)%3").arg(base).arg(i).arg(suffix));
        if (QFile::copy(source, target))
            return target;
    }
    return QString();
}
