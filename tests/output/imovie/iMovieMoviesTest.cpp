/*
 * Runs the real generator over two clips of one short DV file, once for PAL and once for NTSC, and
 * has ffmpeg and ffprobe read the movies it wrote. Frames are compared by hash as well as counted,
 * because a count alone would not notice wrong picture data. The movies only point at the footage,
 * so the DV file has to stay in place until the comparison is done.
 */
#include "platform/FileCreationDate.h"
#include "tests/output/imovie/iMovieFixture.h"
#include "tests/support/dv/DVFixture.h"

#include <QStandardPaths>

namespace {

// Stream lines of ffmpeg's framemd5 muxer: the size and hash of every video frame.
QStringList frameHashes(const QStringList& inputArguments)
{
    // Starts as a failure, so the check below does not pass if no exit code is ever stored.
    int code = -1;
    QByteArray errors;
    // With -c copy the stored frames are hashed without being decoded, so equal hashes mean the
    // same DV data and not just a similar picture.
    const QByteArray out =
        rqtest::runTool("ffmpeg",
                        QStringList{"-v", "error"} + inputArguments +
                            QStringList{"-map", "0:v:0", "-c", "copy", "-f", "framemd5", "-"},
                        &code, &errors);
    EXPECT_EQ(code, 0) << errors.constData();
    QStringList hashes;
    for (const QByteArray& line : out.split('\n')) {
        // Skips the header lines and the empty piece that split() leaves after the last line
        // break.
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QList<QByteArray> fields = line.split(',');
        // Takes the last two fields only: "0, 3, 3, 1, 144000, abc" becomes "144000 abc". The time
        // stamps before them belong to the container and may differ between a raw DV file and a
        // movie.
        hashes << QString::fromLatin1(fields[fields.size() - 2].trimmed() + " " + fields.back().trimmed());
    }
    return hashes;
}

// Output that is empty or not a number gives 0, so a movie that cannot be opened fails against the
// expected 12.
int frameCount(const QString& movie)
{
    const QByteArray out = rqtest::runTool("ffprobe", {"-v", "error", "-enable_drefs", "1", "-count_frames",
                                                       "-select_streams", "v:0", "-show_entries",
                                                       "stream=nb_read_frames", "-of", "csv=p=0", movie});
    return out.trimmed().toInt();
}

// Every generated movie plays back, through its data reference, exactly the
// frames of the DV file it points at; two clips of the same second both get one.
TEST(iMovieMoviesTest, ReferenceMoviesHoldTheSourceFramesForPALAndNTSC)
{
    for (rqtest::DVStandard standard : {rqtest::DVStandard::PAL, rqtest::DVStandard::NTSC}) {
        const bool pal = standard == rqtest::DVStandard::PAL;
        SCOPED_TRACE(pal ? "PAL" : "NTSC");
        QTemporaryDir footage(QDir::homePath() + "/footage-XXXXXX");
        rqtest::DVFixture fixture;
        fixture.standard = standard;
        fixture.recordings = {rqtest::DVRecording{12, QDateTime(QDate(2007, 6, 12), QTime(9, 0)), {}}};
        const QString source = footage.filePath("source.dv");
        fixture.writeRaw(source);

        const auto tape = rqtest::memoryTape(pal ? "PAL tape" : "NTSC tape");
        for (const char* name : {"first", "second"}) {
            // Both clips get the same date and timecode on purpose, so their movie names collide
            // and the second has to be numbered.
            const auto clip = rqtest::datedClip(tape, name, QDateTime(QDate(2007, 6, 12), QTime(9, 0)),
                                                RQTimecode(0, 0, 5, 0));
            clip->setClipType(pal ? 2 : 1);
            clip->setPathToOriginalClip(source);
            clip->setOriginalClipCreationDate(platform::FileCreationDate::ofFile(source));
        }
        iMovieEventGenerator generator;
        rqtest::RecordingListener listener;
        generator.addProgressListener(&listener);
        generator.setVideoTapes({tape});
        rqtest::runToEnd(generator);
        // The listener is declared after the generator and so is destroyed first; it is taken off
        // here so that the generator keeps no pointer to it.
        generator.removeProgressListener(&listener);
        EXPECT_EQ(listener.notices, (QStringList{"generated first", "generated second", "completed"}))
            << generator.errorsDuringGeneration().join("\n").toStdString();

        const QString folder = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation) +
                               "/iMovie Events.localized/" + tape->name();
        const QStringList movies = QDir(folder).entryList(QDir::Files, QDir::Name);
        ASSERT_EQ(movies, (QStringList{"clip-2007-06-12 00;00;05", "clip-2007-06-12 00;00;05 (2)"}));
        const QStringList expected = frameHashes({"-f", "dv", "-i", source});
        // Without this an ffmpeg that printed nothing would give two empty lists, and the
        // comparison below would pass.
        ASSERT_EQ(expected.size(), 12);
        for (const QString& movie : movies) {
            const QString path = QDir(folder).filePath(movie);
            EXPECT_EQ(frameCount(path), 12) << movie.toStdString();
            EXPECT_EQ(frameHashes({"-enable_drefs", "1", "-i", path}), expected) << movie.toStdString();
        }
        // Leaves no movies behind, as the exact file list above would not hold for a later run
        // that found them.
        QDir(folder).removeRecursively();
    }
}

} // namespace
