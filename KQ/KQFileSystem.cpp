/*
 * Wraps single POSIX calls so that a failure comes back as its errno value, with paths turned into
 * the file system's encoding by QFile::encodeName first.
 */
#include "KQ/KQFileSystem.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

KQFileSystem& KQFileSystem::standard()
{
    static KQFileSystem fileSystem;
    return fileSystem;
}

int KQFileSystem::create(const QString& path, int& fd)
{
    // O_EXCL turns an existing file into EEXIST, and O_CLOEXEC keeps the descriptor out of
    // programs started by exec.
    fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    return fd < 0 ? errno : 0;
}

int KQFileSystem::write(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
        // The system may take only part: if 50000 of 120000 bytes go out, the next round writes
        // the other 70000.
        const ssize_t written = ::write(fd, data, static_cast<size_t>(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += written;
        size -= written;
    }
    return 0;
}

int KQFileSystem::truncate(int fd, qint64 size)
{
    return ::ftruncate(fd, size) == 0 ? 0 : errno;
}

int KQFileSystem::close(int fd)
{
    return ::close(fd) == 0 ? 0 : errno;
}

int KQFileSystem::remove(const QString& path)
{
    return ::unlink(QFile::encodeName(path).constData()) == 0 ? 0 : errno;
}

int KQFileSystem::moveNoReplace(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    // Only these two codes lead to the hard link; others, such as EEXIST, are the final answer.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // File systems without the no-replace rename: a hard link never replaces either.
    if (::link(source.constData(), target.constData()) != 0)
        return errno;
    ::unlink(source.constData());
    return 0;
}
