// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// Decides whether an activation of the main window applies the settings file: always the first
// time, and later only when the file's content differs from what was last applied (so editing the
// file while the program runs takes effect, but closing a dialog does not throw away the user's
// chosen connection and tree).
class ActivationRule
{
public:
    // Reads the file (a missing file counts as its own content) and answers whether to apply it.
    // A positive answer records the content as applied, so a connection that fails is not retried
    // at every following activation.
    bool shouldApply(const QString &settingsPath);

    // The same decision for content already read.
    bool shouldApplyContent(const QString &path, const QByteArray &content, bool exists);

    // The program wrote the file itself (a setting it keeps there): the new content counts as
    // applied, unless the file had already changed since it was applied (before is what it held
    // just ahead of the write), which the next activation still applies.
    void ownWrite(const QString &path, const QByteArray &before, const QByteArray &after);

private:
    bool m_applied = false;
    bool m_lastExists = false;
    QString m_lastPath;
    QByteArray m_lastContent;
};
