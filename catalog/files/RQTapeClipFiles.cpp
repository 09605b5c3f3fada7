/*
 * Keeps the process's one installed clip-files object behind a mutex, and counts clips by asking
 * the object's virtual tests about each in turn.
 */
#include "catalog/files/RQTapeClipFiles.h"

#include <QMutex>

namespace {
QMutex& lock()
{
    static QMutex mutex;
    return mutex;
}
std::shared_ptr<RQTapeClipFiles>& installed()
{
    static std::shared_ptr<RQTapeClipFiles> files;
    return files;
}
} // namespace

std::shared_ptr<RQTapeClipFiles> RQTapeClipFiles::current()
{
    // The caller gets its own shared pointer, so the object survives a later install() while in
    // use.
    QMutexLocker locker(&lock());
    return installed();
}

void RQTapeClipFiles::install(const std::shared_ptr<RQTapeClipFiles>& files)
{
    QMutexLocker locker(&lock());
    installed() = files;
}

int RQTapeClipFiles::numberOfCompressedClips(const std::vector<std::shared_ptr<RQVideoClip>>& clips)
{
    int count = 0;
    // Each entry is dereferenced, so the list must hold no null clips.
    for (const auto& clip : clips)
        count += hasClipBeenCompressed(*clip) ? 1 : 0;
    return count;
}

int RQTapeClipFiles::numberOfOriginalClips(const std::vector<std::shared_ptr<RQVideoClip>>& clips)
{
    int count = 0;
    for (const auto& clip : clips)
        count += doesOriginalClipStillExist(*clip) ? 1 : 0;
    return count;
}
