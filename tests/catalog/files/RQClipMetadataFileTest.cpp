// The clip metadata file: its keys and value types as written, when it is
// written and removed.
#include "tests/catalog/ClipFilesFixture.h"

#include "catalog/files/RQClipMetadataFile.h"
#include "platform/PropertyList.h"

using namespace clipfilestest;

namespace {
// A value that isn't a map turns into an empty map, so a file that can't be read shows up in the
// tests as missing keys.
QVariantMap readBack(const QString& path)
{
    return platform::PropertyList::readFile(path).toMap();
}
} // namespace

TEST_F(ClipFilesTest, MetadataFileHoldsEveryKeyWithItsType)
{
    const auto clip = addClip("Beach/Day");
    clip->setPathToOriginalClip("/footage/clip.dv"); // stored without a notice: the edits below write it
    clip->setClipDescription("Waves");
    clip->setAnamorphic(true);
    // 12.25 has an exact binary form, so the float compares equal to the double read back from the
    // file.
    clip->setDurationInSeconds(12.25f);
    clip->setTimecodeIn(RQTimecode(1, 2, 3, 4));
    const QDateTime recorded(QDate(2004, 7, 1), QTime(10, 0, 7), Qt::UTC);
    clip->setDateRecorded(recorded);

    const QString path = RQClipMetadataFile::metadataStoragePath(*clip);
    // The file is named by the clip's id, so the slash in the name plays no part here; the movie
    // path below has the dash instead.
    EXPECT_EQ(path, folder() + "/Metadata/clip_" + clip->uniqueId() + ".reelquill");
    EXPECT_TRUE(readFile(path).startsWith("<?xml"));
    const QVariantMap file = readBack(path);

    const std::map<QString, QVariant> expected = {
        {"videoTapeName", "Tape"},
        {"videoTapeUniqueKey", t.tape->globallyUniqueId()},
        {"name", "Beach/Day"},
        {"description", "Waves"},
        {"isAnamorphic", "Y"},
        {"uniqueKey", clip->globallyUniqueId()},
        {"keywords", ""},
        {"pathToOriginalDVFile", "/footage/clip.dv"},
        {"compressedMoviePath", folder() + "/Beach-Day.mov"},
        {"duration", 12.25},
        {"timecodeIn", "01:02:03;04"},
        {"timecodeOut", "n/a"},
        {"dateRecorded", double(float(recorded.toSecsSinceEpoch()))},
    };
    // The count catches keys that should not be there; the loop catches those that are missing or
    // differ.
    EXPECT_EQ(file.size(), int(expected.size()));
    for (const auto& [key, value] : expected) {
        ASSERT_TRUE(file.contains(key)) << key.toStdString();
        // QVariant can convert between number types when it compares, so a number written with
        // another type could pass the value check. The type is therefore compared by itself.
        EXPECT_EQ(file[key].userType(), value.userType()) << key.toStdString();
        EXPECT_EQ(file[key], value) << key.toStdString() << " " << file[key].toString().toStdString();
    }
    // A float of a 2004 date is a multiple of 128 seconds.
    EXPECT_EQ(qint64(file["dateRecorded"].toDouble()) % 128, 0);
    // The date is 1088676007 seconds, between 2^30 and 2^31, where neighbouring floats lie 128
    // apart. The nearest one is 1088675968, so the file is 39 seconds early.
    EXPECT_LT(std::abs(file["dateRecorded"].toDouble() - recorded.toSecsSinceEpoch()), 128);
}

TEST_F(ClipFilesTest, MetadataFileLeavesOutWhatAClipLacks)
{
    // Cleared before the clip is added, because the file is written as the clip joins the tape.
    t.tape->setName("");
    const auto clip = addClip("Plain");
    const QVariantMap file = readBack(RQClipMetadataFile::metadataStoragePath(*clip));
    EXPECT_FALSE(file.contains("dateRecorded"));
    EXPECT_FALSE(file.contains("videoTapeName"));
    // An empty description keeps its key with an empty text, while an empty tape name drops the
    // key altogether.
    EXPECT_EQ(file["description"], QString(""));
    EXPECT_EQ(file["isAnamorphic"], QString("N"));
}

TEST_F(ClipFilesTest, MetadataFileFollowsTheClipAndLeavesWithIt)
{
    const auto clip = addClip("Beach");
    const QString path = RQClipMetadataFile::metadataStoragePath(*clip);
    ASSERT_TRUE(QFileInfo::exists(path)) << "written when the clip joins the tape";
    clip->setClipDescription("Changed");
    EXPECT_EQ(readBack(path)["description"], QString("Changed"));

    t.tape->removeFromClips(clip);
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(ClipFilesTest, RemovableTapesGetNoMetadataFile)
{
    const auto clip = addClip("Beach");
    const QString path = RQClipMetadataFile::metadataStoragePath(*clip);
    // The file was written when the clip joined the tape, which was not yet marked removable. With
    // it gone, a file found at the end could only come from the explicit write.
    QFile::remove(path);
    t.tape->setIsOnRemovableMedia(true);
    RQClipMetadataFile::writeMetadataFile(clip);
    EXPECT_FALSE(QFileInfo::exists(path));
}
