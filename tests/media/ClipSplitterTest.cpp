#include "catalog/files/RQClipFileService.h"
#include "catalog/files/RQClipFiles.h"
#include "catalog/model/RQClipGroup.h"
#include "media/RQClipMovies.h"
#include "media/RQClipSplitter.h"
#include "media/RQVideoClipMovies.h"
#include "platform/FileCreationDate.h"
#include "tests/catalog/CatalogFixture.h"
#include "tests/support/dv/DVFixture.h"

#include <gtest/gtest.h>

#include <stdexcept>

using rqtest::DVFixture;
using rqtest::DVTimecodeValue;

namespace {

constexpr int kFrames = 40;

// A group that refuses new clips once armed, to make a split fail half-way.
class RefusingClipGroup : public RQClipGroup {
public:
    void addToClips(const RQVideoClipPtr& clip) override
    {
        if (armed)
            throw std::runtime_error("refused");
        RQClipGroup::addToClips(clip);
    }
    bool armed = false;
};

// A catalog with one tape holding one clip "Beach" of a 40-frame PAL DV file
// (time scale 25, one tick a frame) whose timecode starts at 00:00:10:00; the
// clip is in a clip group of the tape.
class ClipSplit : public ::testing::Test {
protected:
    void SetUp() override
    {
        RQClipFileService::install(); // as the application does
        fixture.open();
        tape = fixture.addTape(QStringLiteral("Tape"), 0);
        group = std::make_shared<RefusingClipGroup>();
        tape->addToClipContainers(group);
        dvPath = QDir::home().filePath(QStringLiteral("Footage/beach.dv"));
        QDir().mkpath(QFileInfo(dvPath).path());
        DVFixture dv;
        dv.recordings = {{kFrames, QDateTime(QDate(2005, 8, 1), QTime(15, 0), Qt::LocalTime),
                          DVTimecodeValue{0, 0, 10, 0}}};
        dv.writeRaw(dvPath);
        frameSize = dv.frameSize();
        clip = addClip(QStringLiteral("Beach"), dvPath);
        group->addToClips(clip);
        finish();
    }

    RQVideoClipPtr addClip(const QString& name, const QString& path)
    {
        auto added = rqtest::makeClip(name, rqtest::clipDate(9));
        added->setFilesystemName(name);
        added->setPathToOriginalClip(path);
        added->setOriginalClipCreationDate(platform::FileCreationDate::ofFile(path, false));
        added->setDurationInSeconds(float(kFrames) / 25);
        tape->addToClips(added);
        return added;
    }

    void finish()
    {
        rqtest::CatalogFixture::finishPass();
        fixture.undo->removeAllActions();
    }

    // How often each sample of the DV file is played by the clips' movies.
    std::vector<int> timesPlayed(const RQVideoClipList& clips) const
    {
        std::vector<int> counts(kFrames, 0);
        for (const auto& each : clips) {
            const RQMoviePtr movie = RQClipMovies::sourceMovie(*each);
            EXPECT_TRUE(movie) << each->name().toStdString();
            for (int n = 1; movie && n <= movie->sampleCount(); ++n)
                ++counts.at(movie->sample(n)->position / frameSize);
        }
        return counts;
    }

    static void expectFrames(const RQVideoClip& c, qint32 offset, qint32 duration)
    {
        SCOPED_TRACE(c.name().toStdString());
        EXPECT_EQ(c.offsetInFrames(), offset);
        EXPECT_EQ(c.durationInFrames(), duration);
    }

    rqtest::CatalogFixture fixture;
    std::shared_ptr<RQVideoTape> tape;
    std::shared_ptr<RefusingClipGroup> group;
    QString dvPath;
    int frameSize = 0;
    RQVideoClipPtr clip;
};

} // namespace

TEST(ClipSplitRules, NamesOfNewClips)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Beach", "Beach/1"}, {"Beach/1", "Beach/2"},       {"Beach/x", "Beach/1"},
        {"a/b/9", "a/b/10"},  {"Beach/", "Beach/1"},        {"Beach/ 2nd", "Beach/3"},
        {"", "/1"},           {"50%2 off/1", "50%2 off/2"}, {"Party %1", "Party %1/1"},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(RQClipSplitter::newClipName(name), expected) << name;
}

TEST(ClipSplitRules, FrameCounts)
{
    struct Case {
        qint32 offset, duration, segmentFrames, f;
        RQClipSplitter::FrameSplit expected;
    };
    const Case cases[] = {
        {100, 300, 300, 120, {100, 120, 220, 180}}, // a clip with an offset splits exactly
        {100, 300, 250, 120, {100, 120, 220, 180}}, // the stored duration counts, not a short file
        {-1, 0, 40, 16, {2, 16, 18, 24}},           // no offset: the movie starts at frame 2
        {1, 40, 40, 10, {2, 10, 12, 30}},           // frame 1 is clamped to the movie's start
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        EXPECT_EQ(RQClipSplitter::frameSplit(c.offset, c.duration, c.segmentFrames, c.f), c.expected);
    }
    EXPECT_EQ(RQClipSplitter::convertTime(360, 600, 25), 15);
    EXPECT_EQ(RQClipSplitter::convertTime(359, 600, 25), 14);
}

TEST_F(ClipSplit, ClipsPlayEveryFrameOnceAfterSplits)
{
    const RQVideoClipPtr second = RQClipSplitter::splitClip(clip, RQClipMovies::sourceMovie(*clip), 15);
    ASSERT_TRUE(second);
    // A split clip with an offset splits again.
    const RQVideoClipPtr third = RQClipSplitter::splitClip(second, RQClipMovies::sourceMovie(*second), 10);
    ASSERT_TRUE(third);

    EXPECT_EQ(timesPlayed({clip, second, third}), std::vector<int>(kFrames, 1));
    expectFrames(*clip, 2, 16);
    expectFrames(*second, 18, 11);
    expectFrames(*third, 29, 13);
    EXPECT_EQ(clip->name(), "Beach");
    EXPECT_EQ(second->name(), "Beach/1");
    EXPECT_EQ(third->name(), "Beach/2");
    EXPECT_EQ(tape->allClips().size(), 3u);
    EXPECT_EQ(group->allClips().size(), 3u);
    for (const auto& c : {clip, second, third}) {
        EXPECT_TRUE(c->hasBeenSplit());
        EXPECT_EQ(c->pathToOriginalClip(), dvPath);
        EXPECT_FALSE(c->clipImage().isNull());
    }
    // Properties come from each clip's own stretch (the first frame's info
    // is read from its second frame).
    EXPECT_EQ(clip->timecodeIn(), (RQTimecode(0, 0, 10, 1)));
    EXPECT_EQ(clip->timecodeOut(), (RQTimecode(0, 0, 10, 15)));
    EXPECT_EQ(second->timecodeIn(), (RQTimecode(0, 0, 10, 17)));
    EXPECT_EQ(third->timecodeOut(), (RQTimecode(0, 0, 11, 14)));
    EXPECT_FLOAT_EQ(third->durationInSeconds(), 13.0f / 25);
    EXPECT_EQ(third->sizeInBytes(), 13 * frameSize);
    EXPECT_TRUE(third->dateCameFromDVFootage());
}

TEST_F(ClipSplit, SplitAtThePreviewsTimeUndoesAndRedoes)
{
    const QString preview = RQClipFiles::compressedMoviePath(*clip);
    rqtest::writeBytes(preview, "preview");
    ASSERT_TRUE(RQClipFiles::hasClipBeenCompressed(*clip));
    // The preview plays at another time scale: 15 DV frames are 360 ticks of 600.
    const RQMoviePtr source = RQClipMovies::sourceMovie(*clip);
    const RQMoviePtr onScreen = RQMovie::create(600);
    onScreen->appendSegment(*source, 0, source->duration());

    const RQVideoClipPtr second = RQClipSplitter::splitClip(clip, onScreen, 360);
    ASSERT_TRUE(second);
    expectFrames(*clip, 2, 16);
    expectFrames(*second, 18, 24);
    // The whole former clip's preview no longer counts, plays or stays.
    const QStringList marked = fixture.catalog->filesToRemoveWhenQuitting();
    ASSERT_EQ(marked.size(), 1);
    EXPECT_EQ(rqtest::fileBytes(marked[0]), "preview");
    EXPECT_FALSE(RQClipFiles::hasClipBeenCompressed(*clip));
    rqtest::CatalogFixture::finishPass();
    EXPECT_EQ(fixture.undo->undoActionName(), "Clip Split");

    fixture.undo->undo();
    EXPECT_EQ(tape->allClips(), RQVideoClipList{clip});
    EXPECT_EQ(group->allClips(), RQVideoClipList{clip});
    expectFrames(*clip, -1, 0);
    EXPECT_FALSE(clip->hasBeenSplit());
    EXPECT_FLOAT_EQ(clip->durationInSeconds(), float(kFrames) / 25);
    EXPECT_FALSE(fixture.catalog->filesToRemoveWhenQuitting().contains(marked[0]));
    EXPECT_EQ(rqtest::fileBytes(preview), "preview");
    EXPECT_EQ(RQClipMovies::sourceMovie(*clip)->sampleCount(), kFrames);

    fixture.undo->redo();
    EXPECT_EQ(tape->allClips().size(), 2u);
    EXPECT_EQ(group->allClips().size(), 2u);
    expectFrames(*clip, 2, 16);
    expectFrames(*second, 18, 24);
    EXPECT_TRUE(fixture.catalog->filesToRemoveWhenQuitting().contains(marked[0]));
    EXPECT_EQ(timesPlayed({clip, second}), std::vector<int>(kFrames, 1));

    fixture.catalog->removeFlaggedFiles();
    EXPECT_FALSE(QFileInfo::exists(marked[0]));
    EXPECT_FALSE(QFileInfo::exists(preview));
}

TEST_F(ClipSplit, RefusedSplitsChangeNothing)
{
    const RQMoviePtr movie = RQClipMovies::sourceMovie(*clip);
    EXPECT_FALSE(RQClipSplitter::splitClip(clip, movie, 0));
    EXPECT_FALSE(RQClipSplitter::splitClip(clip, movie, movie->duration()));
    // Inside the last frame: the new clip would be empty.
    EXPECT_FALSE(RQClipSplitter::splitClip(clip, movie, movie->duration() - 1));
    QFile::remove(dvPath);
    EXPECT_FALSE(RQClipSplitter::splitClip(clip, movie, 15));

    EXPECT_EQ(tape->allClips().size(), 1u);
    expectFrames(*clip, -1, 0);
    EXPECT_FALSE(fixture.undo->canUndo());
}

TEST_F(ClipSplit, AFailedSplitIsRolledBack)
{
    group->armed = true;
    EXPECT_FALSE(RQClipSplitter::splitClip(clip, RQClipMovies::sourceMovie(*clip), 15));

    EXPECT_EQ(tape->allClips(), RQVideoClipList{clip});
    EXPECT_EQ(group->allClips(), RQVideoClipList{clip});
    expectFrames(*clip, -1, 0);
    EXPECT_FALSE(clip->hasBeenSplit());
    EXPECT_EQ(clip->name(), "Beach");
    EXPECT_EQ(RQClipMovies::sourceMovie(*clip)->sampleCount(), kFrames);
    rqtest::CatalogFixture::finishPass();
    EXPECT_FALSE(fixture.undo->canUndo());
}
