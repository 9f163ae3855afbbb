// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ActivationRule.h"

#include <QFile>

bool ActivationRule::shouldApply(const QString &settingsPath)
{
    QFile file(settingsPath);
    const bool exists = !settingsPath.isEmpty() && file.open(QIODevice::ReadOnly);
    return shouldApplyContent(settingsPath, exists ? file.readAll() : QByteArray(), exists);
}

void ActivationRule::ownWrite(const QString &path, const QByteArray &before, const QByteArray &after)
{
    if (m_applied && path == m_lastPath && m_lastExists && before == m_lastContent)
        m_lastContent = after;
}

bool ActivationRule::shouldApplyContent(const QString &path, const QByteArray &content, bool exists)
{
    if (m_applied && path == m_lastPath && exists == m_lastExists && content == m_lastContent)
        return false;
    m_applied = true;
    m_lastPath = path;
    m_lastExists = exists;
    m_lastContent = content;
    return true;
}
