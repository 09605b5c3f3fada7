#include "media/RQDVMovieInfo.h"
#include "media/RQClipMovies.h"
#include "media/RQMediaEnvironment.h"
#include "tests/catalog/LogCapture.h"
#include "tests/support/EventLoop.h"
#include "tests/support/dv/DVFixture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using rqtest::DVFixture;
using rqtest::DVRecording;
using rqtest::DVStandard;
using rqtest::DVTimecodeValue;

namespace {

QDateTime local(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime);
}

enum class Container { Raw, QuickTime };

struct MovieKind {
    DVStandard standard;
    Container container;
    bool widescreen;
};

std::string kindName(const testing::TestParamInfo<MovieKind>& info)
{
    return std::string(info.param.standard == DVStandard::PAL ? "PAL" : "NTSC") +
           (info.param.container == Container::Raw ? "Raw" : "QuickTime") +
           (info.param.widescreen ? "Wide" : "Narrow");
}

RQMoviePtr writeAndOpen(const DVFixture& fixture, Container container, const QString& path)
{
    if (container == Container::Raw)
        fixture.writeRaw(path);
    else
        fixture.writeQuickTime(path);
    QString error;
    RQMoviePtr movie = RQMovie::open(path, &error);
    EXPECT_TRUE(movie) << error.toStdString();
    return movie;
}

class DVMovieReadBack : public testing::TestWithParam<MovieKind> {
protected:
    QTemporaryDir dir;
};

TEST_P(DVMovieReadBack, GivesTheRecordedPacksAndTheFrameRule)
{
    const MovieKind kind = GetParam();
    DVFixture fixture;
    fixture.standard = kind.standard;
    fixture.widescreen = kind.widescreen;
    fixture.recordings = {{40, local(2007, 6, 12, 10, 11, 12), DVTimecodeValue{1, 2, 3, 4}}};
    const RQMoviePtr movie = writeAndOpen(fixture, kind.container, dir.filePath("clip"));
    ASSERT_TRUE(movie);
    const RQDVMovieInfo info(movie);
    const bool pal = kind.standard == DVStandard::PAL;
    const int clipType = pal ? 2 : 1;

    EXPECT_EQ(info.movieDurationInFrames(), 40);
    EXPECT_EQ(info.sizeInBytes(), 40 * fixture.frameSize());
    EXPECT_EQ(info.sizeInBytesWithInPoint(2, 12), 10 * fixture.frameSize());
    EXPECT_EQ(info.sizeInBytesWithInPoint(31, 41), 10 * fixture.frameSize());
    EXPECT_NEAR(info.durationInSeconds(), pal ? 1.6 : 40 * 1001 / 30000.0, 1e-4);

    const auto first = info.firstFrameDVInfo(); // frame 2
    ASSERT_TRUE(first);
    EXPECT_EQ(first->date, local(2007, 6, 12, 10, 11, 12));
    EXPECT_EQ(first->timecode, (RQTimecode(1, 2, 3, 5)));
    EXPECT_EQ(first->anamorphic, kind.widescreen);
    EXPECT_EQ(first->clipType, clipType);
    const auto last = info.lastFrameDVInfo();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->timecode, (pal ? RQTimecode(1, 2, 4, 18) : RQTimecode(1, 2, 4, 13)));
    EXPECT_EQ(last->date, local(2007, 6, 12, 10, 11, 13));
    EXPECT_EQ(info.frameDVInfoAtFrameNumber(400)->timecode, last->timecode); // clamped to the last frame

    // Frame 2 is movie time 0, frame 1 one frame before it; a stretch from
    // frame 1 to the end keeps every frame.
    const qint64 d = movie->sample(1)->duration;
    EXPECT_EQ(info.movieTimeAtFrameNumber(2), 0);
    EXPECT_EQ(info.movieTimeAtFrameNumber(1), -d);
    EXPECT_EQ(info.movieTimeAtFrameNumber(0), 0);
    EXPECT_EQ(info.movieTimeAtFrameNumber(12), 10 * d);
    EXPECT_EQ(info.movieDurationWithFrameNumber(5, 10), 10 * d);
    EXPECT_EQ(info.movieDurationWithFrameNumber(1, 40), 39 * d);
    // Frame numbers past the last sample are read as the last sample's.
    EXPECT_EQ(info.movieTimeAtFrameNumber(40), 38 * d);
    EXPECT_EQ(info.movieTimeAtFrameNumber(41), 38 * d);
    EXPECT_EQ(info.movieTimeAtFrameNumber(42), 38 * d);
    EXPECT_EQ(info.movieDurationWithFrameNumber(2, 40), 38 * d);
    EXPECT_EQ(info.movieDurationWithFrameNumber(30, 20), 10 * d); // cut at the last sample
    EXPECT_EQ(info.movieDuration(), 40 * d);
    EXPECT_EQ(info.frameNumberForMovieTime(10 * d), 11);
    EXPECT_EQ(info.frameNumberForMovieTime(10 * d + d / 2), 11);
    EXPECT_EQ(info.frameNumberForMovieTime(info.movieDuration() + 1), 1);

    const QSize expected = kind.widescreen ? QSize(240, 135) : QSize(240, 180);
    EXPECT_EQ(info.firstFrameImage().size(), expected);
    EXPECT_EQ(info.frameImageAtFrameNumber(20).size(), expected);
    EXPECT_EQ(movie->imageAtFrameNumber(3).size(), QSize(720, pal ? 576 : 480));
}

TEST_P(DVMovieReadBack, ReadsTheTimecodeTrackOfQuickTimeMovies)
{
    const MovieKind kind = GetParam();
    DVFixture fixture;
    fixture.standard = kind.standard;
    fixture.recordings = {{30, local(2007, 6, 12, 10, 11, 12), DVTimecodeValue{0, 59, 59, 20}}};
    const RQMoviePtr movie = writeAndOpen(fixture, kind.container, dir.filePath("clip"));
    ASSERT_TRUE(movie);
    const RQDVMovieInfo info(movie);
    if (kind.container == Container::Raw) {
        EXPECT_FALSE(info.firstFrameTimecodeFromTimecodeTrack());
        return;
    }
    const bool pal = kind.standard == DVStandard::PAL;
    EXPECT_EQ(info.firstFrameTimecodeFromTimecodeTrack(), (RQTimecode(0, 59, 59, 20)));
    EXPECT_EQ(info.timecodeFromTimecodeTrackAtFrameNumber(2), (RQTimecode(0, 59, 59, 20)));
    // Frame n is n - 2 frames after the start.
    EXPECT_EQ(info.timecodeFromTimecodeTrackAtFrameNumber(12),
              (pal ? RQTimecode(1, 0, 0, 5) : RQTimecode(1, 0, 0, 0)));
    EXPECT_EQ(info.lastFrameTimecodeFromTimecodeTrack(),
              (pal ? RQTimecode(1, 0, 0, 23) : RQTimecode(1, 0, 0, 18)));
}

INSTANTIATE_TEST_SUITE_P(AllKinds, DVMovieReadBack,
                         testing::Values(MovieKind{DVStandard::PAL, Container::Raw, false},
                                         MovieKind{DVStandard::PAL, Container::QuickTime, true},
                                         MovieKind{DVStandard::NTSC, Container::Raw, true},
                                         MovieKind{DVStandard::NTSC, Container::QuickTime, false}),
                         kindName);

} // namespace

namespace {

class DVMovieFile : public testing::Test {
protected:
    RQMoviePtr open(const DVFixture& fixture, Container container = Container::Raw)
    {
        return writeAndOpen(fixture, container, dir.filePath(QStringLiteral("clip%1").arg(++files)));
    }
    QTemporaryDir dir;
    int files = 0;
};

TEST_F(DVMovieFile, SplitsThreeJoinedRecordingsAtTheirFirstFrames)
{
    DVFixture fixture;
    fixture.standard = DVStandard::NTSC;
    fixture.recordings = {{100, local(2006, 5, 1, 9, 0, 0), DVTimecodeValue{0, 0, 0, 0}},
                          {95, local(2006, 5, 1, 9, 30, 0), DVTimecodeValue{0, 0, 3, 10}},
                          {120, local(2006, 5, 2, 14, 0, 0), DVTimecodeValue{0, 0, 6, 15}}};
    const RQMoviePtr movie = open(fixture);
    ASSERT_TRUE(movie);
    const QVariantList clips = RQDVMovieInfo(movie).detectTimecodeBreaksWithClipPath("/footage/clip.dv");
    ASSERT_EQ(clips.size(), 3);
    // Samples 1-100, 101-195 and 196-315: each recording from its first
    // sample to the one before the next recording's, the last to the end.
    const int expected[3][2] = {{1, 100}, {101, 195}, {196, 315}};
    for (int i = 0; i < 3; ++i) {
        const QVariantMap clip = clips[i].toMap();
        EXPECT_EQ(clip.value("InPoint").toInt(), expected[i][0]);
        EXPECT_EQ(clip.value("OutPoint").toInt(), expected[i][1]);
        EXPECT_EQ(clip.value("ClipPath").toString(), "/footage/clip.dv");
        EXPECT_EQ(clip.value("NSMovie").value<RQMoviePtr>(), movie);
    }
}

TEST_F(DVMovieFile, OneRecordingGivesOneClipWithoutPoints)
{
    DVFixture fixture;
    // Backward jumps and jumps of 4 seconds or less are no breaks.
    fixture.recordings = {{100, local(2006, 5, 1, 9, 0, 4), DVTimecodeValue{}},
                          {100, local(2006, 5, 1, 9, 0, 0), DVTimecodeValue{}},
                          {100, local(2006, 5, 1, 9, 0, 5), DVTimecodeValue{}}};
    const QVariantList clips = RQDVMovieInfo(open(fixture)).detectTimecodeBreaksWithClipPath("/a.dv");
    ASSERT_EQ(clips.size(), 1);
    EXPECT_EQ(clips[0].toMap().keys(), (QStringList{"ClipPath", "NSMovie"}));
}

TEST_F(DVMovieFile, TriesLaterFramesForATimecodeWithinTheMovie)
{
    DVFixture fixture;
    fixture.recordings = {{20, local(2007, 6, 12, 10, 11, 12), DVTimecodeValue{0, 0, 10, 0}}};
    fixture.patch = [](int frame, QByteArray& bytes) {
        if (frame < 6 || frame >= 16)
            DVFixture::removePacks(bytes, 0x13);
        if (frame == 17)
            bytes.truncate(100000);
    };
    const RQMoviePtr movie = open(fixture, Container::QuickTime);
    ASSERT_TRUE(movie);
    const RQDVMovieInfo info(movie);
    // Frames 2 to 6 carry no timecode: frame 7 (index 6) gives it.
    const auto first = info.firstFrameDVInfo();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->timecode, (RQTimecode(0, 0, 10, 6)));
    // Frame 17 has none and frame 18 is damaged: the retry stops there.
    const auto beforeDamage = info.frameDVInfoAtFrameNumber(17);
    ASSERT_TRUE(beforeDamage);
    EXPECT_FALSE(beforeDamage->timecode);
    EXPECT_TRUE(beforeDamage->date);
    EXPECT_FALSE(info.frameDVInfoAtFrameNumber(18));
    // The last frame has none and nothing follows it.
    const auto last = info.lastFrameDVInfo();
    ASSERT_TRUE(last);
    EXPECT_FALSE(last->timecode);
    EXPECT_EQ(last->clipType, 2);
}

TEST_F(DVMovieFile, SegmentsKeepTheirFramesAndTimecodeTrack)
{
    DVFixture fixture;
    fixture.recordings = {{60, local(2007, 6, 12, 10, 11, 12), DVTimecodeValue{2, 0, 0, 0}}};
    const RQMoviePtr movie = open(fixture, Container::QuickTime);
    ASSERT_TRUE(movie);
    const RQDVMovieInfo whole(movie);

    // A clip stored as frames 21 to 40 holds samples 20 to 39.
    const auto part =
        movie->segment(whole.movieTimeAtFrameNumber(21), whole.movieDurationWithFrameNumber(21, 20));
    const RQDVMovieInfo segment(part);
    EXPECT_EQ(segment.movieDurationInFrames(), 20);
    EXPECT_EQ(segment.frameDVInfoAtFrameNumber(1)->timecode, (RQTimecode(2, 0, 0, 19)));
    EXPECT_EQ(segment.lastFrameDVInfo()->timecode, (RQTimecode(2, 0, 1, 13)));
    EXPECT_EQ(segment.timecodeFromTimecodeTrackAtFrameNumber(2), (RQTimecode(2, 0, 0, 19)));

    // From frame 1 the start is clamped to the movie's start; the reader's
    // frame numbers end at the last sample, a clip's stretch plays it.
    const auto upToLast =
        movie->segment(whole.movieTimeAtFrameNumber(1), whole.movieDurationWithFrameNumber(1, 60));
    EXPECT_EQ(upToLast->sampleCount(), 59);
    const auto [start, duration] = RQClipMovies::frameStretch(movie, 1, 60);
    EXPECT_EQ(movie->segment(start, duration)->sampleCount(), 60);
    const auto [lastStart, lastDuration] = RQClipMovies::frameStretch(movie, 42, 20);
    const auto last = movie->segment(lastStart, lastDuration);
    ASSERT_EQ(last->sampleCount(), 20);
    EXPECT_EQ(last->sample(20)->position, movie->sample(60)->position);

    // Segments of two movies play one after the other.
    const RQMoviePtr other = open(fixture);
    auto combined = RQMovie::create(movie->timeScale());
    combined->appendSegment(*movie, 0, movie->duration());
    combined->appendSegment(*other, 0, other->duration());
    const RQDVMovieInfo both(combined);
    EXPECT_EQ(both.movieDurationInFrames(), 120);
    EXPECT_EQ(both.movieDuration(), 2 * movie->duration());
    EXPECT_EQ(both.frameDVInfoAtFrameNumber(61)->timecode, (RQTimecode(2, 0, 0, 0)));
    EXPECT_EQ(combined->imageAtFrameNumber(100).size(), QSize(720, 576));
}

TEST_F(DVMovieFile, ReadsSamplesThroughTheDemuxerInAnyOrder)
{
    DVFixture fixture;
    fixture.recordings = {{30, local(2007, 6, 12, 10, 11, 12), DVTimecodeValue{0, 0, 0, 0}}};
    const QString path = dir.filePath("clip.avi");
    fixture.writeMovie(path, "avi");
    const RQMoviePtr movie = RQMovie::open(path);
    ASSERT_TRUE(movie);
    ASSERT_EQ(movie->sampleCount(), 30);
    for (int frame : {1, 2, 3, 30, 29, 10, 11, 12, 5, 1}) {
        SCOPED_TRACE(frame);
        const auto bytes = movie->frameBytes(frame);
        ASSERT_TRUE(bytes);
        const auto info = RQDVFrameParser::movieFrameInfo(bytes->bytes(), 2);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->timecode, (RQTimecode(0, 0, (frame - 1) / 25, (frame - 1) % 25)));
    }
    EXPECT_EQ(movie->imageAtFrameNumber(7).size(), QSize(720, 576));
}

TEST_F(DVMovieFile, RefusesWhatIsNoDVMovie)
{
    QFile text(dir.filePath("notes.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a movie at all\n");
    text.close();
    QString error;
    EXPECT_FALSE(RQMovie::open(text.fileName(), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(RQMovie::open(dir.filePath("missing.dv"), &error));

    DVFixture fixture;
    fixture.recordings = {{1, local(2007, 6, 12, 10, 11, 12), DVTimecodeValue{}}};
    QByteArray half = fixture.frame().left(70000);
    QFile shortFile(dir.filePath("short.dv"));
    ASSERT_TRUE(shortFile.open(QIODevice::WriteOnly));
    shortFile.write(half);
    shortFile.close();
    EXPECT_FALSE(RQMovie::open(shortFile.fileName(), &error));
}

TEST_F(DVMovieFile, AFrameThatCannotBeReadGivesNoPictureAndIsLogged)
{
    DVFixture fixture;
    fixture.recordings = {{5, local(2007, 6, 12, 10, 11, 12), DVTimecodeValue{}}};
    const RQMoviePtr movie = open(fixture, Container::QuickTime);
    ASSERT_TRUE(movie);
    // The file loses its frames after it was opened.
    ASSERT_TRUE(QFile::resize(movie->path(), 64));
    LogCapture log;
    EXPECT_TRUE(RQDVMovieInfo(movie).firstFrameImage().isNull());
    rqtest::endPass();
    EXPECT_TRUE(log.all().contains("Hey couldn't get a movie pic from the first frame.."))
        << log.all().toStdString();
}

TEST(MovieSegments, AStretchWithoutSamplesIsRefusedWithItsCode)
{
    const auto empty = RQMovie::create(600);
    const auto into = RQMovie::create(600);
    EXPECT_EQ(into->appendSegment(*empty, 0, 600), RQMovie::InvalidSegment);
    EXPECT_EQ(into->sampleCount(), 0);
}

TEST_F(DVMovieFile, RawFrameBytesOutliveTheMovie)
{
    DVFixture fixture;
    fixture.recordings = {{3, local(2007, 6, 12, 10, 11, 12), DVTimecodeValue{0, 0, 0, 0}}};
    RQMoviePtr movie = open(fixture);
    ASSERT_TRUE(movie);
    EXPECT_TRUE(movie->isRawDV());
    auto bytes = movie->frameBytes(3);
    EXPECT_FALSE(movie->frameBytes(4));
    movie.reset();
    ASSERT_TRUE(bytes);
    const auto info = RQDVFrameParser::movieFrameInfo(bytes->bytes(), 2);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->timecode, (RQTimecode(0, 0, 0, 2)));
}

} // namespace
