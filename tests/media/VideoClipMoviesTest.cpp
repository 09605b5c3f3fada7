/*
 * Checks which file a clip's movie is taken from, its DV original or its compressed preview, for
 * single clips and for several joined into one. The originals differ in length and every preview
 * has 5 frames, so a frame count alone tells which files were used. Tests delete an original to
 * force the other choice or a failure. The last test rereads a clip's metadata from its DV file
 * and compares it with what the fixture wrote there.
 */
#include "catalog/files/RQClipFiles.h"
#include "catalog/support/Prefs.h"
#include "media/RQClipMovies.h"
#include "media/RQMovieCreationException.h"
#include "media/RQVideoClipMovies.h"
#include "platform/FileCreationDate.h"
#include "tests/catalog/CatalogFixture.h"
#include "tests/support/dv/DVFixture.h"

#include <gtest/gtest.h>

using rqtest::DVFixture;
using rqtest::DVTimecodeValue;

namespace {

// Clips of one tape, each with a raw DV file of its own length and, when
// asked, a preview (a QuickTime movie of 5 frames) in the tape folder.
class ClipMovies : public ::testing::Test {
protected:
    void SetUp() override
    {
        fixture.open();
        tape = fixture.addTape(QStringLiteral("Tape"), 0);
    }

    // The DV file is written first because the clip's creation date is read from it. The clip
    // joins the tape before its preview path is asked for, as that path lies in the tape's folder.
    RQVideoClipPtr addClip(const QString& name, int frames, bool preview)
    {
        const QString path = QDir::home().filePath(QStringLiteral("Footage/%1.dv").arg(name));
        QDir().mkpath(QFileInfo(path).path());
        DVFixture dv;
        dv.recordings = {
            {frames, QDateTime(QDate(2005, 8, 1), QTime(15, 0), Qt::LocalTime), DVTimecodeValue{1, 0, 0, 0}}};
        dv.writeRaw(path);
        auto clip = rqtest::makeClip(name);
        clip->setFilesystemName(name);
        clip->setPathToOriginalClip(path);
        clip->setOriginalClipCreationDate(platform::FileCreationDate::ofFile(path, false));
        tape->addToClips(clip);
        if (preview) {
            DVFixture small;
            small.recordings.front().frames = 5;
            small.writeQuickTime(RQClipFiles::compressedMoviePath(*clip));
        }
        return clip;
    }

    // -1 stands for no movie at all, which keeps it apart from an empty movie with 0 frames.
    static int frames(const RQMoviePtr& movie) { return movie ? movie->sampleCount() : -1; }

    rqtest::CatalogFixture fixture;
    std::shared_ptr<RQVideoTape> tape;
};

} // namespace

TEST_F(ClipMovies, CombinedMoviesUseTheKindEveryClipHas)
{
    const auto a = addClip("A", 12, true);
    const auto b = addClip("B", 8, true);
    const auto c = addClip("C", 6, false);

    bool usedDV = false;
    // Both originals exist, so they win over the previews: 12 + 8 = 20 frames. The previews would
    // give 5 + 5 = 10.
    EXPECT_EQ(frames(RQVideoClipMovies::movieForClips({a, b}, &usedDV)), 20);
    EXPECT_TRUE(usedDV);
    EXPECT_EQ(frames(RQVideoClipMovies::compressedMovieForClips({a, b})), 10);
    EXPECT_EQ(frames(RQVideoClipMovies::dvMovieForClips({a, b, c})), 26);

    // Without this file b has only its preview. The general call falls back to previews for both
    // clips, while the call that insists on DV throws.
    QFile::remove(b->pathToOriginalClip());
    EXPECT_EQ(frames(RQVideoClipMovies::movieForClips({a, b}, &usedDV)), 10);
    EXPECT_FALSE(usedDV);
    EXPECT_THROW(RQVideoClipMovies::dvMovieForClips({a, b}), RQMovieCreationException);
    try {
        // b now has only a preview and c only a DV file, so neither kind covers both clips.
        RQVideoClipMovies::movieForClips({b, c});
        ADD_FAILURE() << "no common movie kind";
    } catch (const RQMovieCreationException& e) {
        EXPECT_EQ(e.reason(), "The selected clips don't have a common movie format.");
    }

    // One clip plays its own movie, or nothing; no clips an empty movie.
    EXPECT_EQ(frames(RQVideoClipMovies::dvMovieForClips({a})), 12);
    EXPECT_EQ(RQVideoClipMovies::dvMovieForClips({b}), nullptr);
    // The result must be a real movie with 0 frames; a null one would count as -1.
    EXPECT_EQ(frames(RQVideoClipMovies::movieForClips({}, &usedDV)), 0);
}

TEST_F(ClipMovies, TheMovieToPlayFollowsThePreference)
{
    const auto both = addClip("A", 12, true);
    const auto dvOnly = addClip("B", 8, false);
    struct Case {
        bool previewFirst;
        RQVideoClipPtr clip;
        int frames;
        bool isDV;
    };
    const Case cases[] = {
        {false, both, 12, true}, {true, both, 5, false}, {true, dvOnly, 8, true}, {false, dvOnly, 8, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip->name().toStdString() + (c.previewFirst ? " preview first" : " DV first"));
        Prefs::sharedPrefs().setAlwaysPlayCompressedClipsIfAvailable(c.previewFirst);
        // Starts as the opposite of the expected value, so the check passes only if the call sets
        // the flag.
        bool isDV = !c.isDV;
        EXPECT_EQ(frames(RQClipMovies::movieToPlayAndIsDV(*c.clip, &isDV)), c.frames);
        EXPECT_EQ(isDV, c.isDV);
    }
    QFile::remove(dvOnly->pathToOriginalClip());
    Prefs::sharedPrefs().setAlwaysPlayCompressedClipsIfAvailable(true);
    bool isDV = false;
    EXPECT_EQ(RQClipMovies::movieToPlayAndIsDV(*dvOnly, &isDV), nullptr);
    EXPECT_TRUE(isDV); // with neither movie the flag follows the preference (on)
}

TEST_F(ClipMovies, RereadTakesTheDVDataAgain)
{
    const auto clip = addClip("A", 12, false);
    // The clip type is not part of what a reread replaces, while the timecode below is
    // deliberately wrong and must give way to the file's.
    clip->setClipType(7);
    clip->setTimecodeIn(RQTimecode(5, 0, 0, 0));

    RQVideoClipMovies::rereadDVClipMetadata(clip);
    EXPECT_EQ(clip->dateRecorded(), QDateTime(QDate(2005, 8, 1), QTime(15, 0), Qt::LocalTime));
    EXPECT_TRUE(clip->dateCameFromDVFootage());
    EXPECT_EQ(clip->timecodeIn(), (RQTimecode(1, 0, 0, 1))); // read from the second frame
    // The 12 frames run from 1:00:00:00 to 1:00:00:11, and the out point is the last frame itself,
    // not the one after it.
    EXPECT_EQ(clip->timecodeOut(), (RQTimecode(1, 0, 0, 11)));
    EXPECT_EQ(clip->durationInMovieTime(), 12);
    // At 25 frames a second, 12 frames last 0.48 seconds.
    EXPECT_FLOAT_EQ(clip->durationInSeconds(), 12.0f / 25);
    EXPECT_EQ(clip->sizeInBytes(), 12 * 144000);
    EXPECT_EQ(clip->clipType(), 7); // left alone

    // With the file gone nothing changes.
    clip->setTimecodeIn(RQTimecode(5, 0, 0, 0));
    QFile::remove(clip->pathToOriginalClip());
    // The wrong timecode was set again above, so its survival shows that the missing file left the
    // clip untouched.
    RQVideoClipMovies::rereadDVClipMetadata(clip);
    EXPECT_EQ(clip->timecodeIn(), (RQTimecode(5, 0, 0, 0)));
}
