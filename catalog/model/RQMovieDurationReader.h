#pragma once

#include <QString>

// Reads the frame count of a whole DV movie file (the DV metadata reader of
// the media layer provides it; the catalog layer cannot link media).
class RQMovieDurationReader {
public:
    virtual ~RQMovieDurationReader() = default;

    // 0 when the file cannot be read.
    virtual qint64 movieDurationInFrames(const QString& path) = 0;
};
