/*
 * Checks that clip and source numbers are not handed out twice, across restarts, damaged or
 * missing counter files and failed writes. The counter file stores the next number to give, not
 * the last one given, and is rewritten as numbers are taken. When it cannot be used, numbering
 * resumes above the highest clip file found below the catalog folder, and the catalog itself can
 * raise the counter further. Each test gets its own temporary folder from the fixture, and most
 * compare the returned text with what is then on disk.
 */
#include "catalog/model/UniqueIds.h"
#include "platform/Assert.h"
#include "platform/PropertyList.h"
#include "tests/catalog/LogCapture.h"
#include "tests/support/EventLoop.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using platform::PropertyList;

namespace {

class UniqueIdsTest : public ::testing::Test {
protected:
    QString dictPath() const { return QDir(folder.path()).filePath("uniqueids.dict"); }
    QVariantMap onDisk() const { return PropertyList::readFile(dictPath()).toMap(); }
    void writeDict(const QVariantMap& map) const
    {
        ASSERT_TRUE(PropertyList::writeFile(map, dictPath(), PropertyList::Format::Xml));
    }
    void writeRaw(const QByteArray& bytes) const
    {
        QFile file(dictPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // The file stays empty because the search for used numbers goes by file names; the parent
    // folders are made first, since opening a file for writing does not create them.
    void touchClipFile(const QString& relativePath) const
    {
        const QString path = QDir(folder.path()).filePath(relativePath);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    QTemporaryDir folder;
};

} // namespace

TEST_F(UniqueIdsTest, NewCatalogCountsFromZeroAndARestartContinues)
{
    {
        UniqueIds ids(folder.path());
        EXPECT_EQ(onDisk(), (QVariantMap{{"videoClipId", "00000000"}, {"videoSourceId", "00000"}}));
        EXPECT_EQ(ids.nextVideoClipUniqueId(), "00000000");
        EXPECT_EQ(ids.nextVideoClipUniqueId(), "00000001");
        EXPECT_EQ(ids.nextVideoSourceUniqueId(), "00000");
        EXPECT_EQ(ids.nextVideoSourceUniqueId(), "00001");
    }
    // Two clip numbers were taken, 0 and 1, so the file already holds 2 and the second object
    // continues there.
    EXPECT_EQ(onDisk().value("videoClipId"), "00000002");
    UniqueIds again(folder.path());
    EXPECT_EQ(again.nextVideoClipUniqueId(), "00000002");
    EXPECT_EQ(again.nextVideoSourceUniqueId(), "00002");
}

TEST_F(UniqueIdsTest, CounterGrowsPastEightDigitsAndMissingKeysStartAtZero)
{
    // Eight digits are a minimum width, not a limit: 99999999 plus one is written as 100000000,
    // without wrapping or cutting.
    writeDict({{"videoClipId", "99999999"}});
    UniqueIds ids(folder.path());
    EXPECT_EQ(ids.nextVideoClipUniqueId(), "99999999");
    EXPECT_EQ(onDisk().value("videoClipId"), "100000000");
    EXPECT_EQ(ids.nextVideoClipUniqueId(), "100000000");
    // No "videoSourceId" in the file.
    EXPECT_EQ(ids.nextVideoSourceUniqueId(), "00000");
    EXPECT_EQ(onDisk().value("videoSourceId"), "00001");

    writeDict({{"videoSourceId", "00007"}});
    UniqueIds noClipKey(folder.path());
    EXPECT_EQ(noClipKey.nextVideoClipUniqueId(), "00000000");
    EXPECT_EQ(onDisk().value("videoClipId"), "00000001");
    EXPECT_EQ(onDisk().value("videoSourceId"), "00007");
}

TEST_F(UniqueIdsTest, DamagedFileIsKeptAsideAndNumberingResumesAboveClipsOnDisk)
{
    const QList<std::pair<const char*, QByteArray>> damaged{
        {"garbage", QByteArray("\x01\x02 not a plist")},
        {"array root", PropertyList::write(QVariantList{"00000005"}, PropertyList::Format::Xml)},
        {"not a number", PropertyList::write(QVariantMap{{"videoClipId", "abc"}}, PropertyList::Format::Xml)},
    };
    for (const auto& [name, bytes] : damaged) {
        SCOPED_TRACE(name);
        // Clears the counter file and the ".unreadable" copy of the previous round. The folder
        // itself goes too, hence the mkpath.
        QDir(folder.path()).removeRecursively();
        QDir().mkpath(folder.path());
        touchClipFile("Tape A/Metadata/clip_00000041.reelquill");
        touchClipFile("Tape B/Metadata/clip_00000007.reelquill");
        // The trailing x makes this no clip number. Were it read as 99999999, the next number
        // would be 100000000 instead of 41 + 1 = 42.
        touchClipFile("Tape B/Metadata/clip_99999999x.reelquill");
        writeRaw(bytes);

        LogCapture capture;
        UniqueIds ids(folder.path());
        EXPECT_EQ(ids.nextVideoClipUniqueId(), "00000042");
        QFile aside(dictPath() + ".unreadable");
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        EXPECT_EQ(aside.readAll(), bytes);
        EXPECT_EQ(onDisk().value("videoClipId"), "00000043");
        rqtest::endPass();
        EXPECT_TRUE(capture.all().contains("Could not read")) << capture.all().toStdString();
    }
}

TEST_F(UniqueIdsTest, MissingFileInAFolderWithClipsDoesNotReuseTheirNumbers)
{
    touchClipFile("Tape/Metadata/clip_00000012.reelquill");
    UniqueIds ids(folder.path());
    EXPECT_EQ(ids.nextVideoClipUniqueId(), "00000013");
}

TEST_F(UniqueIdsTest, NumbersTheCatalogKnowsAreNeverHandedOut)
{
    UniqueIds ids(folder.path());
    EXPECT_EQ(ids.nextVideoClipUniqueId(), "00000000");
    // Setting the source raises the counter at once: 99 is known, so 100 is on disk before a
    // number is asked for.
    ids.setKnownClipNumbers([] { return qint64(99); });
    EXPECT_EQ(onDisk().value("videoClipId"), "00000100");
    EXPECT_EQ(ids.nextVideoClipUniqueId(), "00000100");
    ids.setKnownClipNumbers([] { return qint64(5); });  // below the counter: no change
    ids.setKnownClipNumbers([] { return qint64(-1); }); // the catalog knows no clips
    EXPECT_EQ(ids.nextVideoClipUniqueId(), "00000101");
}

TEST_F(UniqueIdsTest, FailedWriteIsLoggedAndTheNumberStillAdvances)
{
    UniqueIds ids(folder.path());
    ASSERT_TRUE(QFile::remove(dictPath()));
    // A folder now occupies the file's path, so each write fails. The counter in memory must still
    // advance, or both calls would return "00000000".
    ASSERT_TRUE(QDir().mkdir(dictPath())); // the file can no longer be replaced
    LogCapture capture;
    EXPECT_EQ(ids.nextVideoClipUniqueId(), "00000000");
    EXPECT_EQ(ids.nextVideoClipUniqueId(), "00000001");
    rqtest::endPass();
    EXPECT_TRUE(capture.all().contains("Could not write " + dictPath())) << capture.all().toStdString();
}

TEST(UniqueIds, EmptyCatalogLocationIsAProgrammingError)
{
    try {
        UniqueIds ids{QString()};
        FAIL() << "no assertion";
    } catch (const platform::AssertionFailure& failure) {
        // The exact text and file name are compared, so rewording the assertion or moving it to
        // another source file breaks this test.
        EXPECT_EQ(failure.text(),
                  "MasterCatalog's catalogLocation cannot be nil. It must point to a valid filesystem path");
        EXPECT_EQ(failure.file(), "UniqueIds.cpp");
    }
}
