// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/ExportFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace exporting {

namespace {

// Writes smaller than this are gathered in m_buffer. A single write of at least this size skips
// the gathering and goes to the descriptor at once.
constexpr qsizetype BufferSize = 256 * 1024;

QByteArray nativePath(const QString &path)
{
    // Converts to the byte form that the POSIX calls below expect for a file name, using Qt's file
    // name encoding.
    return QFile::encodeName(path);
}

} // namespace

ExportError::ExportError(const QString &message) : std::runtime_error(message.toStdString()) {}

// Several errno values share one phrase. Any value not listed is shown with its number, so the
// words are never empty.
QString ioErrorWords(int errnoValue)
{
    switch (errnoValue) {
    case ENOENT:
    case ENOTDIR: return QStringLiteral("File not found");
    case EINVAL:
    case ENAMETOOLONG: return QStringLiteral("Invalid filename");
    case EMFILE:
    case ENFILE: return QStringLiteral("Too many open files");
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY: return QStringLiteral("File access denied");
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return QStringLiteral("Disk full");
    default: return QStringLiteral("I/O error %1").arg(errnoValue);
    }
}

ExportFile::ExportFile(const QString &path) : m_path(path) {}

ExportFile::~ExportFile()
{
    // An uncommitted export leaves no temporary file behind. After commit() this finds nothing
    // left to do.
    discard();
}

void ExportFile::fail(const QString &step, int errnoValue)
{
    // The message joins the step, the path with native separators, the short wording and the
    // system's own text. discard() runs before the throw, so the exception leaves no temporary
    // file.
    const QString system = QString::fromLocal8Bit(std::strerror(errnoValue));
    discard();
    throw ExportError(QStringLiteral("%1 \"%2\" failed: %3 (%4).")
                          .arg(step, QDir::toNativeSeparators(m_path), ioErrorWords(errnoValue), system));
}

void ExportFile::open()
{
    m_buffer.clear();
    m_buffer.reserve(BufferSize);
    // "-" writes to standard output, which is never renamed. m_ownsFd set to false keeps commit()
    // and discard() from closing it.
    if (m_path == QLatin1String("-")) {
        m_fd = STDOUT_FILENO;
        m_ownsFd = false;
        return;
    }
    if (m_path.isEmpty())
        fail(QStringLiteral("Creating the file"), ENOENT);
    QFileInfo info(m_path);
    // For a symbolic link, the link's target is what gets replaced, so the link itself survives
    // the rename in commit().
    m_target = info.isSymLink() ? info.symLinkTarget() : info.absoluteFilePath();
    struct stat existing;
    const bool exists = ::stat(nativePath(m_target).constData(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode))
        fail(QStringLiteral("Creating the file"), EISDIR);
    if (exists && !S_ISREG(existing.st_mode)) {
        // A device or a pipe cannot be renamed over: write to it directly.
        m_fd = ::open(nativePath(m_target).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (m_fd < 0)
            fail(QStringLiteral("Opening the file"), errno);
        return;
    }
    // A target the user may not write is refused before anything is created, rather than being
    // replaced later by the rename.
    if (exists && ::access(nativePath(m_target).constData(), W_OK) != 0)
        fail(QStringLiteral("Creating the file"), errno);
    const QString folder = QFileInfo(m_target).absolutePath();
    const QString base = QFileInfo(m_target).fileName();
    // The temporary file sits in the target's folder so the final rename stays within one file
    // system. O_EXCL makes each attempt take a name nobody holds. A taken name (EEXIST) draws a
    // new random suffix, up to 100 times.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate = folder + QStringLiteral("/.%1.%2.part")
                                               .arg(base)
                                               .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        m_fd = ::open(nativePath(candidate).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd >= 0) {
            m_tempPath = candidate;
            // An existing file's permission bits are carried over. A new file keeps 0666 as
            // narrowed by the process umask.
            if (exists)
                ::fchmod(m_fd, existing.st_mode & 07777);
            return;
        }
        if (errno != EEXIST)
            fail(QStringLiteral("Creating the file"), errno);
    }
    fail(QStringLiteral("Creating the file"), EEXIST);
}

void ExportFile::flushBuffer()
{
    const char *p = m_buffer.constData();
    qsizetype left = m_buffer.size();
    while (left > 0) {
        // write() may take fewer bytes than asked, so the loop advances by what it did take. An
        // interrupted call (EINTR) is retried.
        const ssize_t n = ::write(m_fd, p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(QStringLiteral("Writing the file"), errno);
        }
        p += n;
        left -= n;
    }
    m_buffer.clear();
}

void ExportFile::write(const char *data, qsizetype size)
{
    if (m_fd < 0)
        throw ExportError(QStringLiteral("The export file \"%1\" is not open.").arg(m_path));
    // Example: with 200 KiB buffered, a 100 KiB write would pass 256 KiB, so the 200 KiB go out
    // first and the 100 KiB are then kept.
    if (m_buffer.size() + size > BufferSize)
        flushBuffer();
    // A large piece goes out on its own, after the flush above has already emptied the buffer.
    if (size >= BufferSize) {
        m_buffer = QByteArray(data, size);
        flushBuffer();
        return;
    }
    m_buffer.append(data, size);
}

void ExportFile::commit()
{
    if (m_fd < 0)
        return;
    flushBuffer();
    if (m_ownsFd) {
        // m_fd is cleared before close, so a failing close does not lead the discard() inside
        // fail() to close the descriptor a second time. errno is saved at once.
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0) {
            const int e = errno;
            m_fd = -1;
            fail(QStringLiteral("Closing the file"), e);
        }
    } else {
        m_fd = -1;
    }
    // Only after a successful close does the temporary file take the target's name. If the rename
    // fails, fail() removes the temporary file and the earlier target stays as it was.
    if (!m_tempPath.isEmpty()) {
        if (::rename(nativePath(m_tempPath).constData(), nativePath(m_target).constData()) != 0)
            fail(QStringLiteral("Replacing the file"), errno);
        m_tempPath.clear();
    }
}

void ExportFile::discard()
{
    // Standard output is never closed here. Only a temporary file is removed, so a device or pipe
    // written directly keeps what it already received.
    if (m_fd >= 0 && m_ownsFd)
        ::close(m_fd);
    m_fd = -1;
    m_buffer.clear();
    if (!m_tempPath.isEmpty()) {
        ::unlink(nativePath(m_tempPath).constData());
        m_tempPath.clear();
    }
}

} // namespace exporting
