// A saved tape read back field for field by GNUstep's NSKeyedUnarchiver,
// written apart from this project (tests/support/gnustep).
#include "catalog/model/RQClipGroup.h"
#include "catalog/model/RQTimecode.h"
#include "tests/catalog/CatalogFixture.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace rqtest;

namespace {

// Runs the checker program on the archive and turns each line it prints into one entry, split at
// the first '=' so that a value may hold further '=' signs: "a=b=c" gives key "a" and value "b=c".
// Built without RQ_GNUSTEP_CHECK, it returns an empty map and leaves *errors as it was.
QMap<QString, QString> readWithGNUstep(const QString& archive, QString* errors)
{
#ifdef RQ_GNUSTEP_CHECK
    QProcess check;
    check.start(QStringLiteral(RQ_GNUSTEP_CHECK), {archive});
    check.waitForFinished(60000);
    *errors = QString::fromUtf8(check.readAllStandardError());
    QMap<QString, QString> fields;
    for (const QString& line :
         QString::fromUtf8(check.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
        fields.insert(line.section('=', 0, 0), line.section('=', 1));
    // A failing exit code is added to the error text, so the caller's one check for empty errors
    // also catches a checker that fails without printing anything.
    if (check.exitCode() != 0)
        errors->append(QStringLiteral(" (exit %1)").arg(check.exitCode()));
    return fields;
#else
    Q_UNUSED(archive);
    Q_UNUSED(errors);
    return {};
#endif
}

// Seconds since the start of 2001 in UTC, the reference date NSDate counts from. For the clip
// below, 09:30 in Berlin's summer time is 07:30 UTC, 1277 days and 27000 seconds later, which
// gives 110359800.
double referenceSeconds(const QDateTime& date)
{
    return double(date.toMSecsSinceEpoch() -
                  QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch()) /
           1000.0;
}

} // namespace

TEST(TapeArchiveGNUstep, EveryFieldReadsBackWithItsZoneData)
{
#ifndef RQ_GNUSTEP_CHECK
    GTEST_SKIP() << "GNUstep is not installed";
#endif
    CatalogFixture f;
    f.open();
    const auto tape = f.addTape("Summer", 0);
    tape->setSourceDescription("Beach and hills");
    tape->setNewClipNamePrefix("Trip");
    tape->setAllClipsImported(true);
    tape->setVideoTapeType(RQVideoTape::possibleTapeTypes().last());
    tape->setAllowsDVDatesToBeEditable(true);
    // A named zone rather than a fixed offset, because the test also expects the zone's name and
    // its data in the archive.
    const QDateTime recorded(QDate(2004, 7, 1), QTime(9, 30), QTimeZone("Europe/Berlin"));
    auto clip = makeClip("Waves", recorded);
    clip->setClipDescription("Sea & sand");
    // 12.5 has an exact binary form, so it prints as "12.5" whether it is held as float or double.
    clip->setDurationInSeconds(12.5f);
    // Above 2147483647, so a size cut to 32 signed bits on the way would show.
    clip->setSizeInBytes(3000000000LL);
    clip->setTimecodeIn(RQTimecode(0, 1, 2, 3));
    clip->setTimecodeOut(RQTimecode(0, 1, 14, 18));
    clip->setWasCaptured(true);
    clip->setAnamorphic(true);
    clip->setClipType(2);
    clip->setOffsetInFrames(7);
    clip->setDurationInFrames(300);
    clip->setHasBeenSplit(true);
    clip->setPathToOriginalClip("/home/ann/Movies/Waves.dv");
    tape->addToClips(clip);
    auto group = std::make_shared<RQClipGroup>();
    group->setName("Shore");
    tape->addToClipContainers(group);
    group->addToClips(clip);
    f.finishPass();
    const QString clipId = clip->globallyUniqueId();
    // With an empty type the later comparison of tape.type would prove nothing.
    ASSERT_FALSE(tape->internalTapeType().isEmpty());
    ASSERT_TRUE(tape->save());

    QString errors;
    const auto fields =
        readWithGNUstep(QDir(tape->videoSourcePath()).filePath("cataloged_tape.data"), &errors);
    ASSERT_TRUE(errors.isEmpty()) << errors.toStdString();
    // Output can be empty without any error text. Stopping here tells that case apart from a
    // single missing field.
    ASSERT_FALSE(fields.isEmpty()) << "the checker gave no answer";
    const QString c = "clip." + clip->uniqueId();
    // The ".recorded" value is just the start of what the checker prints and ends at the last '|',
    // as the length of the zone data varies with the installed zone file. The other values must
    // match in full.
    const std::vector<std::pair<QString, QString>> expected = {
        {"tape.name", "Summer"},
        {"tape.description", "Beach and hills"},
        {"tape.prefix", "Trip"},
        {"tape.allImported", "1"},
        {"tape.editable", "1"},
        {"tape.guid", tape->globallyUniqueId()},
        {"tape.nextClipNumber", QString::number(tape->nextClipNumber())},
        {"tape.clips", "1"},
        {"tape.groups", "1"},
        {"tape.type", tape->internalTapeType()},
        {"tape.allowsDVDates", "1"},
        {"group.Shore.parent", "yes"},
        {"group.Shore.clips", "1"},
        {c + ".name", "Waves"},
        {c + ".tape", "yes"},
        {c + ".description", "Sea & sand"},
        {c + ".duration", "12.5"},
        {c + ".size", "3000000000"},
        {c + ".recorded",
         QStringLiteral("%1|Europe/Berlin|%Y-%m-%d %H:%M:%S %z|").arg(referenceSeconds(recorded), 0, 'f', 0)},
        {c + ".in", "00:01:02;03"},
        {c + ".out", "00:01:14;18"},
        {c + ".offsetFrames", "7"},
        {c + ".durationFrames", "300"},
        {c + ".split", "1"},
        {c + ".captured", "1"},
        {c + ".anamorphic", "1"},
        {c + ".type", "2"},
        {c + ".original", "/home/ann/Movies/Waves.dv"},
        {c + ".fsname", clip->filesystemName().isEmpty() ? "(nil)" : clip->filesystemName()},
        {c + ".guid", clipId.isEmpty() ? "(nil)" : clipId},
    };
    for (const auto& [key, value] : expected) {
        // Looking up an absent key in the const map gives an empty string, so presence is tested
        // first to report a missing field as such.
        ASSERT_TRUE(fields.contains(key)) << key.toStdString();
        // The zone's data length ends the date field; it is the zone file's size.
        if (key.endsWith(".recorded")) {
            EXPECT_TRUE(fields[key].startsWith(value)) << fields[key].toStdString();
            // Split at '|', the parts are 0 seconds, 1 zone name, 2 format and 3 data length. A
            // missing or non-numeric length converts to 0 and fails here.
            EXPECT_GT(fields[key].section('|', 3).toInt(), 0) << "the zone's data was not read";
        } else {
            EXPECT_EQ(fields[key], value) << key.toStdString();
        }
    }
}
