#pragma once

#include "media/RQMovie.h"

#include <QByteArray>
#include <QString>

// Writes a small QuickTime movie that holds no media of its own: its DV
// video track, and a DV audio track ('dvca') over the same frames, have
// sample tables that point into the file the samples are stored in (a raw DV
// file, or the media of a self-contained QuickTime movie) through an external
// data reference. Readers follow the reference as QuickTime does: FFmpeg's
// movie demuxer with "enable_drefs" resolves it from the movie's own folder
// (levels up to the common folder, then down to the file).
//
// File layout:
//   ftyp 'qt  '
//   moov: mvhd, then per track trak: tkhd, mdia: mdhd, hdlr 'mhlr',
//         minf: vmhd or smhd, hdlr 'dhlr' 'alis', dinf: dref with one 'alis'
//         entry (a version 2 alias record with the relative levels, the
//         folder name and the absolute path), stbl: stsd, stts, stsc (one
//         sample a chunk), stsz, stco or co64.
// The movie's time scale is the source's, times 100 when a frame lasts a
// single tick (a sound track of one-tick samples reads as raw audio).
class RQReferenceMovieWriter {
public:
    // Every sample of movie must come from one file. false with a reason when
    // the movie is empty, its samples are not DV frames of one kind, they lie
    // in several files, or the file cannot be written; an existing file at
    // path is replaced whole or left as it was.
    static bool write(const RQMovie& movie, const QString& path, QString* error = nullptr);

    // The movie file's bytes, for a movie that will live at moviePath.
    static QByteArray movieData(const RQMovie& movie, const QString& moviePath, QString* error = nullptr);
};
