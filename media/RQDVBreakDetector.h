#pragma once

#include <QDateTime>

#include <functional>
#include <optional>
#include <vector>

// Finds where one DV file holds several recordings: the recording date jumps
// forward between two frames. Pure decisions over a date-of-frame function, so
// the scan is tested without files.
//
// The scan probes one frame in ProbeStep. A forward jump of more than
// ProbeJump between two probes is confirmed frame by frame: the first frame
// whose date lies more than FrameJump after its predecessor's starts a new
// recording. A jump that no neighbouring pair confirms is no break (the probe
// then continues from the last good frame). Backward jumps never count.
namespace RQDVBreakDetector {

inline constexpr int ProbeStep = 90;
inline constexpr qint64 ProbeJumpMs = 4000;
inline constexpr qint64 FrameJumpMs = 1000;

using DateOfFrame = std::function<std::optional<QDateTime>(int frameNumber)>;

struct Segment {
    int inPoint;
    int outPoint;
    friend bool operator==(const Segment&, const Segment&) = default;
};

// True when both dates exist and the later lies more than limitMs after the earlier.
bool jumpsForward(const std::optional<QDateTime>& previous, const std::optional<QDateTime>& current,
                  qint64 limitMs);

// The recordings of frames 1..frameCount in order; empty when no break was
// found (the file is one recording).
std::vector<Segment> segments(int frameCount, const DateOfFrame& dateOfFrame);

} // namespace RQDVBreakDetector
