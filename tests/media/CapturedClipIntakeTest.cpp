/*
 * Checks how captured DV files become clips of a tape in two steps: preparation returns a named
 * clip the tape does not hold yet, and finishing reads the file and adds the clip. The tests work
 * on a real catalog and on DV files written to a temporary folder. What is read from a file comes
 * through one reader installed for the whole process, so setup installs the real one, a test may
 * replace it before finishing a clip, and teardown removes it.
 */
#include "catalog/model/RQDVFileReader.h"
#include "catalog/model/RQVideoClip.h"
#include "catalog/model/RQVideoTape.h"
#include "media/RQDVMovieFileReader.h"
#include "tests/catalog/CatalogFixture.h"
#include "tests/support/dv/DVFixture.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using rqtest::DVFixture;

namespace {

class CapturedClipIntake : public testing::Test {
protected:
    void SetUp() override
    {
        RQDVMovieFileReader::install();
        fixture.open();
        tape = fixture.addTape("Capture", 2); // import orderings -1: highest is 0
        // Raises the tape's highest import ordering from 0 to 7, so the next three clips are
        // expected at 8, 9 and 10.
        tape->allClips().front()->setImportOrdering(7);
    }
    // Runs after every test, so a reader that a test installed does not carry over into the next
    // one.
    void TearDown() override { RQDVFileReader::install(nullptr); }

    // Writes a raw DV file of ten frames. The index sets the seconds of the starting timecode, so
    // index 3 starts at 1:00:03:00, and only index 2 is widescreen.
    QString writeDV(int index, const QDateTime& start)
    {
        DVFixture dv;
        dv.widescreen = index == 2;
        dv.recordings = {{10, start, rqtest::DVTimecodeValue{1, 0, index, 0}}};
        const QString path = QDir(captures.path()).filePath(QStringLiteral("capture %1.dv").arg(index));
        dv.writeRaw(path);
        return path;
    }

    rqtest::CatalogFixture fixture;
    std::shared_ptr<RQVideoTape> tape;
    QTemporaryDir captures;
};

TEST_F(CapturedClipIntake, PreparedClipsJoinTheTapeWhenFinished)
{
    const QDateTime imported = QDateTime::currentDateTime();
    const QVariantMap info{{"timecode_in", QVariant::fromValue(RQTimecode(1, 0, 1, 0))},
                           {"timecode_out", QVariant::fromValue(RQTimecode(45, 85, 85, 0))}, // no timecode
                           {"anamorphic", true}};
    std::vector<std::shared_ptr<RQVideoClip>> prepared;
    for (int i = 1; i <= 3; ++i) {
        const QDateTime start(QDate(2005, 8, i), QTime(10, 0), Qt::LocalTime);
        prepared.push_back(tape->prepareToAddCapturedClipFromPath(writeDV(i, start), imported,
                                                                  i == 1 ? info : QVariantMap()));
    }
    // Named at preparation from the tape's counter (the tape's named clips took no number).
    EXPECT_EQ(prepared[0]->name(), "Clip 1");
    EXPECT_EQ(prepared[2]->name(), "Clip 3");
    EXPECT_EQ(prepared[0]->timecodeIn(), RQTimecode(1, 0, 1, 0));
    EXPECT_FALSE(prepared[0]->timecodeOut());
    EXPECT_TRUE(prepared[0]->isAnamorphic());
    EXPECT_TRUE(prepared[0]->wasCaptured());
    EXPECT_FALSE(prepared[1]->timecodeIn());
    // Preparation alone leaves the tape with the two clips from setup.
    EXPECT_EQ(tape->allClips().size(), 2u);

    for (const auto& clip : prepared) {
        QString error;
        EXPECT_TRUE(tape->finishAddingCapturedClip(clip, &error)) << error.toStdString();
    }
    EXPECT_EQ(tape->allClips().size(), 5u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto& clip = prepared[size_t(i)];
        EXPECT_EQ(clip->videoSource().get(), static_cast<RQClipOwner*>(tape.get()));
        EXPECT_EQ(clip->importOrdering(), 8 + i);
        EXPECT_EQ(clip->dateRecorded(), QDateTime(QDate(2005, 8, i + 1), QTime(10, 0), Qt::LocalTime));
        EXPECT_TRUE(clip->dateCameFromDVFootage());
        EXPECT_EQ(clip->timecodeIn(), RQTimecode(1, 0, i + 1, 1)); // the file's own, from frame 2
        EXPECT_EQ(clip->timecodeOut(), RQTimecode(1, 0, i + 1, 9));
        // Only the second file was written as widescreen. The first clip was prepared as
        // anamorphic, so this also shows that finishing lets the file's value win.
        EXPECT_EQ(clip->isAnamorphic(), i == 1);
        EXPECT_EQ(clip->clipType(), 2);
        EXPECT_EQ(clip->durationInFrames(), 10);
        EXPECT_FALSE(clip->clipImage().isNull());
    }
}

// Returns preset values for any file that exists, so a test can choose a date without writing it
// into DV footage, and fails with "gone" for a missing one.
class FixedReader : public RQDVFileReader {
public:
    std::optional<Values> read(const QString& path, QString* error) override
    {
        if (!QFileInfo(path).isFile()) {
            *error = "gone";
            return std::nullopt;
        }
        return values;
    }
    Values values;
};

TEST_F(CapturedClipIntake, MisreadDatesAndMissingFilesAreNotTaken)
{
    auto reader = std::make_shared<FixedReader>();
    // A recording date in the far future counts as misread: the clip still joins the tape, but
    // without a date.
    reader->values.dateRecorded = QDateTime(QDate(2070, 1, 1), QTime(12, 0), Qt::LocalTime);
    RQDVFileReader::install(reader);
    const QString path = writeDV(1, {});
    auto clip = tape->prepareToAddCapturedClipFromPath(path, QDateTime::currentDateTime(), {});
    ASSERT_TRUE(tape->finishAddingCapturedClip(clip));
    EXPECT_FALSE(clip->dateRecorded().isValid());
    EXPECT_FALSE(clip->dateCameFromDVFootage());

    // A file that went away is reported, and its clip stays out of the tape.
    auto lost = tape->prepareToAddCapturedClipFromPath(path, QDateTime::currentDateTime(), {});
    // Removed between the two steps, so preparation still had its file and the failure arises in
    // finishing.
    QFile::remove(path);
    QString error;
    EXPECT_FALSE(tape->finishAddingCapturedClip(lost, &error));
    EXPECT_TRUE(error.contains(path) && error.contains("gone")) << error.toStdString();
    EXPECT_EQ(lost->videoSource(), nullptr);

    tape->setEditable(false);
    EXPECT_EQ(tape->prepareToAddCapturedClipFromPath(path, QDateTime::currentDateTime(), {}), nullptr);
}

} // namespace
