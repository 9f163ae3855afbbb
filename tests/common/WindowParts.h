// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QtGlobal>

// A part of a window found by its object name, as a user finds it by sight. A missing part ends
// the test with its name rather than a crash on a null pointer.
template <class T>
T *part(const QObject &root, const char *name)
{
    T *found = root.findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no %s named %s", T::staticMetaObject.className(), name);
    return found;
}
