#include "catalog/RQTimecodeObject.h"

#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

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
    const qint32 frames = coder.decodeInt32(QString::fromLatin1(RQTimecode::kFramesKey));
    const qint32 hours = coder.decodeInt32(QString::fromLatin1(RQTimecode::kHoursKey));
    const qint32 minutes = coder.decodeInt32(QString::fromLatin1(RQTimecode::kMinutesKey));
    const qint32 seconds = coder.decodeInt32(QString::fromLatin1(RQTimecode::kSecondsKey));
    m_timecode = RQTimecode(hours, minutes, seconds, frames);
}
