#pragma once

#include "catalog/model/RQVideoClipContainer.h"
#include "platform/CalendarDate.h"

#include <QString>

#include <optional>

// The fields of a tape as the older sequential archive holds them, in the
// order it stores them. What follows the next clip number depends on the
// stored class version:
//   0: nothing (the description reads as "");  1: description;
//   2: description, sort position;  3: description, sort position, id;
//   4: description, id;  5: description, id, clip name prefix, editable flag.
// Tapes of versions below 5 read as editable.
struct RQVideoSourceLegacyFields {
    int version = 0;
    QString name;
    std::optional<platform::CalendarDate> dateAdded;
    std::optional<platform::CalendarDate> recordingStartDate;
    std::optional<platform::CalendarDate> recordingEndDate;
    RQVideoClipList clips;
    RQVideoClipContainerList clipGroups;
    bool allClipsImported = false;
    qint32 nextClipNumber = 0;
    QString sourceDescription;
    qint32 sortOrder = 0;
    QString globallyUniqueId;
    QString newClipNamePrefix;
    bool isEditable = true;
    // Clips of versions 0 to 3, whose categorization turns into a keyword
    // once the tape knows its catalog.
    RQVideoClipList clipsWithLegacyCategorization;
    // RQVideoTape's own fields, which follow: its length ("i") and type.
    qint32 tapeLengthInMinutes = 0;
    QString tapeType;
};
