#include "catalog/RQTimecodeObject.h"

#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

std::shared_ptr<RQTimecodeObject> RQTimecodeObject::make(const RQTimecode& timecode)
{
    return std::make_shared<RQTimecodeObject>(timecode);
}

std::optional<RQTimecode> RQTimecodeObject::timecodeOf(const platform::ObjectPtr& object)
{
    if (const auto timecode = std::dynamic_pointer_cast<RQTimecodeObject>(object))
        return timecode->timecode();
    return std::nullopt;
}

void RQTimecodeObject::registerArchiveClass()
{
    platform::KeyedUnarchiver::registerClass(RQTimecode::archiveClassName(),
                                             [] { return std::make_shared<RQTimecodeObject>(); });
}

void RQTimecodeObject::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    coder.encodeInt32(m_timecode.frames(), QString::fromLatin1(RQTimecode::kFramesKey));
    coder.encodeInt32(m_timecode.hours(), QString::fromLatin1(RQTimecode::kHoursKey));
    coder.encodeInt32(m_timecode.minutes(), QString::fromLatin1(RQTimecode::kMinutesKey));
    coder.encodeInt32(m_timecode.seconds(), QString::fromLatin1(RQTimecode::kSecondsKey));
}

void RQTimecodeObject::initWithCoder(platform::KeyedUnarchiver& coder)
{
    m_timecode.setFrames(coder.decodeInt32(QString::fromLatin1(RQTimecode::kFramesKey)));
    m_timecode.setHours(coder.decodeInt32(QString::fromLatin1(RQTimecode::kHoursKey)));
    m_timecode.setMinutes(coder.decodeInt32(QString::fromLatin1(RQTimecode::kMinutesKey)));
    m_timecode.setSeconds(coder.decodeInt32(QString::fromLatin1(RQTimecode::kSecondsKey)));
}
