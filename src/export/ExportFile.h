// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "export/ExportWriter.h"

#include <QString>
#include <stdexcept>

namespace exporting {

// A failed step of writing an export file; what() says which step and the system's words.
class ExportError : public std::runtime_error
{
public:
    explicit ExportError(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
};

// The words for an I/O error: "File not found", "Invalid filename", "Too many open files",
// "File access denied", "Disk full", or "I/O error N".
QString ioErrorWords(int errnoValue);

// The output file of an export. A regular file is written as a temporary file in the target's
// folder and renamed over the chosen name by commit(), so a failed export never leaves a cut
// file behind and an earlier file of that name stays as it was until the new one is complete.
// "-" is standard output; devices and pipes are written directly.
class ExportFile : public ByteSink
{
public:
    explicit ExportFile(const QString &path);
    ~ExportFile() override; // discards what was not committed
    ExportFile(const ExportFile &) = delete;
    ExportFile &operator=(const ExportFile &) = delete;

    void open();   // throws ExportError
    void write(const char *data, qsizetype size) override; // throws ExportError
    void commit(); // flushes, closes and puts the file in place; throws ExportError
    void discard(); // removes the temporary file; the target stays untouched

    QString path() const { return m_path; }
    QString temporaryPath() const { return m_tempPath; } // "" when written directly

private:
    [[noreturn]] void fail(const QString &step, int errnoValue);
    void flushBuffer();

    QString m_path;
    QString m_target;   // the file that commit() replaces (a symbolic link's target)
    QString m_tempPath;
    int m_fd = -1;
    bool m_ownsFd = true;
    QByteArray m_buffer;
};

} // namespace exporting
