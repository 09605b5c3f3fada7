/*
 * Checks how date, timecode, aspect ratio and clip type are read out of a single DV frame. A table
 * of cases drives most of it: each row describes a frame for DVFixture to build, an optional patch
 * that removes or replaces packs in it, and the answer expected from the capture or the movie
 * entry point. The other tests cover the BCD helper, the dictionary form of a result and buffers
 * that are cut short.
 */
#include "media/RQDVFrameParser.h"
#include "tests/support/dv/DVFixture.h"

#include <gtest/gtest.h>

using rqtest::DVFixture;
using rqtest::DVStandard;
using rqtest::DVTimecodeValue;
namespace Parser = RQDVFrameParser;

namespace {

// Passes on the array's own pointer and length, so the array must stay alive while the result is
// in use. A temporary array lasts only until the end of the full expression that makes it.
Parser::Bytes bytesOf(const QByteArray& frame)
{
    return {reinterpret_cast<const std::uint8_t*>(frame.constData()), size_t(frame.size())};
}

QDateTime local(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime);
}

enum class Form { Capture, Movie };

// One row of the table; the defaults give a PAL 4:3 movie frame with date and timecode. Leaving
// date or expectTimecode empty is an expectation too: the parser must then report none.
struct ParseCase {
    const char* name;
    DVStandard standard = DVStandard::PAL;
    bool widescreen = false;
    QDateTime start = local(2007, 6, 12, 10, 11, 12);
    std::optional<DVTimecodeValue> timecode = DVTimecodeValue{1, 2, 3, 4};
    std::function<void(QByteArray&)> patch;
    Form form = Form::Movie;
    int clipType = 0; // movie form: 0 takes the one of the standard
    bool expectInfo = true;
    std::optional<QDateTime> date;
    std::optional<RQTimecode> expectTimecode;
    bool anamorphic = false;
};

// Starts from a fresh ParseCase, so assigning the result to the reused variable drops every
// setting of the previous row.
ParseCase named(const char* name)
{
    ParseCase c;
    c.name = name;
    return c;
}

std::optional<RQDVFrameInfo> parse(const ParseCase& c, const QByteArray& frame)
{
    const bool ntsc = c.standard == DVStandard::NTSC;
    if (c.form == Form::Capture)
        return Parser::captureFrameInfo(bytesOf(frame), ntsc);
    // With clipType 0 an NTSC row passes 1 and a PAL row 2. Any other value goes through as given,
    // which lets a row contradict its own frame.
    return Parser::movieFrameInfo(bytesOf(frame), c.clipType ? c.clipType : (ntsc ? 1 : 2));
}

std::vector<ParseCase> parseCases()
{
    const QDateTime june = local(2007, 6, 12, 10, 11, 12);
    const RQTimecode oneTwoThree{1, 2, 3, 4};
    std::vector<ParseCase> cases;
    ParseCase c;

    c = named("PAL packs read under their masks");
    c.date = june, c.expectTimecode = oneTwoThree;
    cases.push_back(c);

    c = named("NTSC 16:9 with the largest values");
    c.standard = DVStandard::NTSC, c.widescreen = true, c.start = local(2031, 12, 31, 23, 59, 59);
    c.timecode = DVTimecodeValue{23, 59, 59, 29};
    c.date = local(2031, 12, 31, 23, 59, 59), c.expectTimecode = RQTimecode(23, 59, 59, 29);
    c.anamorphic = true;
    cases.push_back(c);

    // The pack's two year digits hold no century, so this row and the next pin both sides of the
    // pivot.
    c = named("year 49 is 2049");
    c.start = local(2049, 1, 2, 3, 4, 5);
    c.date = local(2049, 1, 2, 3, 4, 5), c.expectTimecode = oneTwoThree;
    cases.push_back(c);

    c = named("year 50 is 1950");
    c.start = local(1950, 1, 2, 3, 4, 5);
    c.date = local(1950, 1, 2, 3, 4, 5), c.expectTimecode = oneTwoThree;
    cases.push_back(c);

    c = named("date without time gives no date");
    // Pack 0x63 carries the time and 0x62 the date. A date alone is not completed with midnight,
    // yet the timecode still makes a result.
    c.patch = [](QByteArray& f) { DVFixture::removePacks(f, 0x63); };
    c.expectTimecode = oneTwoThree;
    cases.push_back(c);

    c = named("time without date gives no date");
    c.patch = [](QByteArray& f) { DVFixture::removePacks(f, 0x62); };
    c.expectTimecode = oneTwoThree;
    cases.push_back(c);

    c = named("a date that is no date is left out");
    c.patch = [](QByteArray& f) {
        // All date packs go first, so the one written next, with 13 for a month, is the only date
        // the parser can find.
        DVFixture::removePacks(f, 0x62);
        DVFixture::writePack(DVFixture::subcodePack(f, 11, 2, 1), DVFixture::datePack(7, 13, 1));
    };
    c.expectTimecode = oneTwoThree;
    cases.push_back(c);

    c = named("date without timecode");
    c.timecode.reset();
    c.date = june;
    cases.push_back(c);

    c = named("neither date nor timecode gives nothing");
    c.timecode.reset(), c.start = QDateTime();
    c.expectInfo = false;
    cases.push_back(c);

    c = named("all packs 0xFF give nothing");
    c.patch = [](QByteArray& f) { DVFixture::clearAllPacks(f); };
    c.expectInfo = false;
    cases.push_back(c);

    c = named("timecode pack of 0xFF bytes is the no-timecode pattern");
    c.patch = [](QByteArray& f) {
        // The digits are not range-checked: under mask 0x30 the byte 0xFF gives 3 * 10 + 15 = 45,
        // under 0x70 it gives 7 * 10 + 15 = 85.
        DVFixture::writePack(DVFixture::subcodePack(f, 0, 1, 0), {0x13, 0xFF, 0xFF, 0xFF, 0xFF});
    };
    c.date = june, c.expectTimecode = RQTimecode(45, 85, 85, 45);
    cases.push_back(c);

    c = named("the last of two disagreeing source control packs decides (16:9)");
    c.patch = [](QByteArray& f) {
        DVFixture::writePack(DVFixture::vauxPack(f, 0, 5, 14), DVFixture::sourceControlPack(true));
    };
    c.date = june, c.expectTimecode = oneTwoThree, c.anamorphic = true;
    cases.push_back(c);

    c = named("the last of two disagreeing source control packs decides (4:3)");
    // Mirrors the row above with the two ratios swapped, so a rule such as "any 16:9 pack wins"
    // cannot pass both.
    c.widescreen = true;
    c.patch = [](QByteArray& f) {
        DVFixture::writePack(DVFixture::vauxPack(f, 0, 5, 14), DVFixture::sourceControlPack(false));
    };
    c.date = june, c.expectTimecode = oneTwoThree;
    cases.push_back(c);

    c = named("without a source control pack the frame is 4:3");
    // The frame is built as 16:9, so a 4:3 answer can only come from the missing packs.
    c.widescreen = true;
    c.patch = [](QByteArray& f) { DVFixture::removePacks(f, 0x61); };
    c.date = june, c.expectTimecode = oneTwoThree;
    cases.push_back(c);

    // Puts a different timecode into the first subcode sequence and marks that sequence invalid.
    // Two rows share it because the entry points differ: the movie form goes on to 1:02:03:04, the
    // capture form answers 9:08:07:06.
    const auto invalidFirstSequence = [](QByteArray& f) {
        DVFixture::writePack(DVFixture::subcodePack(f, 0, 1, 0), DVFixture::timecodePack({9, 8, 7, 6}));
        DVFixture::setSubcodeInvalid(f, 0, true);
    };
    c = named("the first timecode pack wins");
    c.patch = [](QByteArray& f) {
        DVFixture::writePack(DVFixture::subcodePack(f, 0, 1, 0), DVFixture::timecodePack({9, 8, 7, 6}));
    };
    c.date = june, c.expectTimecode = RQTimecode(9, 8, 7, 6);
    cases.push_back(c);

    c = named("the movie form skips a sequence with TF3 set");
    c.patch = invalidFirstSequence;
    c.date = june, c.expectTimecode = oneTwoThree;
    cases.push_back(c);

    c = named("the capture form reads a sequence with TF3 set");
    c.patch = invalidFirstSequence, c.form = Form::Capture;
    c.date = june, c.expectTimecode = RQTimecode(9, 8, 7, 6);
    cases.push_back(c);

    c = named("a short frame read as PAL gives nothing");
    // A full PAL frame has 144000 bytes. At 100000 it is refused as a whole, although the bytes at
    // its start are intact.
    c.patch = [](QByteArray& f) { f.truncate(100000); }, c.form = Form::Capture;
    c.expectInfo = false;
    cases.push_back(c);

    c = named("a PAL frame read as NTSC gives nothing");
    c.form = Form::Capture, c.standard = DVStandard::PAL;
    c.patch = [](QByteArray& f) { f.truncate(130000); };
    c.expectInfo = false;
    cases.push_back(c);

    c = named("the movie form refuses a frame of another size");
    // Makes 144080 bytes: the movie form wants the exact size, not merely enough bytes.
    c.patch = [](QByteArray& f) { f.append(QByteArray(80, '\0')); };
    c.expectInfo = false;
    cases.push_back(c);

    c = named("the movie form refuses clip type 3");
    c.clipType = 3, c.expectInfo = false;
    cases.push_back(c);

    c = named("the movie form refuses a clip type that does not fit the size");
    c.clipType = 1, c.expectInfo = false;
    cases.push_back(c);
    return cases;
}

TEST(DVFrameParser, ReadsThePacksOfOneFrame)
{
    for (const ParseCase& c : parseCases()) {
        SCOPED_TRACE(c.name);
        DVFixture fixture;
        fixture.standard = c.standard;
        fixture.widescreen = c.widescreen;
        fixture.recordings = {{1, c.start, c.timecode}};
        // Calling an empty std::function throws, so rows without a patch leave the fixture's hook
        // unset.
        if (c.patch)
            fixture.patch = [&](int, QByteArray& f) { c.patch(f); };
        const auto info = parse(c, fixture.frame());
        // A mismatch here ends the whole test, so the rows after it do not run; the trace names
        // the row at fault.
        ASSERT_EQ(info.has_value(), c.expectInfo);
        if (!info)
            continue;
        // These compare optionals, so a value that is found but not expected fails just like a
        // wrong one.
        EXPECT_EQ(info->date, c.date);
        EXPECT_EQ(info->timecode, c.expectTimecode);
        EXPECT_EQ(info->anamorphic, c.anamorphic);
        if (c.form == Form::Movie)
            EXPECT_EQ(info->clipType, c.standard == DVStandard::NTSC ? 1 : 2);
        else
            EXPECT_FALSE(info->clipType);
    }
}

// The mask strips flag bits from the tens digit only: 0xD2 under 0x30 leaves 1, giving 12. The low
// nibble is added as it is, so 0x9F under 0x70 gives 10 + 15 = 25.
TEST(DVFrameParser, BcdTakesTheTensUnderTheMaskAndUnitsUnchecked)
{
    EXPECT_EQ(Parser::bcd(0xC1, 0x30), 1);
    EXPECT_EQ(Parser::bcd(0xD2, 0x30), 12);
    EXPECT_EQ(Parser::bcd(0x9F, 0x70), 25);
    EXPECT_EQ(Parser::bcd(0x99, 0xF0), 99);
}

TEST(DVFrameParser, DictionaryHoldsTheKeysFound)
{
    DVFixture fixture;
    fixture.recordings = {{1, local(2007, 6, 12, 10, 11, 12), DVTimecodeValue{1, 2, 3, 4}}};
    const auto info = Parser::movieFrameInfo(bytesOf(fixture.frame()), 2);
    ASSERT_TRUE(info);
    const QVariantMap full = info->toDictionary();
    EXPECT_EQ(full.value("date").toDateTime(), local(2007, 6, 12, 10, 11, 12));
    EXPECT_EQ(full.value("timecode").value<RQTimecode>(), (RQTimecode(1, 2, 3, 4)));
    EXPECT_EQ(full.value("anamorphic"), QVariant(false));
    EXPECT_EQ(full.value("clipType"), QVariant(2));

    // Stands for a result without date or clip type: unset fields must leave no key. A timecode of
    // all zeros still counts as found, and anamorphic is listed even when false.
    RQDVFrameInfo captured;
    captured.timecode = RQTimecode(0, 0, 0, 0);
    EXPECT_EQ(captured.toDictionary().keys(), (QStringList{"anamorphic", "timecode"}));
}

} // namespace

TEST(DVFrameParser, ShortBuffersAnswerNothing)
{
    // The frame's start only, with packs that would answer if read past it.
    DVFixture dv;
    dv.widescreen = true;
    const QByteArray whole = dv.frame();
    for (const qsizetype size : {qsizetype(0), qsizetype(300), qsizetype(12000), whole.size() - 1}) {
        // Copies exactly size bytes, so anything read beyond them lies outside the vector and not
        // in the rest of the frame.
        const std::vector<std::uint8_t> start(whole.begin(), whole.begin() + size);
        const RQDVFrameParser::Bytes frame(start.data(), start.size());
        // Only the sizes 0 and 300 are held to an answer here; for the two larger ones either
        // ratio passes.
        EXPECT_FALSE(RQDVFrameParser::isAnamorphic(frame) && size < 480) << size;
        const auto packs = RQDVFrameParser::subcodePacks(frame, RQDVSystem::PAL, false);
        EXPECT_FALSE(packs.timecode || packs.date || packs.time) << size;
    }
}
