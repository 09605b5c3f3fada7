/*
 * Writes a tape archive as a plain sequence of typed values. oldTape() opens the tape object and
 * calls writeClip() for each clip, which nests its timecode through writeTimecode(). No value
 * carries a key, so the order of the calls and their type codes are the format: adding, dropping
 * or moving one shifts everything after it. The tape and clip versions decide separately which
 * optional values are present.
 */
#pragma once

// Tape archives in the older sequential form ("object.data"), written the way
// the older versions wrote them, for the tests and the fuzz targets' seeds.
#include "tests/support/TypedStreamWriter.h"

#include <QDateTime>
#include <QTimeZone>

#include <utility>
#include <vector>

namespace rqtest::legacy {

// The zone is 3600 seconds east of UTC, so this moment is 07:09:10 UTC.
inline const QDateTime kRecorded(QDate(2005, 6, 7), QTime(8, 9, 10), QTimeZone(3600));

struct ClipSpec {
    ClipSpec(int v, QString n, qint16 c = -1) : version(v), name(std::move(n)), categorization(c) {}
    int version = 6;
    QString name;
    qint16 categorization = -1;
    qint64 size = 3600;   // written as a signed 32-bit integer at most
    QByteArray rawOffset; // when set, the offset's bytes as they stand
};

// The stored order differs from the parameter order, with frames first: the call with 0, 1, 2, 3
// writes 3, 0, 1, 2.
inline void writeTimecode(TypedStreamWriter& w, int hours, int minutes, int seconds, int frames)
{
    w.beginObject({{"RQTimecode", 0}, {"NSObject", 0}});
    w.encodeValuesOfObjCTypes("iiii", {frames, hours, minutes, seconds});
    w.endObject();
}

// tapeNumber < 0 stores no back link to the tape.
inline void writeClip(TypedStreamWriter& w, int tapeNumber, const ClipSpec& c)
{
    w.beginObject({{"RQVideoClip", c.version}, {"RQBaseModel", 0}, {"NSObject", 0}});
    w.encodeString(c.name);
    // The number is the one beginObject() gave for the tape, which is still open here, so the clip
    // points back at the object that contains it.
    if (tapeNumber >= 0)
        w.encodeReference(tapeNumber);
    else
        w.encodeNil();
    w.encodeValueOfObjCType("f", 12.5);
    w.encodeValueOfObjCType("q", c.size);
    w.encodeCalendarDate(kRecorded);
    // A day later than the recording date, so a reader that mixes up the two dates gives a visibly
    // different result.
    w.encodeDate(kRecorded.addDays(1));
    w.encodeString("about " + c.name);
    w.encodeString("00000042");
    w.encodeValueOfObjCType("c", 1);
    w.encodeString("/Movies/" + c.name + ".dv");
    w.encodeNil();
    writeTimecode(w, 0, 1, 2, 3);
    w.encodeNil();
    // An empty rawOffset means the ordinary value 200; otherwise the given bytes take its place,
    // which allows encodings the normal call would not produce.
    if (c.rawOffset.isEmpty())
        w.encodeValueOfObjCType("q", 200);
    else
        w.encodeRawValueOfObjCType("q", c.rawOffset);
    w.encodeValueOfObjCType("c", 0);
    w.encodeValueOfObjCType("q", 300);
    // Each clip version from here on adds one value to those of the version before. A version 3
    // clip has the categorization, the 4 and the "CLIP-GID-" text, and then ends.
    if (c.version >= 1)
        w.encodeValueOfObjCType("s", c.categorization);
    if (c.version >= 2)
        w.encodeValueOfObjCType("s", 4);
    if (c.version >= 3)
        w.encodeString("CLIP-GID-" + c.name);
    if (c.version >= 4) {
        w.beginArray(1);
        w.encodeString("KW-1");
        w.endObject();
    }
    if (c.version >= 5)
        w.encodeValueOfObjCType("c", 1);
    if (c.version >= 6)
        w.encodeValueOfObjCType("c", 1);
    w.endObject();
}

// An old tape archive holding two clips: "B" recorded before "A" is stored.
inline QByteArray oldTape(int version, int clipVersion, qint16 categorization = -1, bool backLinks = true,
                          std::vector<ClipSpec> clips = {})
{
    // clipVersion and categorization reach only this default pair; clips passed in keep the values
    // of their own specs.
    if (clips.empty())
        clips = {{clipVersion, "A", categorization}, {clipVersion, "B", categorization}};
    TypedStreamWriter w;
    const int tape =
        w.beginObject({{"RQVideoTape", 0}, {"RQVideoSource", version}, {"RQBaseModel", 0}, {"NSObject", 0}});
    w.encodeString("Old Tape");
    w.encodeCalendarDate(kRecorded);
    w.encodeNil();
    w.encodeNil();
    // The count is written ahead of the elements, so it has to equal the number of writeClip()
    // calls that follow.
    w.beginArray(int(clips.size()), "NSMutableArray");
    for (const ClipSpec& clip : clips)
        writeClip(w, backLinks ? tape : -1, clip);
    w.endObject();
    w.beginArray(0, "NSMutableArray");
    w.endObject();
    w.encodeValueOfObjCType("c", 1);
    w.encodeValueOfObjCType("i", 3);
    if (version >= 1)
        w.encodeString("Desc");
    // Present in versions 2 and 3 alone, so the layout does not simply grow: version 3 writes
    // "Desc", 7 and "TAPE-GID", while version 4 writes "Desc" and "TAPE-GID".
    if (version == 2 || version == 3)
        w.encodeValueOfObjCType("i", 7);
    if (version >= 3)
        w.encodeString("TAPE-GID");
    if (version >= 5) {
        w.encodeString("Pre");
        w.encodeValueOfObjCType("c", 0);
    }
    // Written for every version, after the optional values, so a reader that misjudges those finds
    // the wrong data here.
    w.encodeValueOfObjCType("i", 60);
    w.encodeString("DV tape");
    w.endObject();
    return w.data();
}

} // namespace rqtest::legacy
