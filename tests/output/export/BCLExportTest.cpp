/*
 * Exports clips as a batch list and checks the exact bytes: records ending in CR, fields separated
 * by tabs, and repeated clip names made unique. Each test prepares the controller with
 * willDisplayView, hands it clips or a tape, exports to a temporary folder and reads the file
 * back.
 */
#include "output/export/RQBCLExportController.h"
#include "output/export/RQExportFile.h"
#include "tests/output/OutputFixture.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

// The list as its readers split it: lines at CR, fields at tab.
QList<QStringList> splitList(const QByteArray& data)
{
    QList<QStringList> lines;
    QString text = QString::fromUtf8(data);
    EXPECT_TRUE(text.endsWith('\r'));
    // Without the final CR removed, the split would yield an extra empty line at the end.
    text.chop(1);
    for (const QString& line : text.split('\r'))
        lines << line.split('\t');
    return lines;
}

class BCLExportTest : public ::testing::Test {
protected:
    // Column choices are saved in this folder, so it is removed to start each test from the
    // defaults.
    void SetUp() override { QDir(RQExportFile::exportingFolderPath()).removeRecursively(); }
    QTemporaryDir dir;
};

TEST_F(BCLExportTest, RepeatedNamesGetCountersAndFieldsStayAsGiven)
{
    const auto tape = rqtest::memoryTape("Reel 1");
    RQVideoClipList clips;
    // Covers a plain repeat, a given name that equals a generated one, empty names, and a name
    // containing %1, which must not be taken for a QString::arg placeholder.
    for (const char* name : {"Beach", "Beach", "Beach(2)", "", "", "50%1", "50%1"}) {
        clips.push_back(rqtest::addClip(tape, "x"));
        clips.back()->setName(name);
    }
    clips[0]->setClipDescription("line\nfeed");
    clips[1]->setClipDescription("with \"quote\"");
    clips[2]->setClipDescription("tab\there");
    clips[3]->setClipDescription("cr\rhere");
    clips[0]->setTimecodeIn(RQTimecode(0, 1, 2, 3));

    RQBCLExportController bcl;
    bcl.willDisplayView();
    bcl.setClipsForExporting(clips);
    // Written exactly as chosen: no extension.
    const RQExportResult result = bcl.doExportUsingPath(dir.filePath("list"));
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.path, dir.filePath("list"));

    QByteArray data = rqtest::readAll(dir.filePath("list"));
    EXPECT_FALSE(data.contains('\n' + QByteArray("Beach"))); // lines end in CR only
    EXPECT_TRUE(data.contains("\t\"cr\rhere\"\t"));
    // The quoted CR is part of a field but would split its record in two, so it is swapped for a
    // dash first. That leaves eight lines: the titles and seven clips.
    const QList<QStringList> lines = splitList(data.replace("\"cr\rhere\"", "\"cr-here\""));
    ASSERT_EQ(lines.size(), 8);
    const QStringList titles = lines[0];
    EXPECT_EQ(titles, (QStringList{"Name", "Description", "Media Start", "Media End", "Reel", "Anamorphic"}));
    QStringList names;
    for (int i = 1; i < lines.size(); ++i)
        names << lines[i][0];
    // The second Beach becomes Beach(2), so the clip really named Beach(2) gets a counter of its
    // own. Empty names follow the same rule: the second one becomes (2).
    EXPECT_EQ(names, (QStringList{"Beach", "Beach(2)", "Beach(2)(2)", "", "(2)", "50%1", "50%1(2)"}));
    EXPECT_EQ(lines[1][1], "line\nfeed");
    EXPECT_EQ(lines[2][1], "with \"quote\"");
    EXPECT_EQ(lines[3][1] + '\t' + lines[3][2], "\"tab\there\""); // quoted, split by naive readers
    EXPECT_EQ(lines[4][1], "\"cr-here\"");
    EXPECT_EQ(lines[1][2], "00:01:02;03");
    EXPECT_EQ(lines[1][4], "Reel 1");
    EXPECT_EQ(lines[1][5], "N");
}

TEST_F(BCLExportTest, NoCheckedColumnsGiveEmptyLines)
{
    const auto tape = rqtest::memoryTape("T");
    rqtest::addClip(tape, "a");
    rqtest::addClip(tape, "b");
    RQBCLExportController bcl;
    bcl.willDisplayView();
    for (const QString& name : bcl.choices().orderedNames())
        bcl.choices().setSelected(name, false);
    bcl.setVideoClipContainersForExporting({tape});
    ASSERT_TRUE(bcl.doExportUsingPath(dir.filePath("empty.txt")).ok);
    // One CR for the titles and one for each of the two clips: records are still written when they
    // have no fields.
    EXPECT_EQ(rqtest::readAll(dir.filePath("empty.txt")), QByteArray("\r\r\r"));
}

} // namespace
