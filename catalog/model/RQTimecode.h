#pragma once

#include <QMetaType>
#include <QString>
#include <QtGlobal>

// An hours:minutes:seconds;frames value; -1 in a field means "not set". A plain
// value: copies are independent and setters post no notice.
class RQTimecode {
public:
    RQTimecode() = default; // every field -1
    RQTimecode(qint32 hours, qint32 minutes, qint32 seconds, qint32 frames);

    qint32 hours() const { return m_hours; }
    void setHours(qint32 hours) { m_hours = hours; }
    qint32 minutes() const { return m_minutes; }
    void setMinutes(qint32 minutes) { m_minutes = minutes; }
    qint32 seconds() const { return m_seconds; }
    void setSeconds(qint32 seconds) { m_seconds = seconds; }
    qint32 frames() const { return m_frames; }
    void setFrames(qint32 frames) { m_frames = frames; }

    bool isEqual(const RQTimecode& other) const;
    // -1, 0 or 1: by hours, then minutes, seconds and frames, as signed numbers.
    int compare(const RQTimecode& other) const;
    friend bool operator==(const RQTimecode& a, const RQTimecode& b) { return a.isEqual(b); }
    friend bool operator<(const RQTimecode& a, const RQTimecode& b) { return a.compare(b) < 0; }

    // False for the 45:85:85 pattern of a DV stream without timecode (any frames)
    // and when any field is negative.
    bool hasTimecode() const;
    bool isAllZeroes() const;
    void reset();

    // "01:02:03;04" and "01:02:03"; each field has at least two digits, a
    // negative one a "-" in front ("-01").
    QString timecodeString() const;
    QString timecodeStringNoFrames() const;
    QString description() const { return timecodeString(); }

    // Archive keys, each a 32-bit integer, written in this order.
    static constexpr const char* kFramesKey = "timecode-frames";
    static constexpr const char* kHoursKey = "timecode-hours";
    static constexpr const char* kMinutesKey = "timecode-minutes";
    static constexpr const char* kSecondsKey = "timecode-seconds";
    static QString archiveClassName() { return QStringLiteral("RQTimecode"); }

private:
    qint32 m_frames = -1;
    qint32 m_hours = -1;
    qint32 m_minutes = -1;
    qint32 m_seconds = -1;
};

// Timecodes travel in QVariants: the "timecode" of a DV frame info dictionary,
// the "timecode_in" and "timecode_out" of a captured file info.
Q_DECLARE_METATYPE(RQTimecode)
