#pragma once

#include "catalog/model/RQTimecode.h"
#include "platform/Coding.h"
#include "platform/Object.h"

#include <memory>
#include <optional>

// A timecode as an archived object (class name "RQTimecode"): what a clip
// stores under its timecode keys. Holds the value; the value itself stays a
// plain RQTimecode everywhere else.
class RQTimecodeObject : public platform::Object, public platform::Coding {
public:
    explicit RQTimecodeObject(const RQTimecode& timecode = RQTimecode()) : m_timecode(timecode) {}

    static std::shared_ptr<RQTimecodeObject> make(const RQTimecode& timecode);
    // The value of an unarchived object; nothing when it is null or of another class.
    static std::optional<RQTimecode> timecodeOf(const platform::ObjectPtr& object);
    // Lets the unarchiver make "RQTimecode" objects; safe to call more than once.
    static void registerArchiveClass();

    RQTimecode timecode() const { return m_timecode; }

    QString archiveClassName() const override { return RQTimecode::archiveClassName(); }
    // "timecode-frames", "timecode-hours", "timecode-minutes", "timecode-seconds", 32-bit integers.
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    RQTimecode m_timecode;
};
