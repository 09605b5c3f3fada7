#pragma once

#include "catalog/model/RQDVFileReader.h"

// The catalog's DV file reader over RQDVMovieInfo: the first frame's DV info
// (read from frame 2) gives clip type, recording date, timecode in and the
// 16:9 flag, the last frame's the timecode out; then durations, size and the
// first frame's picture.
class RQDVMovieFileReader : public RQDVFileReader {
public:
    static void install(); // makes one the current reader

    std::optional<Values> read(const QString& path, QString* error) override;
};
