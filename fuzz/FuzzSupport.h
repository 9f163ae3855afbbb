// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Shared by the fuzz targets: turning the fuzzer's bytes into inputs, and property checks that
// stop the run the way a sanitizer does, so that libFuzzer keeps the input.

#include <QByteArray>
#include <QDebug>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

// A copy, so that reading past the end is caught rather than landing in the fuzzer's buffer.
inline QByteArray bytesOf(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

// Text as a user types or pastes it: the bytes read as UTF-8.
inline QString textOf(const uint8_t *data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

[[noreturn]] inline void fail(const char *property, const QString &detail)
{
    std::fprintf(stderr, "\n==== property broken: %s\n", property);
    if (!detail.isNull())
        qWarning().noquote() << "==== detail:" << detail;
    std::fflush(stderr);
    std::abort();
}

inline void check(bool holds, const char *property, const QString &detail = QString())
{
    if (!holds)
        fail(property, detail);
}

// Shows control characters and quotes in a detail text.
inline QString shown(const QString &text)
{
    QString out;
    QDebug(&out) << text;
    return out;
}

} // namespace fuzz
