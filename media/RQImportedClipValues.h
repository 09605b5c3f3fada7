#pragma once

#include "catalog/model/RQTimecode.h"

#include <QDateTime>
#include <QImage>
#include <QVariantMap>

#include <optional>

class RQDVMovieInfo;

// What an imported clip takes from its movie: DV metadata, extent and
// thumbnail, read on the import worker from one clip info dictionary. Points
// follow the clip info numbering: a clip with an in point starts at offset
// InPoint + 2 (a frame number; frame n starts where sample n - 1 does) and
// lasts OutPoint minus that offset frames; without an in point it starts at
// the movie's start (offset 0); without an out point it runs to the end.
struct RQImportedClipValues {
    qint32 clipType = 0;
    std::optional<RQTimecode> timecodeIn;
    std::optional<RQTimecode> timecodeOut;
    QDateTime dateRecorded; // invalid: none
    bool dateCameFromDVFootage = false;
    std::optional<bool> anamorphic;
    bool hasPoints = false;
    qint32 offsetInFrames = -1; // only with points
    qint32 durationInFrames = 0;
    float durationInSeconds = 0;
    qint64 sizeInBytes = 0;
    QImage thumbnail; // null when none could be taken

    // The year above which a recording date is taken for a misread one.
    static constexpr int LatestRecordingYear = 2062;

    // creationDate: the file's creation date; it becomes the recording date
    // when the DV has none and dateFromCreationDate is set.
    static RQImportedClipValues read(const RQDVMovieInfo& info, const QVariantMap& clipInfo,
                                     const QDateTime& creationDate, bool dateFromCreationDate);
};
