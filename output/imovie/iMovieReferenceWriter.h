#pragma once

#include "output/imovie/iMovieEventJob.h"

#include <QString>

// Writes the reference movie of one clip; called on the generator's worker.
class iMovieReferenceWriter {
public:
    virtual ~iMovieReferenceWriter() = default;
    // Whether the clip's original DV file still exists (the file at the path,
    // with the creation date the catalog knows).
    virtual bool originalExists(const iMovieClipJob& clip);
    // A movie at path whose samples point into the clip's part of its DV file.
    virtual bool write(const iMovieClipJob& clip, const QString& path, QString* error);
};
