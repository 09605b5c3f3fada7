#pragma once

#include "catalog/model/RQTimecode.h"
#include "catalog/model/RQVideoClipContainer.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

// What one iMovie run needs of the catalog, copied on the main thread before
// the worker starts, so the worker never reads the live model.
struct iMovieClipJob {
    RQVideoClipPtr clip; // handed back with the notices; the worker never reads it
    QString name;
    QString originalPath;
    QDateTime originalCreationDate;
    bool hasBeenSplit = false;
    qint64 offset = 0;
    qint64 durationInMovieTime = 0;
    qint32 offsetInFrames = -1;
    qint32 durationInFrames = 0;
    QDateTime dateRecorded;
    std::optional<RQTimecode> timecodeIn; // only when it is set
};

struct iMovieGroupJob {
    QString name;
    std::vector<int> clipIndexes; // into the tape's clips
};

struct iMovieTapeJob {
    QString tapeId;
    QString tapeName;
    std::vector<iMovieClipJob> clips;   // the tape's clips
    std::vector<iMovieGroupJob> groups; // its top-level clip groups
};

// The whole run.
struct iMovieRunJob {
    std::vector<iMovieTapeJob> tapes;
    bool eventNameFromTapeName = true;
    bool eventNameFromGroupName = false;
};
