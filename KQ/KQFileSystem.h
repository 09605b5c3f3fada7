#pragma once

#include <QString>

#include <sys/types.h>

// The few file calls the clip writer makes, so a test can make the disk fill
// up. Each answers 0 or the errno of the failure.
class KQFileSystem {
public:
    virtual ~KQFileSystem() = default;
    static KQFileSystem& standard();

    // Creates a new file (never an existing one) and opens it for writing.
    virtual int create(const QString& path, int& fd);
    // Writes all of the bytes or fails.
    virtual int write(int fd, const char* data, qsizetype size);
    virtual int truncate(int fd, qint64 size);
    virtual int close(int fd);
    virtual int remove(const QString& path);
    // Moves from onto to only when no file is named to (EEXIST otherwise).
    virtual int moveNoReplace(const QString& from, const QString& to);
};
