/*
 * Runs the iMovie event generator over in-memory tapes with a fake writer and checks names,
 * eligibility, cancelling, error texts and the stored record. The fixture sends output to a
 * temporary events folder and listens to the progress, so results are read from the files below
 * events(), the listener's notices and the generation record. A test sets the tapes and then calls
 * runToEnd; cancelling is done from the writer's callbacks, while the run is under way. The record
 * file has one fixed path, so SetUp deletes it before a generator exists.
 */
#include "output/imovie/iMovieEventNaming.h"
#include "output/imovie/iMovieGenerationRecord.h"
#include "platform/FileCreationDate.h"
#include "tests/output/imovie/iMovieFixture.h"

#include <QStandardPaths>
#include <QTimeZone>

#include <sys/mount.h>

namespace {

// Only the date part shows in movie names; their time part comes from the timecode or a counter,
// not from this 10:00.
const QDateTime June12 = QDateTime(QDate(2007, 6, 12), QTime(10, 0, 0));

class iMovieEventGeneratorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QFile::remove(iMovieGenerationRecord::filePath());
        generator = std::make_unique<iMovieEventGenerator>();
        writer = std::make_shared<rqtest::FakeReferenceWriter>();
        generator->setReferenceWriter(writer);
        // Captured by value below, so the resolver does not depend on the fixture.
        const QString root = dir.filePath("events");
        generator->setEventsRootResolver([root](const QString&) { return root; });
        generator->addProgressListener(&listener);
    }
    // The generator is given the listener's address, and the listener is declared last and so
    // destroyed first. It has to be taken off before that.
    void TearDown() override { generator->removeProgressListener(&listener); }
    QString events() const { return dir.filePath("events"); }

    QTemporaryDir dir;
    std::unique_ptr<iMovieEventGenerator> generator;
    std::shared_ptr<rqtest::FakeReferenceWriter> writer;
    rqtest::RecordingListener listener;
};

TEST(iMovieEventNamingTest, FolderAndMovieNames)
{
    // A slash becomes a dash. A name of just one or two dots would mean the current or parent
    // folder, so its dots become dashes, while "../x" is an ordinary name once its slash is
    // replaced.
    const struct {
        const char* name;
        const char* safe;
    } folders[] = {{"Summer", "Summer"}, {"a/b", "a-b"},   {"", "Untitled"}, {".", "-"},
                   {"..", "--"},         {"../x", "..-x"}, {"a..b", "a..b"}};
    for (const auto& f : folders)
        EXPECT_EQ(iMovieEventNaming::safeFolderName(f.name), f.safe) << f.name;

    // The counter advances only for a clip without a timecode: the first call leaves it at 1, the
    // next two use 1 and 2. A timecode gives hours, minutes and seconds without frames, and a
    // missing date is replaced by now.
    int counter = 1;
    const QDateTime now(QDate(2020, 1, 2), QTime(3, 4, 5));
    EXPECT_EQ(iMovieEventNaming::referenceMovieName(June12, RQTimecode(0, 12, 34, 5), counter, now),
              "clip-2007-06-12 00;12;34");
    EXPECT_EQ(iMovieEventNaming::referenceMovieName(June12, std::nullopt, counter, now),
              "clip-2007-06-12 00;00;1");
    EXPECT_EQ(iMovieEventNaming::referenceMovieName({}, std::nullopt, counter, now),
              "clip-2020-01-02 00;00;2");

    // Names are counted per folder, so "/b" starts afresh. The "50%1" name looks like a
    // QString::arg placeholder and must come through unchanged.
    iMovieRunNames names;
    EXPECT_EQ(names.uniqueName("/a", "clip"), "clip");
    EXPECT_EQ(names.uniqueName("/a", "clip"), "clip (2)");
    EXPECT_EQ(names.uniqueName("/b", "clip"), "clip");
    EXPECT_EQ(names.uniqueName("/a", "clip"), "clip (3)");
    EXPECT_EQ(names.uniqueName("/a", "50%1"), "50%1");
    EXPECT_EQ(names.uniqueName("/a", "50%1"), "50%1 (2)");
}

TEST_F(iMovieEventGeneratorTest, EligibilityNeedsDatesAndOriginals)
{
    RQClipFileService::install();
    QFile dv(dir.filePath("a.dv"));
    ASSERT_TRUE(dv.open(QIODevice::WriteOnly));
    dv.close();
    auto withOriginal = [&](const RQVideoClipPtr& clip) {
        clip->setPathToOriginalClip(dv.fileName());
        clip->setOriginalClipCreationDate(platform::FileCreationDate::ofFile(dv.fileName()));
    };
    // One available original is enough: this tape passes although its second clip is offline.
    const auto good = rqtest::memoryTape("good");
    withOriginal(rqtest::datedClip(good, "a", June12));
    rqtest::datedClip(good, "offline", June12);
    // One clip without a date is enough to refuse the tape, even though both clips have an
    // original.
    const auto undated = rqtest::memoryTape("undated");
    withOriginal(rqtest::datedClip(undated, "a", June12));
    withOriginal(rqtest::addClip(undated, "no date"));
    const auto offline = rqtest::memoryTape("offline");
    rqtest::datedClip(offline, "a", June12);
    const auto empty = rqtest::memoryTape("empty");

    // The result maps a tape's id to the reason against it; a tape that can be generated has no
    // entry.
    const QMap<QString, QString> reasons =
        iMovieEventGenerator::checkIfCanGenerateClipsForTapes({good, undated, offline, empty});
    EXPECT_FALSE(reasons.contains(good->globallyUniqueId()));
    EXPECT_EQ(reasons.value(undated->globallyUniqueId()),
              "All clips need to have a recorded date before they can be generated fr iMovie");
    EXPECT_EQ(reasons.value(offline->globallyUniqueId()), "Tape has no original clips available");
    EXPECT_EQ(reasons.value(empty->globallyUniqueId()), "Tape has no original clips available");
}

TEST_F(iMovieEventGeneratorTest, GroupNamingWithTapePrefixAndTheRestInTheTapeFolder)
{
    const auto tape = rqtest::memoryTape("Summer");
    const auto beach1 = rqtest::datedClip(tape, "b1", June12, RQTimecode(0, 1, 2, 3));
    const auto beach2 = rqtest::datedClip(tape, "b2", June12, RQTimecode(0, 1, 2, 20)); // same second
    const auto loose = rqtest::datedClip(tape, "loose", June12, RQTimecode(0, 1, 2, 3));
    // The loose clip stays out of the group, so it goes to the folder named after the tape alone.
    rqtest::addGroup(tape, "Beach", {beach1, beach2});
    generator->setVideoTapes({tape});
    generator->setEventNameGeneratedFromGroupName(true);
    EXPECT_EQ(generator->numberOfClipsToProcess(), 3);
    rqtest::runToEnd(*generator);

    // Both beach clips become 00;01;02 because frames are not part of the name, so the second gets
    // " (2)". The loose clip has the same name but lies in another folder and needs no suffix.
    EXPECT_EQ(rqtest::filesBelow(events()),
              (QStringList{"Summer-Beach/clip-2007-06-12 00;01;02",
                           "Summer-Beach/clip-2007-06-12 00;01;02 (2)", "Summer/clip-2007-06-12 00;01;02"}));
    // Three clips and the closing notice.
    EXPECT_EQ(listener.notices.size(), 4);
    EXPECT_EQ(listener.notices.back(), "completed");
    const QVariantMap entry = generator->record().entry(tape->globallyUniqueId());
    EXPECT_EQ(entry.value("NumberClipsGenerated").toInt(), 3);
    QStringList folders = entry.value("GeneratedEventFolders").toStringList();
    // Sorted so that the check does not depend on the order in which folders were recorded.
    folders.sort();
    EXPECT_EQ(folders, (QStringList{events() + "/Summer", events() + "/Summer-Beach"}));
}

TEST_F(iMovieEventGeneratorTest, UnsafeNamesAndSameSecondClipsAcrossTapes)
{
    const auto slash = rqtest::memoryTape("a/b");
    rqtest::datedClip(slash, "x", June12, RQTimecode(0, 0, 0, 0));
    // Used as it stands, this name would lead to the folder above the events root.
    const auto up = rqtest::memoryTape("..");
    rqtest::datedClip(up, "y", June12, RQTimecode(0, 0, 0, 0));
    const auto twin = rqtest::memoryTape("a-b"); // lands in the same folder as "a/b"
    // Frame 1 falls in the same second as the clip from "a/b", so names have to be unique across
    // the tapes of a run, not just within one tape.
    rqtest::datedClip(twin, "z", June12, RQTimecode(0, 0, 0, 1));
    // Clips without a timecode take the counter instead, 1 and then 2, which is not padded to two
    // digits.
    rqtest::datedClip(twin, "untimed1", June12);
    rqtest::datedClip(twin, "untimed2", June12);
    generator->setVideoTapes({slash, up, twin});
    rqtest::runToEnd(*generator);

    EXPECT_EQ(rqtest::filesBelow(events()),
              (QStringList{"--/clip-2007-06-12 00;00;00", "a-b/clip-2007-06-12 00;00;00",
                           "a-b/clip-2007-06-12 00;00;00 (2)", "a-b/clip-2007-06-12 00;00;1",
                           "a-b/clip-2007-06-12 00;00;2"}));
    EXPECT_TRUE(QDir(dir.path()).entryList({"clip-*"}, QDir::Files).isEmpty()); // nothing above the root
}

TEST_F(iMovieEventGeneratorTest, CancelDuringTheSecondOfThreeTapes)
{
    std::vector<std::shared_ptr<RQVideoTape>> tapes;
    for (const char* name : {"one", "two", "three"}) {
        tapes.push_back(rqtest::memoryTape(name));
        rqtest::datedClip(tapes.back(), QString(name) + "1", June12, RQTimecode(0, 0, 1, 0));
        rqtest::datedClip(tapes.back(), QString(name) + "2", June12, RQTimecode(0, 0, 2, 0));
    }
    iMovieEventGenerator* target = generator.get();
    // The cancel arrives while two1 is being written. That clip is still finished and reported,
    // and the run stops before two2.
    writer->onWrite = [target](const iMovieClipJob& clip) {
        if (clip.name == "two1")
            target->cancel();
    };
    generator->setVideoTapes(tapes);
    rqtest::runToEnd(*generator);
    EXPECT_EQ(listener.notices,
              (QStringList{"generated one1", "generated one2", "generated two1", "cancelled"}));
    // A finished tape has its entry, the interrupted one counts the single clip it completed, and
    // the tape never reached has none.
    EXPECT_FALSE(generator->record().entry(tapes[0]->globallyUniqueId()).isEmpty());
    EXPECT_EQ(generator->record().entry(tapes[1]->globallyUniqueId()).value("NumberClipsGenerated").toInt(),
              1);
    EXPECT_TRUE(generator->record().entry(tapes[2]->globallyUniqueId()).isEmpty());

    // A later run from the same generator runs to its end.
    writer->onWrite = nullptr;
    // Cleared so that the last notice can only come from the second run.
    listener.notices.clear();
    generator->setVideoTapes({tapes[2]});
    rqtest::runToEnd(*generator);
    EXPECT_EQ(listener.notices.back(), "completed");
}

TEST_F(iMovieEventGeneratorTest, CancelIsNoticedAmongOfflineClipsAndFailuresAreListed)
{
    const auto tape = rqtest::memoryTape("Offline");
    for (int i = 0; i < 5; ++i)
        rqtest::datedClip(tape, QStringLiteral("c%1").arg(i), June12);
    iMovieEventGenerator* target = generator.get();
    // Reports each clip as offline, so nothing is written and the cancel must be noticed between
    // failures.
    writer->exists = [target](const iMovieClipJob& clip) {
        if (clip.name == "c1")
            target->cancel();
        return false;
    };
    generator->setVideoTapes({tape});
    rqtest::runToEnd(*generator);
    // Two failures and the cancel notice; the other three clips are not reported. This is an
    // assertion because the first notice is indexed below.
    ASSERT_EQ(listener.notices.size(), 3);
    EXPECT_EQ(listener.notices.back(), "cancelled");
    EXPECT_EQ(generator->errorsDuringGeneration().size(), 2);
    // The clip's name is cut from the first notice, two characters from position 7, so the test
    // does not fix which clip came first.
    EXPECT_EQ(generator->errorsDuringGeneration().first().toStdString(),
              "Tape: 'Offline', Clip: '" + listener.notices[0].mid(7, 2).toStdString() +
                  "' - Original clip is currently offline or does not exist");
}

TEST_F(iMovieEventGeneratorTest, RecordRoundTripKeepsTapesOutsideTheRun)
{
    // A fixed offset of 7200 seconds gives +0200 whatever time zone the machine uses.
    const QDateTime date(QDate(2008, 3, 4), QTime(5, 6, 7), QTimeZone(3600 * 2));
    EXPECT_EQ(iMovieGenerationRecord::dateText(date), "2008-03-04 05:06:07 +0200");
    EXPECT_EQ(iMovieGenerationRecord::dateFromText("2008-03-04 05:06:07 +0200"), date);
    // Unreadable text gives an invalid date, so callers have to check for one.
    EXPECT_FALSE(iMovieGenerationRecord::dateFromText("yesterday").isValid());

    // Written before the new generator is made, so that its run finds an entry for a tape it does
    // not process.
    iMovieGenerationRecord earlier;
    earlier.setEntry("OTHER-TAPE", date, {"/x/y"}, 7);
    ASSERT_TRUE(earlier.write());

    const auto tape = rqtest::memoryTape("T");
    rqtest::datedClip(tape, "a", June12, RQTimecode(0, 0, 1, 0));
    // The fixture's generator was made before that record was written, so a new one is used.
    auto fresh = std::make_unique<iMovieEventGenerator>();
    fresh->setReferenceWriter(writer);
    fresh->setEventsRootResolver([this](const QString&) { return events(); });
    fresh->setVideoTapes({tape});
    rqtest::runToEnd(*fresh);

    // Read from disk rather than from the generator, so this checks what was saved. The other tape
    // keeps its 7 clips, and its single folder counts as one event.
    const iMovieGenerationRecord read = iMovieGenerationRecord::read();
    EXPECT_EQ(read.numberOfClipsGenerated("OTHER-TAPE"), "7");
    EXPECT_EQ(read.numberOfEventsGenerated("OTHER-TAPE"), "1");
    EXPECT_EQ(read.numberOfClipsGenerated(tape->globallyUniqueId()), "1");
    EXPECT_NE(fresh->lastGeneratedStringForTape(*tape), "never");
    // An unknown tape is no error: the date text falls back to "never".
    EXPECT_EQ(read.lastGeneratedString("NO-SUCH-TAPE"), "never");
    EXPECT_EQ(read.numberOfEventsGenerated("NO-SUCH-TAPE"), "");
}

TEST_F(iMovieEventGeneratorTest, EventsRootIsTheVideosFolderOrTheTopOfAnotherVolume)
{
    const QString movies = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    EXPECT_EQ(iMovieEventGenerator::defaultEventsRoot(QDir::homePath() + "/clips/a.dv"),
              movies + "/iMovie Events.localized");
    // Mounting a tmpfs here turns the folder into a volume of its own. Where mounting is not
    // permitted, the rest of the test is skipped.
    QTemporaryDir volume;
    const QByteArray mountPoint = volume.path().toLocal8Bit();
    if (mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here";
    // Only the folder is created; a.dv itself does not exist, so the root must be found without
    // the file.
    QDir().mkpath(volume.filePath("footage"));
    EXPECT_EQ(iMovieEventGenerator::defaultEventsRoot(volume.filePath("footage/a.dv")),
              volume.path() + "/iMovie Events.localized");
    // Unmounted before volume is destroyed, as its folder cannot be removed while it is a mount
    // point.
    umount(mountPoint.constData());
}

} // namespace
