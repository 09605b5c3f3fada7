/*
 * Checks the summaries over a list of clips and the calls that show a clip's files in the file
 * browser. The fixture makes a temporary footage folder with a tape folder inside it; addClip puts
 * a clip on that tape and writes its original file and its preview as asked. The tests then
 * compare what the utilities report with the files that exist on disk.
 */
#include "catalog/model/RQVideoClipUtilities.h"
#include "catalog/files/RQClipFiles.h"
#include "catalog/model/RQVideoClip.h"
#include "catalog/model/RQVideoTape.h"
#include "platform/FileCreationDate.h"
#include "platform/Workspace.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// Returns void because ASSERT_TRUE needs that. A failed open leaves just this helper; the calling
// test runs on with the failure recorded.
void writeFile(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("DV");
}

// A tape folder under a footage folder; clips whose original DV file and
// preview exist or not, as each case asks.
class ClipUtilities : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("Footage/Tape")));
        tape->setVideoSourcePath(root.filePath(QStringLiteral("Footage/Tape")));
    }

    // The order of steps matters: the original is written before its creation date is read, and
    // the clip joins the tape before its preview path is asked for, since the preview lies in the
    // tape's folder. An invalid date leaves the clip without a recording date.
    RQVideoClipPtr addClip(const QString& name, float seconds, const QDateTime& date, bool original,
                           bool preview)
    {
        auto clip = RQVideoClip::create();
        clip->setName(name);
        clip->setUniqueId(QStringLiteral("%1").arg(++number, 8, 10, QLatin1Char('0')));
        clip->setFilesystemName(name);
        clip->setDurationInSeconds(seconds);
        if (date.isValid())
            clip->setDateRecorded(date);
        const QString dv = root.filePath(QStringLiteral("Footage/%1.dv").arg(name));
        if (original)
            writeFile(dv);
        clip->setPathToOriginalClip(dv);
        clip->setOriginalClipCreationDate(platform::FileCreationDate::ofFile(dv, false));
        tape->addToClips(clip);
        if (preview)
            writeFile(RQClipFiles::compressedMoviePath(*clip));
        return clip;
    }

    // Declared before the tape and so destroyed after it; the folder and its files are deleted
    // then.
    QTemporaryDir root;
    std::shared_ptr<RQVideoTape> tape = RQVideoTape::create();
    int number = 0;
};

QDateTime at(int hour)
{
    // UTC keeps the dates independent of the machine's time zone.
    return QDateTime(QDate(2006, 5, 4), QTime(hour, 0), QTimeZone::utc());
}

} // namespace

TEST_F(ClipUtilities, SummariesOfClipsWithAndWithoutTheirFiles)
{
    const auto a = addClip("A", 10.6f, at(9), true, true);
    const auto b = addClip("B", 20.7f, {}, true, false);
    const auto c = addClip("C", 30.9f, at(11), false, true);
    const auto d = addClip("D", 0.5f, {}, false, false);

    // A has both files, B the original, C the preview and D neither, which makes two of each kind.
    // Clips without a date are passed over, and a list without dates gives an invalid one.
    const RQVideoClipList all{a, b, c, d};
    EXPECT_EQ(RQVideoClipUtilities::firstDateRecordedDateInClips(all), at(9));
    EXPECT_EQ(RQVideoClipUtilities::lastDateRecordedDateInClips(all), at(11));
    EXPECT_EQ(RQVideoClipUtilities::firstDateRecordedDateInClips({b, d, c}), at(11));
    EXPECT_FALSE(RQVideoClipUtilities::lastDateRecordedDateInClips({b, d}).isValid());

    EXPECT_EQ(RQVideoClipUtilities::numberOfOriginalClips(all), 2);
    EXPECT_EQ(RQVideoClipUtilities::numberOfOriginalClipsString(all), "2");
    EXPECT_EQ(RQVideoClipUtilities::numberOfCompressedClipsString(all), "2");
    EXPECT_FALSE(RQVideoClipUtilities::allClipsHaveOriginalDVFootage(all));
    EXPECT_TRUE(RQVideoClipUtilities::allClipsHaveOriginalDVFootage({a, b}));
    EXPECT_FALSE(RQVideoClipUtilities::allClipsHaveBeenCompressed({a, b}));
    EXPECT_TRUE(RQVideoClipUtilities::allClipsHaveBeenCompressed({a, c}));
    // 62.7 seconds in all: the sum is truncated, not each clip.
    EXPECT_EQ(RQVideoClipUtilities::totalLengthOfAllClipsString(all), "01m:02s");

    // A file replaced by another of the same name is not the original.
    QFile::remove(root.filePath("Footage/A.dv"));
    // A folder now bears the file's name, so the path still exists, yet the count must drop to B's
    // file alone.
    QDir(root.path()).mkpath("Footage/A.dv");
    EXPECT_EQ(RQVideoClipUtilities::numberOfOriginalClips(all), 1);

    const RQVideoClipList none;
    EXPECT_TRUE(RQVideoClipUtilities::allClipsHaveOriginalDVFootage(none));
    EXPECT_TRUE(RQVideoClipUtilities::allClipsHaveBeenCompressed(none));
    EXPECT_EQ(RQVideoClipUtilities::numberOfCompressedClipsString(none), "0");
    EXPECT_EQ(RQVideoClipUtilities::totalLengthOfAllClipsString(none), "00m:00s");
    EXPECT_FALSE(RQVideoClipUtilities::firstDateRecordedDateInClips(none).isValid());
}

TEST_F(ClipUtilities, RevealsOnlyFilesThatExist)
{
    const auto withFiles = addClip("A", 1, {}, true, true);
    const auto withoutFiles = addClip("B", 1, {}, false, false);
    QStringList shown;
    const auto previous =
        platform::Workspace::setSelectHandler([&](const QString& path, const QString& rootPath) {
            shown << path + " in " + rootPath;
            return true;
        });

    RQVideoClipUtilities::revealDVClipInFinder(*withFiles);
    RQVideoClipUtilities::revealCompressedClipInFinder(*withFiles);
    RQVideoClipUtilities::revealDVClipInFinder(*withoutFiles);
    RQVideoClipUtilities::revealCompressedClipInFinder(*withoutFiles);
    // The handler refers to the local list, so it has to be taken out before the test returns.
    platform::Workspace::setSelectHandler(previous);

    // Canonical paths, because a temporary folder may be reached through a symbolic link. The
    // folder passed along with a file is one level above the folder that holds it.
    const QString footage = QDir(root.filePath("Footage")).canonicalPath();
    const QString top = QDir(root.path()).canonicalPath();
    EXPECT_EQ(shown.join(" | ").toStdString(),
              (footage + "/A.dv in " + top + " | " + tape->videoSourcePath() + "/A.mov in " + footage)
                  .toStdString());
}
