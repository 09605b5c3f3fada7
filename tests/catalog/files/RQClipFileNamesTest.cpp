// File names of a clip's files: the reference movie name, and file-system
// names that are unique over every file a clip owns.
#include "tests/catalog/ClipFilesFixture.h"

#include "catalog/files/RQClipFileNames.h"

using namespace clipfilestest;

TEST(RQClipFileNames, ReferenceMovieNamesStayInsideTheirFolder)
{
    // Slashes and null characters become "-", while an empty name and the two folder names "." and
    // ".." are replaced as a whole. "/.." therefore ends as the harmless "-..", and three dots are
    // an ordinary name. The null character is added separately because a text literal would end at
    // it.
    const std::vector<std::pair<QString, QString>> cases = {
        {"Beach", "Beach"},  {"a/b", "a-b"},
        {"", "(no name)"},   {".", "(no name)"},
        {"..", "(no name)"}, {"/..", "-.."},
        {"...", "..."},      {QString("..") + QChar(0) + "x", QString("..-x")},
    };
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(RQClipFileNames::referenceMovieName(name), expected) << name.toStdString();
        EXPECT_FALSE(RQClipFileNames::referenceMovieName(name).contains('/'));
    }
}

TEST(RQClipFileNames, FileNamesOfEachKind)
{
    EXPECT_EQ(RQClipFileNames::clipImageJPGName("a-b"), "a-b_Image.jpg");
    EXPECT_EQ(RQClipFileNames::compressedMovieName("a-b", "mp4"), "a-b.mp4");
    EXPECT_EQ(RQClipFileNames::preV22ClipImageTIFFName("00000005"), "clipImage_00000005.tiff");
    EXPECT_EQ(RQClipFileNames::preV22CompressedMovieName("00000005"), "clipArchive_00000005.mov");
    EXPECT_EQ(RQClipFileNames::metadataFileName("00000005"), "clip_00000005.reelquill");
}

TEST(RQClipFileNames, AnyFileOfACandidateNameTakesIt)
{
    QTemporaryDir dir;
    // inUse holds names that are taken without any file on disk; own is the name the clip already
    // has.
    const auto next = [&](const QStringList& inUse = {}, const QString& own = {}) {
        return RQClipFileNames::nextAvailableFilesystemName(dir.path(), "Beach", "mov", inUse, own);
    };
    EXPECT_EQ(next(), "Beach");
    writeFile(dir.filePath("Beach.mov")); // a preview without a thumbnail
    EXPECT_EQ(next(), "Beach 1");
    writeFile(dir.filePath("Beach 1_Image.tiff"));
    EXPECT_EQ(next(), "Beach 2");
    // Names are compared without regard to case, so "beach 2" also blocks "Beach 2".
    EXPECT_EQ(next({"beach 2"}), "Beach 3");
    EXPECT_EQ(next({}, "Beach 1"), "Beach 1") << "a clip's own files never push it to a new name";
    // "Beach" and "Beach 1" are taken already, so this fills every remaining number up to the
    // limit.
    for (int n = 2; n <= RQClipFileNames::kMaxFilesystemNameNumber; ++n)
        writeFile(dir.filePath(QStringLiteral("Beach %1_Image.jpg").arg(n)));
    // With no free name left the answer is empty, which callers must tell from a usable name.
    EXPECT_EQ(next(), "");
}

TEST(RQClipFileNames, NumberedNameKeepsPercentSignsOfTheClipName)
{
    QTemporaryDir dir;
    // If the name were put into a pattern first, a later arg() would replace the marker inside it:
    // "Party %1" would become "Party 1" and lose its own text. The expected result is "Party %1
    // 1".
    for (const QString name : {QStringLiteral("Party %1"), QStringLiteral("Take %2")}) {
        writeFile(dir.filePath(name + ".mov"));
        EXPECT_EQ(RQClipFileNames::nextAvailableFilesystemName(dir.path(), name, "mov", {}, {}), name + " 1");
    }
}

// No movie or image is written before the names are checked, so the numbers must come from the
// names of the other clips.
TEST_F(ClipFilesTest, ClipsOfOneNameGetNumberedNamesBeforeAnyFileExists)
{
    const auto a = addClip("Beach");
    const auto b = addClip("Beach");
    const auto c = addClip("Beach");
    const auto slash = addClip("a/b");
    EXPECT_EQ(a->filesystemName(), "Beach");
    EXPECT_EQ(b->filesystemName(), "Beach 1");
    EXPECT_EQ(c->filesystemName(), "Beach 2");
    EXPECT_NE(RQClipFiles::compressedMoviePath(*a), RQClipFiles::compressedMoviePath(*b));
    EXPECT_EQ(QFileInfo(RQClipFiles::clipImageJPGPath(*slash)).fileName(), "a-b_Image.jpg");

    // A removed clip's files wait for the end of the session: a new clip of
    // its name does not take them over.
    writeFile(RQClipFiles::compressedMoviePath(*a));
    t.tape->removeFromClips(a);
    // "Beach" stays reserved for the removed clip, and 1 and 2 belong to the clips still there,
    // which leaves 3.
    EXPECT_EQ(addClip("Beach")->filesystemName(), "Beach 3");
}
