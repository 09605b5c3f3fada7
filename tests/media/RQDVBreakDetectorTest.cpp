#include "media/RQDVBreakDetector.h"

#include <gtest/gtest.h>

using RQDVBreakDetector::Segment;

namespace {

// Dates of frames 1..count: `base` plus a step per frame, with extra jumps
// starting at chosen frames.
struct Timeline {
    qint64 stepMs = 40;
    std::vector<std::pair<int, qint64>> jumpsMs; // from frame, extra ms
    std::vector<int> withoutDate = {};

    std::optional<QDateTime> operator()(int frame) const
    {
        if (std::find(withoutDate.begin(), withoutDate.end(), frame) != withoutDate.end())
            return std::nullopt;
        qint64 ms = (frame - 1) * stepMs;
        for (const auto& [from, extra] : jumpsMs)
            if (frame >= from)
                ms += extra;
        return QDateTime(QDate(2005, 3, 4), QTime(8, 0), Qt::LocalTime).addMSecs(ms);
    }
};

TEST(DVBreakDetector, FindsRecordingsFromTheirDates)
{
    struct Case {
        const char* name;
        int count;
        Timeline timeline;
        std::vector<Segment> expected;
    };
    const Case cases[] = {
        {"one recording", 500, {}, {}},
        {"a jump inside the first probe step", 500, {40, {{37, 60000}}}, {{1, 36}, {37, 500}}},
        {"two jumps", 500, {40, {{91, 3600000}, {300, 60000}}}, {{1, 90}, {91, 299}, {300, 500}}},
        {"a jump in the frame-by-frame end", 200, {40, {{195, 60000}}}, {{1, 194}, {195, 200}}},
        {"a backward jump is no break", 500, {40, {{120, -600000}}}, {}},
        {"probes 4 seconds or less apart hide a jump", 500, {10, {{120, 2000}}}, {}},
        {"a drift no neighbouring pair confirms is no break", 500, {900, {}}, {}},
        {"a dateless frame is passed over", 500, {40, {{120, 60000}}, {120}}, {{1, 120}, {121, 500}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RQDVBreakDetector::segments(c.count, c.timeline), c.expected);
    }
}

TEST(DVBreakDetector, ReadsOneFrameInNinetyWhenNothingJumps)
{
    int reads = 0;
    const Timeline timeline;
    RQDVBreakDetector::segments(9000, [&](int frame) {
        ++reads;
        return timeline(frame);
    });
    EXPECT_LT(reads, 9000 / 90 + 100);
}

} // namespace
