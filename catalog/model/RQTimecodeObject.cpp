/*
 * Wraps a timecode value in an object that the keyed archiver can write and the unarchiver can
 * create by class name. The class has to be registered before an archive that holds timecodes is
 * read; the unarchiver can then make an unset timecode and let initWithCoder() fill it.
 */
#include "catalog/model/RQTimecodeObject.h"

#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

namespace {

// Made once: the archive keys are used for every timecode written or read.
const QString kFrames = QString::fromLatin1(RQTimecode::kFramesKey);
const QString kHours = QString::fromLatin1(RQTimecode::kHoursKey);
const QString kMinutes = QString::fromLatin1(RQTimecode::kMinutesKey);
const QString kSeconds = QString::fromLatin1(RQTimecode::kSecondsKey);

} // namespace

std::shared_ptr<RQTimecodeObject> RQTimecodeObject::make(const RQTimecode& timecode)
{
    return std::make_shared<RQTimecodeObject>(timecode);
}

std::optional<RQTimecode> RQTimecodeObject::timecodeOf(const platform::ObjectPtr& object)
{
    // The cast gives null both for a null object and for one of another class, so the two cases
    // need no separate tests.
    if (const auto timecode = std::dynamic_pointer_cast<RQTimecodeObject>(object))
        return timecode->timecode();
    return std::nullopt;
}

void RQTimecodeObject::registerArchiveClass()
{
    // The factory's default timecode has -1 in every field until decoding replaces it.
    platform::KeyedUnarchiver::registerClass(RQTimecode::archiveClassName(),
                                             [] { return std::make_shared<RQTimecodeObject>(); });
}

void RQTimecodeObject::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    coder.encodeInt32(m_timecode.frames(), kFrames);
    coder.encodeInt32(m_timecode.hours(), kHours);
    coder.encodeInt32(m_timecode.minutes(), kMinutes);
    coder.encodeInt32(m_timecode.seconds(), kSeconds);
}

void RQTimecodeObject::initWithCoder(platform::KeyedUnarchiver& coder)
{
    // Values are found by key, so the order of these reads is free; the keys must match those used
    // in encodeWithCoder().
    m_timecode.setFrames(coder.decodeInt32(kFrames));
    m_timecode.setHours(coder.decodeInt32(kHours));
    m_timecode.setMinutes(coder.decodeInt32(kMinutes));
    m_timecode.setSeconds(coder.decodeInt32(kSeconds));
}
