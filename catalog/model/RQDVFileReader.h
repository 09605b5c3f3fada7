#pragma once

#include "catalog/model/RQTimecode.h"

#include <QDateTime>
#include <QImage>
#include <QString>

#include <memory>
#include <optional>

// Reads what a DV movie file records about itself, for the tape's intake of
// captured files (the media layer's DV metadata reader provides it at
// start-up; the catalog layer cannot link media). Without one installed no
// captured file can be completed.
class RQDVFileReader {
public:
    struct Values {
        qint32 clipType = 0;                   // of the first frame; 0 when unknown
        QDateTime dateRecorded;                // of the first frame; invalid when none
        std::optional<RQTimecode> timecodeIn;  // of the first frame
        std::optional<RQTimecode> timecodeOut; // of the last frame
        std::optional<bool> anamorphic;        // of the first frame
        qint32 durationInFrames = 0;
        float durationInSeconds = 0;
        qint64 sizeInBytes = 0;
        QImage firstFrameImage; // null when none could be taken
    };

    virtual ~RQDVFileReader() = default;
    // Nothing, with a reason, when the file cannot be opened as a movie.
    virtual std::optional<Values> read(const QString& path, QString* error) = 0;

    static std::shared_ptr<RQDVFileReader> current(); // any thread
    static void install(const std::shared_ptr<RQDVFileReader>& reader);
};
