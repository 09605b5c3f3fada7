#include "media/RQDVBreakDetector.h"

namespace RQDVBreakDetector {

namespace {
// The first frame after `from`, up to `to`, whose date jumps more than
// FrameJump past its predecessor's; nothing when no pair does. A frame
// without a date (a dropout, common where a recording starts) breaks nothing,
// and the frame after it is compared with the last frame that had one.
std::optional<int> firstJumpBetween(int from, int to, const DateOfFrame& dateOfFrame)
{
    std::optional<QDateTime> previous = dateOfFrame(from);
    for (int frame = from + 1; frame <= to; ++frame) {
        std::optional<QDateTime> current = dateOfFrame(frame);
        if (jumpsForward(previous, current, FrameJumpMs))
            return frame;
        if (current)
            previous = std::move(current);
    }
    return std::nullopt;
}
} // namespace

bool jumpsForward(const std::optional<QDateTime>& previous, const std::optional<QDateTime>& current,
                  qint64 limitMs)
{
    return previous && current && previous->msecsTo(*current) > limitMs;
}

std::vector<Segment> segments(int frameCount, const DateOfFrame& dateOfFrame)
{
    std::vector<Segment> found;
    int in = 1;
    int current = 1;
    int lastGood = 1;
    std::optional<QDateTime> previousDate;
    while (true) {
        std::optional<QDateTime> probe = dateOfFrame(current);
        if (jumpsForward(previousDate, probe, ProbeJumpMs)) {
            if (const auto start = firstJumpBetween(lastGood, current, dateOfFrame)) {
                found.push_back({in, *start - 1});
                in = current = lastGood = *start;
                previousDate = dateOfFrame(*start);
            } else {
                current = lastGood;
                previousDate = std::move(probe);
            }
        } else {
            lastGood = current;
            previousDate = std::move(probe);
        }
        if (current + ProbeStep < frameCount)
            current += ProbeStep;
        else if (current + 1 < frameCount)
            current += 1;
        else
            break;
    }
    if (!found.empty())
        found.push_back({in, frameCount});
    return found;
}

} // namespace RQDVBreakDetector
