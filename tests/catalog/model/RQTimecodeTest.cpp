/*
 * Checks the timecode value type and its archived wrapper: when the four fields count as a
 * timecode, how values are ordered, how they print, and whether they survive a keyed archive. A
 * negative field means unset, and that case returns throughout: it is rejected, sorts below 0,
 * prints without its sign and must come back from the archive unchanged.
 */
#include "catalog/model/RQTimecode.h"
#include "catalog/model/RQTimecodeObject.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/PropertyList.h"

#include <gtest/gtest.h>

TEST(RQTimecode, HasTimecodeRejectsTheNoTimecodePatternAndUnsetFields)
{
    // Hours 45, minutes 85 and seconds 85 together mean no timecode, whatever the frames. With
    // seconds 84 the value is accepted, so fields are not checked against 59.
    const struct {
        RQTimecode timecode;
        bool expected;
    } cases[] = {
        {RQTimecode(45, 85, 85, 0), false},
        {RQTimecode(45, 85, 85, 29), false},
        {RQTimecode(-1, 0, 0, 0), false},
        {RQTimecode(0, -1, 0, 0), false},
        {RQTimecode(0, 0, -1, 0), false},
        {RQTimecode(0, 0, 0, -1), false},
        {RQTimecode(), false},
        {RQTimecode(0, 0, 0, 0), true},
        {RQTimecode(45, 85, 84, 0), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.timecode.hasTimecode(), c.expected) << c.timecode.timecodeString().toStdString();
    EXPECT_TRUE(RQTimecode(0, 0, 0, 0).isAllZeroes());
    EXPECT_FALSE(RQTimecode(0, 0, 0, 1).isAllZeroes());
}

TEST(RQTimecode, OrdersByHoursMinutesSecondsThenFrames)
{
    // The first differing field decides: hour 1 beats hour 0 although its minutes, seconds and
    // frames are all smaller.
    EXPECT_EQ(RQTimecode(1, 0, 0, 0).compare(RQTimecode(0, 59, 59, 29)), 1);
    EXPECT_EQ(RQTimecode(0, 0, 1, 0).compare(RQTimecode(0, 0, 0, 29)), 1);
    EXPECT_EQ(RQTimecode(0, 0, 0, 29).compare(RQTimecode(0, 0, 1, 0)), -1);
    EXPECT_EQ(RQTimecode(0, 0, 0, -1).compare(RQTimecode(0, 0, 0, 0)), -1);
    EXPECT_EQ(RQTimecode(2, 3, 4, 5).compare(RQTimecode(2, 3, 4, 5)), 0);
    EXPECT_EQ(RQTimecode(2, 3, 4, 5), RQTimecode(2, 3, 4, 5));
    EXPECT_FALSE(RQTimecode(2, 3, 4, 5) == RQTimecode(2, 3, 4, 6));
}

TEST(RQTimecode, TextsPadToTwoDigits)
{
    EXPECT_EQ(RQTimecode(1, 2, 3, 4).timecodeString(), "01:02:03;04");
    EXPECT_EQ(RQTimecode(1, 2, 3, 4).timecodeStringNoFrames(), "01:02:03");
    EXPECT_EQ(RQTimecode(123, 59, 0, 29).description(), "123:59:00;29");
    // A real RQTimecode(1, 1, 1, 1) prints the same text, so the string cannot tell whether a
    // timecode is set; hasTimecode can.
    EXPECT_EQ(RQTimecode().timecodeString(), "01:01:01;01"); // unset: no minus sign

    RQTimecode timecode(1, 2, 3, 4);
    RQTimecode copy = timecode;
    timecode.reset();
    EXPECT_EQ(timecode, RQTimecode());
    EXPECT_EQ(copy.timecodeString(), "01:02:03;04");
}

TEST(RQTimecode, ArchiveRoundTripUnderItsFourKeys)
{
    RQTimecodeObject::registerArchiveClass();
    QString error;
    const QByteArray data =
        platform::KeyedArchiver::archivedData(RQTimecodeObject::make(RQTimecode(1, 2, 3, -1)), &error);
    ASSERT_FALSE(data.isEmpty()) << error.toStdString();

    // The object dictionary holds exactly the four keys as integers.
    const QVariantList objects = platform::PropertyList::read(data).toMap().value("$objects").toList();
    bool found = false;
    for (const QVariant& object : objects) {
        const QVariantMap map = object.toMap();
        // The archive's object table also holds entries of other kinds; this key picks out the
        // timecode.
        if (!map.contains("timecode-hours"))
            continue;
        found = true;
        EXPECT_EQ(map.value("timecode-frames").toLongLong(), -1);
        EXPECT_EQ(map.value("timecode-minutes").toLongLong(), 2);
        EXPECT_EQ(map.value("timecode-seconds").toLongLong(), 3);
    }
    // Without this the loop would pass even if no entry had the key.
    EXPECT_TRUE(found);

    const auto back = RQTimecodeObject::timecodeOf(platform::KeyedUnarchiver::unarchiveObject(data, &error));
    ASSERT_TRUE(back.has_value()) << error.toStdString();
    EXPECT_EQ(*back, RQTimecode(1, 2, 3, -1));
}
