// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QVersionNumber>

// Program updates, reduced to what a packaged program may do itself: a silent check against a
// version manifest, a wizard that says what is available and where to get it, and the archive
// copy of the running program before an update. Nothing is downloaded or installed here; that
// is the package manager's job.
//
// The manifest is a small text file named by $TARNWELL_UPDATE_MANIFEST (a local path or a
// file: URL); none is configured by default, so there is never an update. Its lines:
//   version=1.2.3
//   location=where to get it (shown to the user)
class ProgramUpdates
{
public:
    struct Manifest
    {
        QVersionNumber version;
        QString location;
        bool valid() const { return !version.isNull(); }
    };

    // appFolder: the program's folder; exeName: the running program's file name.
    ProgramUpdates(const QString &appFolder, const QString &exeName, const QString &currentVersion);

    static Manifest parseManifest(const QByteArray &text);
    static QString configuredManifest(); // $TARNWELL_UPDATE_MANIFEST

    void setManifestLocation(const QString &location) { m_manifestLocation = location; }
    // Reads the manifest; true when it names a newer version than the running one.
    bool NewVersionAvailable();
    const Manifest &manifest() const { return m_manifest; }

    // The wizard: the current and the available version and where to get it.
    void Execute();

    // Before a file of an update is fetched: for the first file (index 0) the user is offered an
    // archive copy of the program, once per run when accepted.
    void WebUpdate1BeforeFileDownload(int fileIndex);
    bool fDownloadFlagged() const { return m_downloadFlagged; }

    // Copies the program into "Archive" beside it, under its own name or the first free
    // numbered name ("tarnwell(1)" ... "tarnwell(255)"); answers the copy's path, "" on failure.
    QString archiveProgram() const;

    static constexpr int MaxArchiveNumber = 255;

private:
    QString m_appFolder;
    QString m_exeName;
    QVersionNumber m_current;
    QString m_manifestLocation;
    Manifest m_manifest;
    bool m_downloadFlagged = false;
};
