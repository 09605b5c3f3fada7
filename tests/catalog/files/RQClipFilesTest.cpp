// The clip's files on disk: renames, older catalogs, thumbnails, the original
// DV file and the preview.
#include "tests/catalog/ClipFilesFixture.h"

#include "catalog/files/RQClipImageFiles.h"
#include "catalog/model/RQChangeTypes.h"
#include "platform/FileCreationDate.h"
#include "platform/NotificationCenter.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SmallVolume.h"

#include <QImageReader>

#include <unistd.h>

using namespace clipfilestest;
using rqtest::SmallVolume;

TEST_F(ClipFilesTest, RenameMovesThumbnailAndPreview)
{
    const auto clip = addClip("Beach");
    writeFile(inFolder("Beach_Image.jpg"), "jpg");
    writeFile(inFolder("Beach.mov"), "mov");
    // A slash can't stand in a file name, so the expected file-system name has a dash in its
    // place: "Sea/Sun" gives "Sea-Sun". Both files have to follow under that name with their
    // contents unchanged.
    clip->setName("Sea/Sun");
    EXPECT_EQ(clip->filesystemName(), "Sea-Sun");
    EXPECT_EQ(readFile(inFolder("Sea-Sun_Image.jpg")), "jpg");
    EXPECT_EQ(readFile(inFolder("Sea-Sun.mov")), "mov");
    EXPECT_FALSE(QFileInfo::exists(inFolder("Beach_Image.jpg")));
    // Checked here so that the single message counted after the next rename can only come from
    // that rename.
    EXPECT_TRUE(console.isEmpty());

    // Without a thumbnail: the missing old path is reported, the preview still moves.
    QFile::remove(inFolder("Sea-Sun_Image.jpg"));
    clip->setName("Dunes");
    EXPECT_EQ(readFile(inFolder("Dunes.mov")), "mov");
    ASSERT_EQ(console.size(), 1);
    // The path in the message is that of the TIFF thumbnail, although the file removed above was
    // the JPEG: with neither form on disk, the TIFF path is the one reported.
    EXPECT_EQ(console[0], "The old clip path did not exist? " + inFolder("Sea-Sun_Image.tiff"));
}

TEST_F(ClipFilesTest, RenameOntoAnotherClipsNameTakesANumber)
{
    const auto a = addClip("Beach");
    const auto b = addClip("Sea");
    writeFile(inFolder("Sea.mov"), "b");
    b->setName("Beach");
    // The test writes no Beach.mov, so the number comes from the name the first clip holds and not
    // from a movie found in the folder.
    EXPECT_EQ(b->filesystemName(), "Beach 1");
    EXPECT_EQ(readFile(inFolder("Beach 1.mov")), "b");
    EXPECT_FALSE(QFileInfo::exists(inFolder("Beach.mov")));
}

TEST_F(ClipFilesTest, OlderCatalogFilesMoveToTheNewNames)
{
    // A tape of an older catalog: clips without file-system names, files by clip number.
    tapetest::TapeInCatalog old(t.catalog, "Old");
    auto clip = tapetest::makeClip("Party");
    old.tape->addToClips(clip);
    // The two files below carry this id literally in their names. If the numbering of a first clip
    // changed, the test stops here instead of failing later on a file nobody looks for.
    ASSERT_EQ(clip->uniqueId(), "00000001");
    QTemporaryDir dir;
    const QString folder = dir.filePath("Old");
    QDir().mkpath(folder);
    writeFile(folder + "/clipImage_00000001.jpg", "jpg");
    writeFile(folder + "/clipArchive_00000001.mov", "mov");
    // Giving the tape its folder is the step that names the clip and moves its files, so both
    // older files have to be in place before this call.
    old.tape->setVideoSourcePath(folder);
    EXPECT_EQ(clip->filesystemName(), "Party");
    EXPECT_EQ(readFile(folder + "/Party_Image.jpg"), "jpg");
    EXPECT_EQ(readFile(folder + "/Party.mov"), "mov");
    EXPECT_FALSE(QFileInfo::exists(folder + "/clipImage_00000001.jpg"));
}

TEST_F(ClipFilesTest, RemovableTapesFindOlderFilesWhereTheyAre)
{
    const auto clip = addClip("Party");
    writeFile(inFolder(QStringLiteral("clipArchive_%1.mov").arg(clip->uniqueId())), "mov");
    // The older file exists and "Party.mov" does not, yet the path is the new one as long as the
    // tape isn't marked removable. Setting the flag makes the same call answer with the older
    // file, which is left where it is.
    EXPECT_EQ(RQClipFiles::compressedMoviePath(*clip), inFolder("Party.mov"));
    t.tape->setIsOnRemovableMedia(true);
    EXPECT_EQ(RQClipFiles::compressedMoviePath(*clip), inFolder("clipArchive_" + clip->uniqueId() + ".mov"));
    EXPECT_TRUE(RQClipFiles::hasClipBeenCompressed(*clip));
}

TEST_F(ClipFilesTest, TIFFThumbnailsBecomeJPEGs)
{
    const QSize preferred = Prefs::sharedPrefs().preferredClipImageSize();
    struct Case {
        const char* what;
        int tiffWidth;
        bool movieExists;
        QColor expected;
    };
    // The colours tell where a thumbnail came from: red is the TIFF on disk, green is what the
    // frame grabber returns. Widths are taken from the preference, so "small" stays below it
    // whatever the preferred size is.
    const std::vector<Case> cases = {
        {"small, with a movie: a new grab", preferred.width() / 2, true, Qt::green},
        {"small, no movie: converted", preferred.width() / 2, false, Qt::red},
        {"full size: converted", preferred.width(), true, Qt::red},
    };
    for (const auto& c : cases) {
        const auto clip = addClip(QString::fromLatin1(c.what));
        const QString tiff = RQClipFiles::clipImageTIFFPath(*clip);
        ASSERT_TRUE(solidImage(c.tiffWidth, 30, Qt::red).save(tiff, "TIFF"));
        QSize asked;
        // The grabber refers to this turn's locals, so each turn installs its own before the clip
        // is asked for its image.
        RQClipImageFiles::setFrameGrabber([&](const RQVideoClip&, const QSize& size, bool) {
            asked = size;
            // A null image plays the part of a movie that can't be grabbed from; the small TIFF is
            // then the best picture there is and has to be converted.
            return c.movieExists ? solidImage(size.width(), size.height(), Qt::green) : QImage();
        });
        // Asking for the image is what triggers the work: afterwards the TIFF is gone and a JPEG
        // stands in its place.
        const QImage image = clip->clipImage();
        EXPECT_EQ(image.pixelColor(1, 1), c.expected) << c.what;
        EXPECT_FALSE(QFileInfo::exists(tiff)) << c.what;
        const QImage written(RQClipFiles::clipImageJPGPath(*clip), "JPEG");
        ASSERT_FALSE(written.isNull()) << c.what;
        // JPEG loses a little colour, hence the tolerance. The green channel is enough to tell the
        // two sources apart: 255 for Qt::green and 0 for Qt::red.
        EXPECT_NEAR(written.pixelColor(1, 1).green(), c.expected.green(), 8) << c.what;
        // True for the first case alone. The new grab has to be made at the preferred size, not at
        // the size of the old TIFF.
        if (c.movieExists && c.tiffWidth < preferred.width()) {
            EXPECT_EQ(asked, preferred) << c.what;
        }
    }
}

TEST_F(ClipFilesTest, AFailedThumbnailEncodeKeepsThePreviousFile)
{
    const auto clip = addClip("Beach");
    clip->setClipImage(solidImage(40, 30, Qt::blue));
    const QByteArray before = readFile(RQClipFiles::clipImageJPGPath(*clip));
    // Without this, two empty reads would compare equal at the end and the test would pass with no
    // file at all.
    ASSERT_FALSE(before.isEmpty());
    EXPECT_EQ(QImageReader(RQClipFiles::clipImageJPGPath(*clip)).format(), "jpeg");
    // Wider than a JPEG can be: the encoder refuses it.
    clip->setClipImage(solidImage(70000, 1, Qt::yellow));
    // A JPEG stores its width in 16 bits, so 70000 is past the limit of 65535. Equal bytes show
    // that the failed encode neither emptied nor replaced the file.
    EXPECT_EQ(readFile(RQClipFiles::clipImageJPGPath(*clip)), before);
}

TEST_F(ClipFilesTest, ANewShapeGrabsAThumbnailAtItsSize)
{
    const auto clip = addClip("Beach");
    QSize asked;
    RQClipImageFiles::setFrameGrabber([&](const RQVideoClip&, const QSize& size, bool) {
        asked = size;
        return solidImage(size.width(), size.height(), Qt::green);
    });
    // No image is asked for or set in this test: changing the shape has to grab and write the new
    // thumbnail by itself.
    clip->setAnamorphic(true);
    EXPECT_EQ(asked, Prefs::sharedPrefs().preferredAnamorphicClipImageSize());
    EXPECT_EQ(QImage(RQClipFiles::clipImageJPGPath(*clip)).size(), asked);
}

TEST_F(ClipFilesTest, TheOriginalCountsOnlyWithItsRecordedCreationDate)
{
    QTemporaryDir elsewhere;
    const QString original = elsewhere.filePath("clip.dv");
    writeFile(original);
    const auto clip = addClip("Beach");
    clip->setPathToOriginalClip(original);
    clip->setOriginalClipCreationDate(platform::FileCreationDate::ofFile(original));
    EXPECT_TRUE(RQClipFiles::doesOriginalClipStillExist(*clip));

    // Another file of the name: a different creation date.
    clip->setOriginalClipCreationDate(platform::FileCreationDate::ofFile(original).addSecs(-60));
    // Path and file are the same as before; the recorded date, now 60 seconds off, is enough for
    // the file not to count.
    EXPECT_FALSE(RQClipFiles::doesOriginalClipStillExist(*clip));

    // A file of the same name in the tape folder wins over the stored path.
    writeFile(inFolder("clip.dv"));
    EXPECT_EQ(RQClipFiles::pathToOriginalClip(*clip), inFolder("clip.dv"));

    // Re-pointing to another folder records that file's date.
    QTemporaryDir moved;
    // The folder is searched for the stored file name, "clip.dv". While it is empty the call
    // returns false; once the file is there, the same call succeeds.
    EXPECT_FALSE(RQClipFiles::changePathToOriginalClipUsingPath(clip, moved.path()));
    writeFile(moved.filePath("clip.dv"));
    EXPECT_TRUE(RQClipFiles::changePathToOriginalClipUsingPath(clip, moved.path()));
    EXPECT_EQ(clip->pathToOriginalClip(), moved.filePath("clip.dv"));
    // The copy in the tape folder wins over the stored path, so it has to go before the re-pointed
    // file can be the one that is checked.
    QFile::remove(inFolder("clip.dv"));
    // The clip last held a date 60 seconds off, so this holds only if the re-pointing recorded the
    // date of the file it found.
    EXPECT_TRUE(RQClipFiles::doesOriginalClipStillExist(*clip));
}

TEST_F(ClipFilesTest, OnlyDVOriginalsGoToTheTrash)
{
    QTemporaryDir elsewhere;
    Prefs::sharedPrefs().setCaptureFolderPath(elsewhere.path()); // where the camera's clips went
    const auto clip = addClip("Beach");
    // Both originals of this test lie in the capture folder, which leaves the suffix as the one
    // difference between the file that stays and the file that goes.
    clip->setPathToOriginalClip(elsewhere.filePath("clip.mov"));
    writeFile(clip->pathToOriginalClip());
    RQClipFiles::deleteOriginalDVClip(clip);
    EXPECT_TRUE(QFileInfo::exists(clip->pathToOriginalClip()));

    clip->setPathToOriginalClip(elsewhere.filePath("clip.dv"));
    writeFile(clip->pathToOriginalClip());
    RQClipFiles::deleteOriginalDVClip(clip);
    EXPECT_FALSE(QFileInfo::exists(clip->pathToOriginalClip()));
    EXPECT_TRUE(console.isEmpty()) << console.join("\n").toStdString();
}

TEST_F(ClipFilesTest, DVOriginalOnAnotherVolumeGoesToThatVolumesTrash)
{
    SmallVolume volume(1 << 20);
    if (!volume.isMounted())
        GTEST_SKIP() << "no right to mount a small volume";
    QDir().mkpath(volume.filePath("Captured"));
    Prefs::sharedPrefs().setCaptureFolderPath(volume.filePath("Captured"));
    const auto clip = addClip("Beach");
    clip->setPathToOriginalClip(volume.filePath("Captured/clip.dv"));
    writeFile(clip->pathToOriginalClip());
    RQClipFiles::deleteOriginalDVClip(clip);
    EXPECT_FALSE(QFileInfo::exists(clip->pathToOriginalClip()));
    // The file is moved, not erased: a volume's own trash is a folder at its top named after the
    // user id, for example .Trash-1000 for user 1000, with the trashed files under "files".
    EXPECT_TRUE(QFileInfo::exists(volume.filePath(QStringLiteral(".Trash-%1/files/clip.dv").arg(getuid()))));
    EXPECT_TRUE(console.isEmpty()) << console.join("\n").toStdString();
}

TEST_F(ClipFilesTest, PlayRulesFollowThePreference)
{
    struct Case {
        bool preference, original, preview, playsPreview;
    };
    // The eight rows are every combination of the three flags. With the preference on, the preview
    // is chosen unless the original is the only file there. With it off, the preview is chosen
    // only when it exists and the original does not. With neither file, the answer equals the
    // preference.
    const std::vector<Case> cases = {
        {true, true, true, true},   {true, true, false, false},   {true, false, true, true},
        {true, false, false, true}, {false, true, true, false},   {false, true, false, false},
        {false, false, true, true}, {false, false, false, false},
    };
    QTemporaryDir elsewhere;
    const auto clip = addClip("Beach");
    const QString original = elsewhere.filePath("clip.dv");
    for (const auto& c : cases) {
        Prefs::sharedPrefs().setAlwaysPlayCompressedClipsIfAvailable(c.preference);
        // Both files of the previous row are removed first, so that each row starts with an empty
        // slate and creates just what it names.
        QFile::remove(original);
        QFile::remove(RQClipFiles::compressedMoviePath(*clip));
        if (c.original)
            writeFile(original);
        if (c.preview)
            writeFile(RQClipFiles::compressedMoviePath(*clip));
        clip->setPathToOriginalClip(original);
        // The original is written anew for each row and counts only with its own creation date, so
        // the date has to be recorded again after the file is made.
        clip->setOriginalClipCreationDate(platform::FileCreationDate::ofFile(original));
        EXPECT_EQ(RQClipFiles::wouldPlayCompressedMovie(*clip), c.playsPreview)
            << c.preference << c.original << c.preview;
    }
}

TEST_F(ClipFilesTest, DeletingThePreviewAnnouncesIt)
{
    const auto clip = addClip("Beach");
    writeFile(RQClipFiles::compressedMoviePath(*clip), "12345");
    EXPECT_EQ(clip->compressedSizeInBytes(), 5u);
    // The pass is ended before the observer is added, to keep notices of the set-up above out of
    // the list.
    rqtest::endPass();
    QStringList changeTypes;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        RQNotice::VideoClipDidChange, [&](const platform::Notification& n) {
            changeTypes << n.userInfo.value(RQChangeType::Key).toString();
        });
    RQClipFiles::deleteCompressedMovieImmediately(clip);
    rqtest::endPass();
    EXPECT_FALSE(RQClipFiles::hasClipBeenCompressed(*clip));
    // The size was read as 5 before the deletion, so a remembered value would show up here.
    EXPECT_EQ(clip->compressedSizeInBytes(), 0u);
    // Tested with contains, so other change types may be announced alongside this one.
    EXPECT_TRUE(changeTypes.contains(RQChangeType::VideoClipCompressedClipRemoved));

    // A folder in the preview's place is never deleted.
    QDir().mkpath(RQClipFiles::compressedMoviePath(*clip));
    RQClipFiles::deleteCompressedMovieImmediately(clip);
    // The folder sits at exactly the path the preview would have, so the path alone can't decide
    // whether to delete.
    EXPECT_TRUE(QFileInfo(RQClipFiles::compressedMoviePath(*clip)).isDir());
}
