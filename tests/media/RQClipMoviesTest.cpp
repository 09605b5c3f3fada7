// A clip's movies: its segment of the DV file, thumbnails from its first
// frame, and reference movies named after it.
#include "media/RQClipMovies.h"
#include "catalog/files/RQClipFileService.h"
#include "catalog/files/RQClipFiles.h"
#include "catalog/model/RQVideoClipServices.h"
#include "catalog/support/Prefs.h"
#include "platform/FileCreationDate.h"
#include "tests/catalog/TapeFakes.h"
#include "tests/support/dv/DVFixture.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

QByteArray bytesOf(const RQMovie& movie, int number)
{
    const auto bytes = movie.frameBytes(number);
    return bytes ? QByteArray(reinterpret_cast<const char*>(bytes->bytes().data()), bytes->size())
                 : QByteArray();
}

struct ClipMoviesTest : ::testing::Test {
    void SetUp() override
    {
        RQClipFileService::install();
        RQClipMovies::install();
        t.tape->setupFolderUsingName(QString());
        fixture.recordings = {{12, {}, {}}};
        dvPath = dv.filePath("clip.dv");
        fixture.writeRaw(dvPath);
        clip = tapetest::makeClip("Beach");
        t.tape->addToClips(clip);
        clip->setPathToOriginalClip(dvPath);
        clip->setOriginalClipCreationDate(platform::FileCreationDate::ofFile(dvPath));
        RQClipFiles::setConsoleWriter([this](const QString& line) { console << line; });
    }
    void TearDown() override
    {
        RQClipFiles::setConsoleWriter(nullptr);
        RQVideoClipServices::install({});
        RQTapeClipFiles::install(nullptr);
    }
    tapetest::TapeInCatalog t;
    rqtest::DVFixture fixture;
    QTemporaryDir dv;
    QString dvPath;
    RQVideoClipPtr clip;
    QStringList console;
};

} // namespace

TEST_F(ClipMoviesTest, ASplitClipIsItsSegment)
{
    ASSERT_EQ(RQClipMovies::sourceMovie(*clip)->sampleCount(), 12);
    EXPECT_EQ(clip->fullClipDurationInFrames(), 12);
    clip->setHasBeenSplit(true);
    clip->setOffsetInFrames(4);
    clip->setDurationInFrames(3);
    const auto segment = RQClipMovies::sourceMovie(*clip);
    ASSERT_TRUE(segment);
    ASSERT_EQ(segment->sampleCount(), 3);
    // Frame 4 starts at movie time 2: the third frame of the file.
    EXPECT_EQ(bytesOf(*segment, 1), fixture.frames()[2]);

    // A replaced file is not the clip's original.
    clip->setOriginalClipCreationDate(clip->originalClipCreationDate().addSecs(-3600));
    EXPECT_FALSE(RQClipMovies::sourceMovie(*clip));
    bool isDV = false;
    EXPECT_FALSE(RQClipMovies::movieToPlayAndIsDV(*clip, &isDV));
}

TEST_F(ClipMoviesTest, ThumbnailsComeFromTheFirstFrame)
{
    clip->setAnamorphic(true);
    const QImage written(RQClipFiles::clipImageJPGPath(*clip), "JPEG");
    EXPECT_EQ(written.size(), Prefs::sharedPrefs().preferredAnamorphicClipImageSize());
}

TEST_F(ClipMoviesTest, ReferenceMoviesAreNamedAfterTheClipInTheirFolder)
{
    const QString path = RQClipMovies::createRefMovieToDVClip(*clip);
    EXPECT_EQ(path, RQClipMovies::referenceMoviesFolder() + "/Beach");
    const auto movie = RQMovie::openReferenceMovie(path);
    ASSERT_TRUE(movie);
    EXPECT_EQ(bytesOf(*movie, 12), fixture.frames()[11]);

    // Names the file system reserves stay inside the folder.
    clip->setName("..");
    EXPECT_EQ(RQClipMovies::createRefMovieToDVClip(*clip),
              RQClipMovies::referenceMoviesFolder() + "/(no name)");
    EXPECT_TRUE(QFileInfo(RQClipMovies::referenceMoviesFolder()).isDir());

    // A folder of the clip's name is left alone.
    clip->setName("Folder");
    QDir().mkpath(RQClipMovies::referenceMoviesFolder() + "/Folder/inside");
    EXPECT_EQ(RQClipMovies::createRefMovieToDVClip(*clip), "");
    EXPECT_TRUE(QFileInfo(RQClipMovies::referenceMoviesFolder() + "/Folder/inside").isDir());
    EXPECT_FALSE(console.isEmpty());

    // A name the file system cannot hold: no file, and the console says why.
    console.clear();
    clip->setName(QString(300, QLatin1Char('x')));
    EXPECT_EQ(RQClipMovies::createRefMovieToDVClip(*clip), "");
    const QStringList unable = console.filter("Unable to create the temporary ref movie file");
    ASSERT_EQ(unable.size(), 1) << console.join("\n").toStdString();
    EXPECT_TRUE(unable[0].contains(RQClipMovies::referenceMoviesFolder() + "/xxx"));
}
