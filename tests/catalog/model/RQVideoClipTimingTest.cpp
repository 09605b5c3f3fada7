/*
 * Checks how a clip turns seconds and movie time into frames, how it prints timecodes, and how
 * clips are ordered by offset, date and import number. The frame cases run from a table through
 * timedClip. The ordering test builds eleven clips, checks the comparison on each pair and triple,
 * then sorts them; it refers to clips by index, so the order in which they are added is part of
 * the expected values.
 */
#include "tests/catalog/ClipFakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

std::shared_ptr<RQVideoClip> timedClip(qint32 type, float seconds, qint64 offset, qint64 movieDuration)
{
    auto clip = RQVideoClip::create();
    clip->setClipType(type);
    clip->setDurationInSeconds(seconds);
    clip->setOffset(offset);
    clip->setDurationInMovieTime(movieDuration);
    return clip;
}

// Reduces a comparison result to -1, 0 or 1, so that the results of a swapped pair can be checked
// against each other whatever their size.
int sign(int value)
{
    return (value > 0) - (value < 0);
}

} // namespace

TEST(RQVideoClipTiming, FrameArithmetic)
{
    constexpr qint32 kMax = std::numeric_limits<qint32>::max();
    // Expected frames are seconds times the rate, cut to a whole number: 10.01 * 29.97 = 299.9997
    // gives 299. The offset is its share of the movie duration times those frames, so a third of
    // 299 gives 99. 4.04f is stored just below 4.04, and 25 times it is 100.999999 in double
    // precision, yet 101 is expected. A movie duration of zero gives offset 0 instead of a
    // division by zero.
    const struct {
        const char* what;
        qint32 type;
        float seconds;
        qint64 offset;
        qint64 movieDuration;
        qint32 durationFrames;
        qint32 offsetFrames;
    } cases[] = {
        {"PAL, decimal seconds", 2, 4.04f, 50, 101, 101, 50},
        {"NTSC at 29.97", 1, 10.01f, 100100, 300300, 299, 99},
        {"unset type counts as 25", 0, 2.0f, 600, 1200, 50, 25},
        {"HD counts as 25", 3, 1.0f, 30, 60, 25, 12},
        {"no duration in seconds", 2, 0.0f, 100, 2500, 0, 0},
        {"no duration in movie time", 2, 4.0f, 100, 0, 100, 0},
        {"negative offset truncates toward zero", 2, 1.0f, -13, 25, 25, -13},
        {"far beyond any clip saturates", 2, 3.0e38f, 1LL << 62, 1, kMax, kMax},
        {"not a number", 2, std::nanf(""), 100, 100, 0, 0},
    };
    for (const auto& c : cases) {
        const auto clip = timedClip(c.type, c.seconds, c.offset, c.movieDuration);
        EXPECT_EQ(clip->calculatedDurationInFrames(), c.durationFrames) << c.what;
        EXPECT_EQ(clip->calculatedOffsetInFrames(), c.offsetFrames) << c.what;
    }
}

TEST(RQVideoClipTiming, TimebaseAndTimecodeTexts)
{
    // Types 0 and 3 have timebase 30, although the frame arithmetic above counts both at 25, so
    // neither number can stand in for the other.
    const std::pair<qint32, int> timebases[] = {{2, 25}, {11, 60}, {13, 60}, {0, 30}, {1, 30}, {3, 30}};
    for (const auto& [type, timebase] : timebases)
        EXPECT_EQ(timedClip(type, 0, 0, 0)->clipTimebase(), timebase) << type;

    auto clip = RQVideoClip::create();
    EXPECT_EQ(clip->timecodeInOutString(), "n/a");
    clip->setTimecodeOut(RQTimecode(1, 2, 3, 4));
    EXPECT_EQ(clip->timecodeInOutString(), "n/a / 01:02:03;04");
    EXPECT_EQ(clip->timecodeInOutNoFramesString(), "n/a / 01:02:03");
    clip->setTimecodeOut(std::nullopt);
    clip->setTimecodeIn(RQTimecode(0, 0, 10, 0));
    EXPECT_EQ(clip->timecodeInOutString(), "00:00:10;00");
    clip->setTimecodeOut(RQTimecode(0, 1, 0, 29));
    EXPECT_EQ(clip->timecodeInOutString(), "00:00:10;00 / 00:01:00;29");
    EXPECT_TRUE(clip->hasTimecodeIn());
    // 85 minutes and 85 seconds are out of range for a clock, and a clip given this value counts
    // as having no start timecode.
    clip->setTimecodeIn(RQTimecode(45, 85, 85, 3));
    EXPECT_FALSE(clip->hasTimecodeIn());
}

TEST(RQVideoClipTiming, OffsetsOrderByFramesOrByMovieTime)
{
    auto byFrames = timedClip(2, 1, 900, 25);
    byFrames->setOffsetInFrames(0);
    auto byTime = timedClip(2, 1, 100, 25);                  // offset in frames -1: by movie time
    // Cut to 32 bits this offset would be 5: it would sort before 100 and tie with earlierByTime,
    // where -1 and 1 are expected.
    auto laterByTime = timedClip(2, 1, (1LL << 33) + 5, 25); // beyond 32 bits
    auto earlierByTime = timedClip(2, 1, 5, 25);
    EXPECT_TRUE(byFrames->hasOffsetInFrames());
    EXPECT_FALSE(byTime->hasOffsetInFrames());
    EXPECT_EQ(byTime->compareClipsByOffset(*laterByTime), -1);
    EXPECT_EQ(laterByTime->compareClipsByOffset(*earlierByTime), 1);
    EXPECT_EQ(sign(byFrames->compareClipsByOffset(*byTime)), -sign(byTime->compareClipsByOffset(*byFrames)));
}

TEST(RQVideoClipTiming, TheClipOrderIsAStrictWeakOrder)
{
    const QDateTime day(QDate(2007, 7, 4), QTime(10, 0));
    std::vector<std::shared_ptr<RQVideoClip>> clips;
    const auto add = [&](QDateTime recorded, QDateTime created, QString path, qint32 frames, qint64 offset) {
        auto clip = RQVideoClip::create();
        clip->setDateRecorded(recorded);
        clip->setOriginalClipCreationDate(created);
        clip->setPathToOriginalClip(path);
        clip->setOffsetInFrames(frames);
        clip->setOffset(offset);
        clips.push_back(clip);
    };
    add(day, day.addDays(3), "/b", 5, 100);
    add(day, day, "/a", 3, 200);
    // Has the date of the two clips above but no frame offset. By movie time it would fall between
    // them (100, 150, 200), while their frames put 3 before 5, and the three would form a circle.
    // It is therefore expected after both.
    add(day, day, "/a", -1, 150);
    add(day.addSecs(60), {}, "/c", -1, 10);
    add({}, day.addDays(2), "/z", -1, 0);
    add({}, day.addDays(2), "/y", -1, 0);
    add({}, day.addDays(1), "/x", 4, 0);
    add({}, {}, "/w", -1, 7);
    add({}, {}, "/w", 2, 7);
    add({}, {}, "/v", -1, 7);
    add(day.addDays(5), {}, "/d", -1, 0);

    // The behaviour of std::sort is undefined without a strict weak order. Hence a clip must equal
    // itself, swapping must flip the sign, and both "before" and "equal" must carry over from a-b
    // and b-c to a-c.
    for (const auto& a : clips) {
        EXPECT_EQ(a->compareVideoClip(*a), 0);
        for (const auto& b : clips) {
            EXPECT_EQ(sign(a->compareVideoClip(*b)), -sign(b->compareVideoClip(*a)));
            for (const auto& c : clips) {
                const int ab = a->compareVideoClip(*b);
                const int bc = b->compareVideoClip(*c);
                const int ac = a->compareVideoClip(*c);
                if (ab < 0 && bc < 0) {
                    EXPECT_LT(ac, 0);
                }
                if (ab == 0 && bc == 0) {
                    EXPECT_EQ(ac, 0);
                }
            }
        }
    }
    auto sorted = clips;
    std::sort(sorted.begin(), sorted.end(), RQVideoClip::lessByDateRecorded);
    EXPECT_EQ(sorted.front(), clips[1]); // same date: frame offset 3 before 5
    // Undated clips with the same creation date go by their original paths.
    EXPECT_EQ(clips[5]->compareVideoClip(*clips[4]), -1);
    // An undated clip stands where its file was made among the dated ones;
    // clips with no date at all come last.
    EXPECT_EQ(clips[6]->compareVideoClip(*clips[3]), 1);
    EXPECT_EQ(clips[6]->compareVideoClip(*clips[10]), -1);
    // clips[0] stands by its recording date, although its creation date is three days later. Among
    // clips with no date the path decides first, /v before /w, and then the clip with a frame
    // offset leads.
    const std::vector<std::shared_ptr<RQVideoClip>> expected = {clips[1], clips[0], clips[2], clips[3],
                                                                clips[6], clips[5], clips[4], clips[10],
                                                                clips[9], clips[8], clips[7]};
    EXPECT_EQ(sorted, expected);
}

TEST(RQVideoClipTiming, ImportOrderAndTapeStart)
{
    auto first = RQVideoClip::create();
    auto second = RQVideoClip::create();
    first->setImportOrdering(-5);
    second->setImportOrdering(2);
    EXPECT_EQ(first->compareVideoClipByImportOrder(*second), -1);

    cliptest::AdoptedClip a;
    a.tape->start = 12.5f;
    EXPECT_FLOAT_EQ(a.clip->secondsFromBeginningOfTape(), 12.5f);
    // The second call must answer from the value kept by the first, since the tape may be asked
    // just once.
    EXPECT_FLOAT_EQ(a.clip->secondsFromBeginningOfTape(), 12.5f);
    EXPECT_EQ(a.tape->startQueries, 1);
}
