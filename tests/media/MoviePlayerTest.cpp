/*
 * Checks frame-exact stepping, seeking and playback of the movie player. NumberedMovie writes
 * movies whose pictures carry a number, so a test can read back from the shown image which source
 * frame was really decoded. The fixture shares one player, a temporary folder and a hand-driven
 * clock. For playback a test installs clock and audio output, sets the movie and then the rate,
 * and moves time on itself by changing the clock and calling tick().
 */
#include "media/RQMoviePlayer.h"
#include "tests/support/dv/NumberedMovie.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <random>

extern "C" {
#include <libavutil/log.h>
}

using rqtest::NumberedMovie;

namespace {

class MoviePlayer : public ::testing::Test {
protected:
    // The log level is global to the process, so it also holds for tests that run later.
    MoviePlayer() { av_log_set_level(AV_LOG_ERROR); }
    QString path(const QString& name) const { return dir.filePath(name); }

    // Writes a raw DV movie whose pictures are numbered from first on, then opens it; a null
    // result means it could not be opened.
    RQMoviePtr dv(const QString& name, int frames, int first)
    {
        NumberedMovie movie;
        movie.frames = frames;
        movie.firstNumber = first;
        movie.writeRawDV(path(name));
        return RQMovie::open(path(name));
    }
    RQMoviePtr h264(const QString& name, int frames, int first, bool sound = false)
    {
        NumberedMovie movie;
        movie.frames = frames;
        movie.firstNumber = first;
        movie.sound = sound;
        movie.writeH264(path(name));
        return RQMovie::open(path(name));
    }
    // The movie of `frames` frames of `source` from frame `from` (0-based) on.
    static void append(const RQMoviePtr& to, const RQMoviePtr& source, int from, int frames)
    {
        // Samples count from 1 but from counts from 0. For from 5 and 10 frames the segment runs
        // from the start of sample 6 to the end of sample 15, which are the frames 5 to 14. Times
        // are in the source's time scale.
        const qint64 start = source->sample(from + 1)->time;
        const qint64 end = source->sample(from + frames)->time + source->sample(from + frames)->duration;
        to->appendSegment(*source, start, end - start);
    }
    int shown() { return NumberedMovie::numberIn(player.currentImage()); }
    // Seeks once, then takes count - 1 relative steps, returning the number seen at each of the
    // count positions. From 1 with step 10 and count 3 it visits 1, 11 and 21.
    std::vector<int> stepThrough(int from, int step, int count)
    {
        std::vector<int> numbers;
        player.setCurrentFrame(from);
        numbers.push_back(shown());
        for (int i = 1; i < count; ++i) {
            player.step(step);
            numbers.push_back(shown());
        }
        return numbers;
    }
    static std::vector<int> range(int first, int count, int step = 1)
    {
        std::vector<int> numbers;
        for (int i = 0; i < count; ++i)
            numbers.push_back(first + i * step);
        return numbers;
    }

    QTemporaryDir dir;
    RQMoviePlayer player;
    // Microseconds, read by the player through the lambda given to setClock().
    qint64 clock = 0;
};

TEST_F(MoviePlayer, StepsExactlyForwardAndBackwardThroughRawDVAndH264)
{
    for (const RQMoviePtr& movie : {dv("a.dv", 30, 0), h264("a.mov", 40, 0)}) {
        ASSERT_TRUE(movie);
        player.setMovie(movie);
        const int n = movie->sampleCount();
        ASSERT_EQ(player.frameCount(), n);
        EXPECT_EQ(stepThrough(0, 1, n), range(0, n)) << movie->path().toStdString();
        EXPECT_EQ(stepThrough(n - 1, -1, n), range(n - 1, n, -1)) << movie->path().toStdString();
        EXPECT_EQ(stepThrough(1, 10, 3), range(1, 3, 10));
    }
}

// Going backward, each group has to be decoded forward from its key frame. Repeating that for
// every step would cost 12 + 11 + ... + 1 = 78 pictures a group, 312 in all; the limit of 60
// allows each picture once plus one extra group.
TEST_F(MoviePlayer, StepsBackwardThroughGroupsOfPicturesDecodingEachOnce)
{
    player.setMovie(h264("gop.mov", 48, 0)); // four groups of 12
    stepThrough(47, -1, 48);
    // Without the cache every step back would decode its group again from the key frame.
    EXPECT_LE(player.decodedPictureCount(), 48 + 12);
}

TEST_F(MoviePlayer, SeeksToAnyFrameOfCombinedMovies)
{
    const RQMoviePtr first = dv("1.dv", 20, 0), second = dv("2.dv", 20, 100);
    const RQMoviePtr dvMovie = RQMovie::create(first->timeScale());
    append(dvMovie, first, 5, 10);  // 5..14
    append(dvMovie, second, 0, 10); // 100..109
    const RQMoviePtr a = h264("1.mov", 30, 0), b = h264("2.mov", 30, 200);
    const RQMoviePtr previewMovie = RQMovie::create(a->timeScale());
    append(previewMovie, a, 7, 15);  // 7..21, starting inside a group of pictures
    append(previewMovie, b, 13, 10); // 213..222
    struct Case {
        RQMoviePtr movie;
        std::vector<int> numbers;
    };
    std::vector<int> dvNumbers = range(5, 10), previewNumbers = range(7, 15);
    for (int n : range(100, 10))
        dvNumbers.push_back(n);
    for (int n : range(213, 10))
        previewNumbers.push_back(n);
    for (const Case& c : {Case{dvMovie, dvNumbers}, Case{previewMovie, previewNumbers}}) {
        player.setMovie(c.movie);
        ASSERT_EQ(player.segments().size(), 2u);
        const int n = int(c.numbers.size());
        // Both second segments hold 10 frames, so they start at frame 10 of 20 in the DV movie and
        // at 15 of 25 in the H.264 one.
        EXPECT_EQ(player.segments()[1].firstFrame, n - 10);
        std::vector<int> order = range(0, n);
        // The fixed seed repeats the same jumps on every run, so a failure can be reproduced.
        std::shuffle(order.begin(), order.end(), std::mt19937(7));
        for (int frame : order) {
            player.setCurrentFrame(frame);
            EXPECT_EQ(shown(), c.numbers[size_t(frame)]) << "frame " << frame;
        }
        std::vector<int> backward(c.numbers.rbegin(), c.numbers.rend());
        EXPECT_EQ(stepThrough(n - 1, -1, n), backward);
    }
}

TEST_F(MoviePlayer, PlaysOnAcrossSegmentsByTheClockAndStopsAtTheEnds)
{
    const RQMoviePtr first = dv("1.dv", 10, 0), second = dv("2.dv", 10, 50);
    const RQMoviePtr movie = RQMovie::create(first->timeScale());
    append(movie, first, 0, 10);
    append(movie, second, 0, 10);
    player.setClock([this] { return clock; });
    player.setAudioOutput(std::make_unique<RQNullAudioOutput>()); // no sound device: own clock
    player.setMovie(movie);
    std::vector<int> frames;
    // Connected after setMovie(), so only changes caused by playing are recorded.
    QObject::connect(&player, &RQMoviePlayer::frameChanged, [&frames](int f) { frames.push_back(f); });
    player.setRate(1.0f);
    EXPECT_FALSE(player.isPlayingSound());
    // The bound of 25 ticks keeps a player that fails to stop from hanging the test; 19 are enough
    // to reach the last frame.
    for (int i = 0; i < 25 && player.isPlaying(); ++i) {
        clock += 40000; // one PAL frame
        player.tick();
    }
    // Frame 0 is already current when playing starts, so the first change reported is 1.
    EXPECT_EQ(frames, range(1, 19));
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(player.currentFrame(), 19);

    frames.clear();
    player.setRate(-2.0f); // from the end, backward two frames a frame time
    for (int i = 0; i < 25 && player.isPlaying(); ++i) {
        clock += 40000;
        player.tick();
    }
    // From 19 in steps of two come 17, 15 and so on down to 1. The next step would be -1, which is
    // held at 0.
    std::vector<int> expected = range(17, 9, -2);
    expected.push_back(0); // stopped at the start
    EXPECT_EQ(frames, expected);
    EXPECT_EQ(player.currentFrame(), 0);
}

TEST_F(MoviePlayer, RatesNearZeroStop)
{
    player.setMovie(dv("a.dv", 5, 0));
    float rate = 0.5f;
    // Five subtractions leave a tiny remainder, yet the player must store exactly 0 and not creep
    // along at that rate.
    for (int i = 0; i < 5; ++i)
        rate -= 0.1f; // not exactly 0 in floats
    player.setRate(rate);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(player.rate(), 0.0f);
}

TEST_F(MoviePlayer, SoundIsTheClockAtNormalSpeedAndMutedOtherwise)
{
    auto output = std::make_unique<RQNullAudioOutput>();
    // The player takes ownership below, so this plain pointer is the test's only way to steer the
    // sink, and it holds only while the player keeps that output.
    RQNullAudioOutput* sink = output.get();
    sink->setAcceptsSound(true);
    player.setAudioOutput(std::move(output));
    player.setClock([this] { return clock; });
    player.setMovie(h264("sound.mov", 30, 0, true));
    player.setRate(1.0f);
    EXPECT_TRUE(player.isPlayingSound());
    EXPECT_GT(sink->writtenBytes(), 0);
    // Ten seconds by this clock would run past the end of the movie. The sink reports one second
    // played, and frame 15 shows that the player followed the sound.
    clock += 10'000'000; // the wall clock does not count while sound plays
    sink->setPlayedMicroseconds(1'000'000);
    player.tick();
    EXPECT_EQ(player.currentFrame(), 15);
    EXPECT_EQ(shown(), 15);
    // Any sound for the new speed would be out of pitch or time, so leaving rate 1 has to end
    // sound playback at once.
    player.setRate(2.0f);
    EXPECT_FALSE(player.isPlayingSound());
}

} // namespace
