/*
 * Checks that a video clip keeps its values through the two forms it can be read from: the keyed
 * archive and the older struct of fields. filledClip() builds a clip with telling values,
 * roundTrip() sends a clip through the archiver and back, and expectSameClip() compares two
 * results. One test also opens the stored property list to pin key names and value types. Another
 * decodes a file built by a Python script, so a mistake shared by the archiver and the unarchiver
 * would still show. The fixture registers the archive classes before a test body runs.
 */
#include "tests/catalog/ClipFakes.h"

#include "catalog/legacy/RQVideoClipLegacyFields.h"
#include "platform/PropertyList.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

using cliptest::FakeTape;

namespace {

// Registration sits in SetUp, which gtest runs before the body of each TEST_F, so a test works
// alone or in any order.
class RQVideoClipArchive : public ::testing::Test {
protected:
    void SetUp() override
    {
        RQVideoClip::registerArchiveClass();
        FakeTape::registerArchiveClass();
    }
};

// A zone other than the local one, for dates stored elsewhere.
QByteArray otherZone()
{
    // The ids are compared, not the offsets. A machine set to Asia/Tokyo gets America/New_York,
    // and a machine with another id gets Asia/Tokyo.
    return QTimeZone::systemTimeZoneId() == "Asia/Tokyo" ? "America/New_York" : "Asia/Tokyo";
}

// The categorization and the tape are left as create() sets them. Tests that need a tape link it
// themselves.
std::shared_ptr<RQVideoClip> filledClip()
{
    auto clip = RQVideoClip::create();
    clip->setName("Beach");
    clip->setDurationInSeconds(12.5f);
    // Above 4,294,967,295, so a size cut to 32 bits on the way would not compare equal.
    clip->setSizeInBytes(5'000'000'000);
    // With no time spec given, QDateTime takes this as local time, the spec that decoded recording
    // dates are expected to have.
    clip->setDateRecorded(QDateTime(QDate(2007, 7, 4), QTime(21, 30, 15)));
    clip->setDateImported(QDateTime(QDate(2008, 1, 2), QTime(8, 0)));
    clip->setClipDescription("Waves");
    clip->setUniqueId("00000042");
    clip->setDateCameFromDVFootage(true);
    clip->setPathToOriginalClip("/videos/clip.dv");
    // The one date given in UTC. QDateTime compares instants, so the comparison holds whichever
    // spec the decoded date carries.
    clip->setOriginalClipCreationDate(QDateTime(QDate(2007, 7, 5), QTime(1, 2, 3), Qt::UTC));
    // The in and out timecodes differ in each of their parts except the hours, so swapped keys or
    // swapped parts are noticed.
    clip->setTimecodeIn(RQTimecode(0, 1, 2, 3));
    clip->setTimecodeOut(RQTimecode(0, 2, 3, 4));
    // 2^35 is 34,359,738,368, again too large for 32 bits.
    clip->setOffset(1LL << 35);
    // Zero is a real position here because the clip also gets 100 frames below. With a frame count
    // of 0 the decoded clip would report -1 instead.
    clip->setOffsetInFrames(0);
    clip->setHasBeenSplit(true);
    clip->setDurationInMovieTime(360000);
    clip->setDurationInFrames(100);
    clip->setImportOrdering(-7);
    clip->globallyUniqueId();
    clip->addToKeywords("K1");
    clip->addToKeywords("K2");
    clip->setWasCaptured(true);
    clip->setAnamorphic(true);
    clip->setFilesystemName("Clip 3");
    clip->setClipType(2);
    clip->setCompressedMovieExtension("mp4");
    return clip;
}

// Uses EXPECT, so one run lists every field that differs. The globally unique id, filesystem name,
// clip type, movie extension and tape are not compared; a test that cares about them checks them
// itself.
void expectSameClip(const RQVideoClip& a, const RQVideoClip& b)
{
    EXPECT_EQ(a.name(), b.name());
    // Exact comparison works because 12.5 has an exact binary form, so widening the float to a
    // double and narrowing it again changes nothing.
    EXPECT_EQ(a.durationInSeconds(), b.durationInSeconds());
    EXPECT_EQ(a.sizeInBytes(), b.sizeInBytes());
    EXPECT_EQ(a.dateRecorded(), b.dateRecorded());
    EXPECT_EQ(a.dateImported(), b.dateImported());
    EXPECT_EQ(a.clipDescription(), b.clipDescription());
    EXPECT_EQ(a.uniqueId(), b.uniqueId());
    EXPECT_EQ(a.dateCameFromDVFootage(), b.dateCameFromDVFootage());
    EXPECT_EQ(a.pathToOriginalClip(), b.pathToOriginalClip());
    EXPECT_EQ(a.originalClipCreationDate(), b.originalClipCreationDate());
    EXPECT_EQ(a.timecodeIn(), b.timecodeIn());
    EXPECT_EQ(a.timecodeOut(), b.timecodeOut());
    EXPECT_EQ(a.offset(), b.offset());
    EXPECT_EQ(a.offsetInFrames(), b.offsetInFrames());
    EXPECT_EQ(a.hasBeenSplit(), b.hasBeenSplit());
    EXPECT_EQ(a.durationInMovieTime(), b.durationInMovieTime());
    EXPECT_EQ(a.durationInFrames(), b.durationInFrames());
    EXPECT_EQ(a.categorization(), b.categorization());
    EXPECT_EQ(a.importOrdering(), b.importOrdering());
    EXPECT_EQ(a.keywordIds(), b.keywordIds());
    EXPECT_EQ(a.wasCaptured(), b.wasCaptured());
    EXPECT_EQ(a.isAnamorphic(), b.isAnamorphic());
}

// Archives the clip as the root object. ASSERT macros need a function returning void, so failures
// are only recorded here and the result may be null: callers assert on it before using it.
std::shared_ptr<RQVideoClip> roundTrip(const std::shared_ptr<RQVideoClip>& clip)
{
    QString error;
    const QByteArray data = platform::KeyedArchiver::archivedData(clip, &error);
    EXPECT_FALSE(data.isEmpty()) << error.toStdString();
    // The cast also gives null when the root decodes to an object of some other class.
    auto decoded =
        std::dynamic_pointer_cast<RQVideoClip>(platform::KeyedUnarchiver::unarchiveObject(data, &error));
    EXPECT_TRUE(decoded) << error.toStdString();
    return decoded;
}

} // namespace

TEST_F(RQVideoClipArchive, KeyedRoundTripKeepsEveryFieldAndTheTape)
{
    auto tape = std::make_shared<FakeTape>();
    auto clip = filledClip();
    // The link is made by hand in both directions: the clip names its tape, and the tape lists the
    // clip. The tape is then archived as the root, which puts both ends of the link in one
    // archive.
    clip->setVideoSource(tape);
    tape->clips.push_back(clip);
    QString error;
    const QByteArray data = platform::KeyedArchiver::archivedData(tape, &error);
    ASSERT_FALSE(data.isEmpty()) << error.toStdString();

    auto decodedTape =
        std::dynamic_pointer_cast<FakeTape>(platform::KeyedUnarchiver::unarchiveObject(data, &error));
    ASSERT_TRUE(decodedTape) << error.toStdString();
    // Must stop the test on failure, since front() on an empty vector is undefined.
    ASSERT_EQ(decodedTape->clips.size(), 1u);
    const auto decoded = decodedTape->clips.front();
    expectSameClip(*decoded, *clip);
    EXPECT_EQ(decoded->globallyUniqueId(), clip->globallyUniqueId());
    EXPECT_EQ(decoded->filesystemName(), "Clip 3");
    EXPECT_EQ(decoded->clipType(), 2);
    EXPECT_EQ(decoded->compressedMovieExtension(), "mp4");
    // Compares pointers: the clip has to refer to the very tape that was decoded, not to a second
    // copy of it.
    EXPECT_EQ(std::dynamic_pointer_cast<FakeTape>(decoded->videoSource()), decodedTape);

    // The clip's keys and value types as stored.
    const QVariantList objects = platform::PropertyList::read(data).toMap().value("$objects").toList();
    // "$objects" is a flat list that mixes strings, class entries and objects. Entries that are
    // not maps turn into an empty map, so they simply do not match.
    const auto stored = std::find_if(objects.begin(), objects.end(),
                                     [](const QVariant& o) { return o.toMap().contains("video-clip-name"); });
    ASSERT_NE(stored, objects.end());
    const QVariantMap keys = stored->toMap();
    EXPECT_EQ(keys.size(), 28); // 27 keys and $class
    // The clip's duration is a float, but the archive holds it as a real number, which reads back
    // as a double.
    EXPECT_EQ(keys.value("video-clip-duration-seconds").typeId(), QMetaType::Double);
    EXPECT_EQ(keys.value("video-clip-offset").toLongLong(), 1LL << 35);
    // Checks that the sign survives: -7 must not come back as a large positive number.
    EXPECT_EQ(keys.value("video-clip-import-ordering").toLongLong(), -7);
    EXPECT_EQ(keys.value("video-clip-is-anamorphic").typeId(), QMetaType::Bool);
}

// Archives the same clip twice with an offset of 0 and changes only the frame count in between, so
// the count alone decides between -1 and 0.
TEST_F(RQVideoClipArchive, WithoutFrameCountsTheOffsetInFramesIsNone)
{
    auto clip = RQVideoClip::create(); // the tape is not in the archive: no link
    clip->setOffsetInFrames(0);
    auto decoded = roundTrip(clip);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->offsetInFrames(), -1);
    EXPECT_FALSE(decoded->videoSource());
    clip->setDurationInFrames(100);
    decoded = roundTrip(clip);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->offsetInFrames(), 0);
}

// The fixture is written by Python's plistlib in the keyed-archive layout:
// a recording date in another time zone and 0/0 frame counts.
TEST_F(RQVideoClipArchive, ReadsAKeyedArchiveWrittenElsewhere)
{
    const QString python = QStandardPaths::findExecutable("python3");
    if (python.isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    // The folder and the archive in it are deleted when this object goes out of scope.
    QTemporaryDir dir;
    const QString path = dir.filePath("clip.archive");
    // add() appends a value and returns its index as a UID. Nested calls run first: the time
    // zone's class becomes UID(1), its name UID(2) and the zone itself UID(3). Index 0 holds
    // "$null", so UID(0) stands for an absent object. "NS.time" counts seconds from the start of
    // 2001 in UTC.
    const char* script = R"PY(
import plistlib, sys, datetime
from plistlib import UID
objects = ["$null"]
def add(value):
    objects.append(value)
    return UID(len(objects) - 1)
def cls(name, *chain):
    return add({"$classname": name, "$classes": [name, *chain, "NSObject"]})
utc = datetime.timezone.utc
recorded = datetime.datetime(2007, 7, 4, 12, 30, 15, tzinfo=utc)  # 21:30:15 in Tokyo
reference = datetime.datetime(2001, 1, 1, tzinfo=utc)
zone = add({"$class": cls("NSTimeZone"), "NS.name": add(sys.argv[2])})
date = add({"$class": cls("NSCalendarDate", "NSDate"), "NS.time": (recorded - reference).total_seconds(),
            "NS.timezone": zone, "NS.format": add("%Y-%m-%d %H:%M:%S %z")})
timecode = add({"$class": cls("RQTimecode"), "timecode-frames": 4, "timecode-hours": 1,
                "timecode-minutes": 2, "timecode-seconds": 3})
ids = add({"$class": cls("NSMutableArray", "NSArray"), "NS.objects": [add("K1"), add("K2")]})
clip = {"$class": cls("RQVideoClip", "RQBaseModel"), "video-clip-name": add("Fixture"), "video-tape": UID(0),
        "video-clip-duration-seconds": 12.5, "video-clip-size-in-bytes": 123456789012,
        "video-clip-date-recorded": date, "video-clip-date-imported": UID(0), "video-clip-description": UID(0),
        "video-clip-unique-id": add("00000007"), "video-clip-date-came-from-dv": True,
        "video-clip-path-to-original-clip": add("/videos/a.dv"), "video-clip-original-clip-creation-date": UID(0),
        "video-clip-timecode-in": timecode, "video-clip-timecode-out": UID(0), "video-clip-offset": 2**40,
        "video-clip-offset-in-frames": 0, "video-clip-has-been-split": False,
        "video-clip-duration-in-movie-time": 360000, "video-clip-duration-in-frames": 0,
        "video-clip-categorization": -1, "video-clip-import-ordering": 3,
        "video-clip-globally-unique-id": add("GUID-1"), "video-clip-keyword-ids": ids,
        "video-clip-was-captured": True, "video-clip-is-anamorphic": False, "video-clip-type": 1,
        "video-clip-filesystem-name": add("Clip 7"), "video-clip-compressed-movie-extension": UID(0)}
root = add(clip)
archive = {"$archiver": "NSKeyedArchiver", "$version": 100000, "$top": {"root": root}, "$objects": objects}
with open(sys.argv[1], "wb") as f:
    plistlib.dump(archive, f, fmt=plistlib.FMT_BINARY)
)PY";
    const QByteArray zone = otherZone();
    // Under "-c" the script sees the path as sys.argv[1] and the zone as sys.argv[2]. execute()
    // waits for the process to end and returns a negative number if it cannot start or crashes, so
    // the file is read only after a clean exit.
    ASSERT_EQ(QProcess::execute(python, {"-c", script, path, QString::fromLatin1(zone)}), 0);

    QString error;
    const auto clip = std::dynamic_pointer_cast<RQVideoClip>(
        platform::KeyedUnarchiver::unarchiveObjectWithFile(path, &error));
    ASSERT_TRUE(clip) << error.toStdString();
    EXPECT_EQ(clip->name(), "Fixture");
    EXPECT_FLOAT_EQ(clip->durationInSeconds(), 12.5f);
    EXPECT_EQ(clip->sizeInBytes(), 123456789012);
    // The wall-clock time of the zone it was stored in, now in the local zone.
    const QDateTime wallClock =
        QDateTime(QDate(2007, 7, 4), QTime(12, 30, 15), Qt::UTC).toTimeZone(QTimeZone(zone));
    // Stored as 12:30:15 UTC. With Asia/Tokyo the clip must show 21:30:15, with America/New_York
    // 08:30:15, both on July 4.
    EXPECT_EQ(clip->dateRecorded().date(), wallClock.date());
    EXPECT_EQ(clip->dateRecorded().time(), wallClock.time());
    // The clock reading is kept and the zone is dropped, so the instant itself moves when the two
    // zones have different offsets.
    EXPECT_EQ(clip->dateRecorded().timeSpec(), Qt::LocalTime);
    // The import date was written as UID(0), and a null object reads as an invalid date.
    EXPECT_FALSE(clip->dateImported().isValid());
    // The arguments run hours, minutes, seconds, frames, unlike the alphabetical key order in the
    // script.
    EXPECT_EQ(clip->timecodeIn(), RQTimecode(1, 2, 3, 4));
    EXPECT_FALSE(clip->timecodeOut());
    EXPECT_EQ(clip->offset(), 1LL << 40);
    // The file holds an offset of 0 next to a frame count of 0, which means that no offset in
    // frames is known.
    EXPECT_EQ(clip->offsetInFrames(), -1);
    EXPECT_EQ(clip->importOrdering(), 3);
    EXPECT_EQ(clip->keywordIds(), (QStringList{"K1", "K2"}));
    EXPECT_EQ(clip->globallyUniqueId(), "GUID-1");
    EXPECT_EQ(clip->clipType(), 1);
    EXPECT_EQ(clip->filesystemName(), "Clip 7");
    // The extension is null in the file, and "mov" takes its place.
    EXPECT_EQ(clip->compressedMovieExtension(), "mov");
    EXPECT_TRUE(clip->wasCaptured());
}

// Copies one clip's values into the older struct, reads that, and compares it with the same clip
// after a keyed round trip.
TEST_F(RQVideoClipArchive, TheOlderFormReadsLikeTheKeyedOne)
{
    const auto original = filledClip();
    // Both readers then give -1 for the offset. With the 100 frames from filledClip() the keyed
    // clip would keep 0 and 100, which the struct has no place for.
    original->setOffsetInFrames(0);
    original->setDurationInFrames(0); // the older form holds no frame counts
    RQVideoClipLegacyFields fields;
    fields.version = 6;
    fields.name = original->name();
    fields.durationInSeconds = original->durationInSeconds();
    fields.sizeInBytes = original->sizeInBytes();
    fields.dateRecorded = original->dateRecorded();
    fields.dateImported = original->dateImported();
    fields.clipDescription = original->clipDescription();
    fields.uniqueId = original->uniqueId();
    fields.dateCameFromDVFootage = original->dateCameFromDVFootage();
    fields.pathToOriginalClip = original->pathToOriginalClip();
    fields.originalClipCreationDate = original->originalClipCreationDate();
    fields.timecodeIn = original->timecodeIn();
    fields.timecodeOut = original->timecodeOut();
    fields.offset = original->offset();
    fields.hasBeenSplit = original->hasBeenSplit();
    fields.durationInMovieTime = original->durationInMovieTime();
    fields.categorization = original->categorization();
    fields.importOrdering = original->importOrdering();
    fields.globallyUniqueId = original->globallyUniqueId();
    fields.keywordIds = original->keywordIds();
    fields.wasCaptured = original->wasCaptured();
    fields.isAnamorphic = original->isAnamorphic();

    auto legacy = RQVideoClip::create();
    legacy->initWithLegacyFields(fields);
    const auto keyed = roundTrip(original);
    ASSERT_TRUE(keyed);
    // Compares the two decoded clips with each other, not with the original, which still has 0 as
    // its offset in frames.
    expectSameClip(*legacy, *keyed);
    EXPECT_EQ(legacy->offsetInFrames(), -1);
}

TEST_F(RQVideoClipArchive, OldCategorizationsBecomeKeywords)
{
    auto tape = std::make_shared<FakeTape>();
    // The converter has to go from the old number to a name and from the name to this keyword's
    // id, so id and name differ on purpose.
    tape->keywords->all = {std::make_shared<cliptest::FakeKeyword>("K-holiday", "Holiday")};
    // A converted clip ends with -1 and the keyword's id. When no keyword fits, the old number
    // stays, so the information is not lost.
    const struct {
        int version;
        qint16 categorization;
        qint16 expectedCategorization;
        QStringList expectedKeywords;
    } cases[] = {
        {3, 1, -1, {"K-holiday"}}, // "Holiday" has a keyword
        {3, 2, 2, {}},             // "Sports" has none
        {4, 1, 1, {}},             // newer archives are not converted
    };
    for (const auto& c : cases) {
        RQVideoClipLegacyFields fields;
        fields.version = c.version;
        // The keywords are looked up through the tape, so it has to be in the fields before the
        // clip is initialised.
        fields.tape = tape;
        fields.categorization = c.categorization;
        // Uses a foreign zone to show that this form, too, keeps the clock reading: 04:05:06 there
        // becomes 04:05:06 local time.
        fields.dateRecorded = QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6), QTimeZone(otherZone()));
        auto clip = RQVideoClip::create();
        clip->initWithLegacyFields(fields);
        // The version and categorization are printed on failure to tell which row of the table
        // broke.
        EXPECT_EQ(clip->categorization(), c.expectedCategorization) << c.version << " " << c.categorization;
        EXPECT_EQ(clip->keywordIds(), c.expectedKeywords) << c.version << " " << c.categorization;
        EXPECT_EQ(clip->dateRecorded().time(), QTime(4, 5, 6));
        EXPECT_EQ(clip->dateRecorded().timeSpec(), Qt::LocalTime);
    }
}
