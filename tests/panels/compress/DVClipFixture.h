#pragma once

#include "catalog/model/RQVideoClip.h"
#include "catalog/model/RQVideoTape.h"
#include "platform/FileCreationDate.h"
#include "tests/support/dv/NumberedMovie.h"

#include <QDir>
#include <QFile>

namespace rqtest {

// A clip of the tape whose original is a numbered DV movie of that many frames
// in the tape's folder; without its file when withFile is false.
inline RQVideoClipPtr addDVClip(const std::shared_ptr<RQVideoTape>& tape, const QString& name, int frames,
                                bool withFile = true)
{
    const QString path = QDir(tape->videoSourcePath()).filePath(name + QStringLiteral(".dv"));
    NumberedMovie movie;
    movie.frames = frames;
    movie.writeRawDV(path);
    auto clip = RQVideoClip::create();
    clip->setName(name);
    clip->setFilesystemName(name);
    clip->setPathToOriginalClip(path);
    clip->setOriginalClipCreationDate(platform::FileCreationDate::ofFile(path, false));
    clip->setDurationInSeconds(frames / 25.0f);
    tape->addToClips(clip);
    if (!withFile)
        QFile::remove(path);
    return clip;
}

} // namespace rqtest
