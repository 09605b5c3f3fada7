#pragma once

#include "catalog/RQTimecode.h"
#include "platform/Coding.h"
#include "platform/Object.h"

#include <memory>

// The archived form of a timecode value: an object of class "RQTimecode" with
// the keys "timecode-frames", "timecode-hours", "timecode-minutes" and
// "timecode-seconds" (32-bit integers, in that order).
class RQTimecodeObject : public platform::Object, public platform::Coding {
public:
    RQTimecodeObject() = default;
    explicit RQTimecodeObject(const RQTimecode& timecode) : m_timecode(timecode) {}

    const RQTimecode& timecode() const { return m_timecode; }

    // Makes the class known to the unarchiver; safe to call more than once.
    static void registerArchiveClass();

    QString archiveClassName() const override { return RQTimecode::archiveClassName(); }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    RQTimecode m_timecode;
};
