#pragma once

#include <QMetaType>
#include <QString>

// The hours, minutes, seconds and frames a DV stream or a timecode track gives
// for one frame, exactly as read; -1 means "not set". DV frames that carry no
// timecode hold 45:85:85 in their TIME CODE pack, which hasTimecode rejects.
struct RQDVTimecode {
    int hours = -1;
    int minutes = -1;
    int seconds = -1;
    int frames = -1;

    bool hasTimecode() const
    {
        if (hours == 45 && minutes == 85 && seconds == 85)
            return false;
        return hours >= 0 && minutes >= 0 && seconds >= 0 && frames >= 0;
    }
    QString timecodeString() const
    {
        return QStringLiteral("%1:%2:%3;%4")
            .arg(hours, 2, 10, QLatin1Char('0'))
            .arg(minutes, 2, 10, QLatin1Char('0'))
            .arg(seconds, 2, 10, QLatin1Char('0'))
            .arg(frames, 2, 10, QLatin1Char('0'));
    }
    friend bool operator==(const RQDVTimecode&, const RQDVTimecode&) = default;
};
Q_DECLARE_METATYPE(RQDVTimecode)
