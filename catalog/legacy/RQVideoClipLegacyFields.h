#pragma once

#include "catalog/model/RQTimecode.h"
#include "platform/Object.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// The fields of a clip as the older sequential archive holds them, in the
// order it stores them. The reader of that archive fills as many as the
// stored class version holds and leaves the rest at these zero values:
//   version 0: through durationInMovieTime; 1: + categorization;
//   2: + importOrdering; 3: + globallyUniqueId; 4: + keywordIds;
//   5: + wasCaptured; 6: + isAnamorphic.
struct RQVideoClipLegacyFields {
    int version = 0;
    QString name;
    platform::ObjectPtr tape; // conditional reference; null when the tape was not stored
    float durationInSeconds = 0;
    qint64 sizeInBytes = 0;
    QDateTime dateRecorded;
    QDateTime dateImported;
    QString clipDescription;
    QString uniqueId;
    bool dateCameFromDVFootage = false;
    QString pathToOriginalClip;
    QDateTime originalClipCreationDate;
    std::optional<RQTimecode> timecodeIn;
    std::optional<RQTimecode> timecodeOut;
    qint64 offset = 0;
    bool hasBeenSplit = false;
    qint64 durationInMovieTime = 0;
    qint16 categorization = 0;
    qint16 importOrdering = 0;
    QString globallyUniqueId;
    QStringList keywordIds;
    bool wasCaptured = false;
    bool isAnamorphic = false;
};
