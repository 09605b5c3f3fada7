/*
 * Checks the FCP XML text made from clips: frame numbers, escaping, elements left out when data is
 * missing, and the file an export writes. Tests put clips on one in-memory tape, and most pass
 * them to document(), which builds the text, saves it, runs xmllint over it and returns it for
 * substring checks. Many of those substrings contain tabs and line breaks, so a change in
 * indentation or element order fails them too.
 */
#include "catalog/files/RQClipFileService.h"
#include "output/export/RQFCPXMLExportController.h"
#include "platform/FileCreationDate.h"
#include "platform/UserDefaults.h"
#include "tests/output/OutputFixture.h"

#include <QTemporaryDir>

namespace {

class FCPXMLExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RQClipFileService::install();
        // The ampersand ends up in the source element, so clips with a timecode also test escaping
        // there.
        tape = rqtest::memoryTape("Tape & Co");
    }

    // Makes a clip of 50 frames on the shared tape. The type decides the frame rate, and an empty
    // timecode leaves the clip without one.
    RQVideoClipPtr clipWithTimecode(const QString& name, qint32 type, std::optional<RQTimecode> timecode)
    {
        auto clip = rqtest::addClip(tape, name);
        clip->setClipType(type);
        clip->setTimecodeIn(timecode);
        clip->setDurationInFrames(50);
        return clip;
    }
    // Gives the clip an original DV file that exists.
    void giveOriginal(const RQVideoClipPtr& clip, const QString& fileName)
    {
        const QString path = dir.filePath(fileName);
        QFile file(path);
        // A failed assertion leaves only this helper, not the test that called it.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("dv");
        file.close();
        // Path and creation date both come from the file just written, so the clip's data agrees
        // with what is on disk.
        clip->setPathToOriginalClip(path);
        clip->setOriginalClipCreationDate(platform::FileCreationDate::ofFile(path));
    }
    // The document, checked by xmllint.
    QString document(const RQVideoClipList& clips, bool keywords = true)
    {
        // The angle brackets in the version text must come out escaped in the header comment.
        const QString text = RQFCPXMLExportController::xmlDocument(clips, keywords, "1.0 <beta>");
        const QString path = dir.filePath(QStringLiteral("doc%1.xml").arg(++m_count));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        // Closing flushes the text, so that xmllint reads the whole document.
        file.close();
        QByteArray errors;
        EXPECT_TRUE(rqtest::xmllintAccepts(path, &errors)) << errors.constData() << text.toStdString();
        return text;
    }

    QTemporaryDir dir;
    std::shared_ptr<RQVideoTape> tape;
    int m_count = 0;
};

TEST_F(FCPXMLExportTest, FrameNumbersCountRealFramesAndOnlyNTSCIsDropFrame)
{
    // The count is seconds times rate plus frames: 60 * 25 + 10 = 1510 for PAL. Drop-frame then
    // skips two numbers a minute except in every tenth: 60 * 30 + 10 - 2 = 1808, ten minutes give
    // 18000 - 9 * 2 = 17982, and an hour gives 108000 - 54 * 2 = 107892. The HD case is 1 * 60 + 5
    // = 65.
    const struct {
        qint32 type;
        RQTimecode timecode;
        qint64 frame;
    } cases[] = {
        {2, RQTimecode(0, 1, 0, 10), 1510},  // PAL, 25 fps
        {1, RQTimecode(0, 1, 0, 10), 1808},  // NTSC drop-frame: frames 0 and 1 of minute 1 skipped
        {1, RQTimecode(0, 0, 59, 29), 1799}, // the frame before it
        {1, RQTimecode(0, 10, 0, 0), 17982}, // minute 10 drops nothing
        {1, RQTimecode(1, 0, 0, 0), 107892}, // an hour: 108 frames fewer than 30 fps
        {0, RQTimecode(0, 1, 0, 10), 1810},  // unknown type: 30 fps, plain count
        {11, RQTimecode(0, 0, 1, 5), 65},    // HD at 60
    };
    for (const auto& c : cases) {
        const auto clip = clipWithTimecode("c", c.type, c.timecode);
        EXPECT_EQ(RQFCPXMLExportController::timecodeInFrameNumber(*clip), c.frame) << c.type;
    }

    const auto pal = clipWithTimecode("pal", 2, RQTimecode(0, 1, 0, 10));
    const auto ntsc = clipWithTimecode("ntsc", 1, RQTimecode(0, 1, 0, 10));
    // The hidden drop-frame setting does not put a drop-frame format on a 25 fps clip.
    platform::UserDefaults::standardUserDefaults().setBool(true, "UseDropFrameForFCPXML");
    const QString text = document({pal, ntsc});
    // Removed before the checks, so a failing one cannot leave the setting on for other tests.
    platform::UserDefaults::standardUserDefaults().removeObjectForKey("UseDropFrameForFCPXML");
    EXPECT_TRUE(
        text.contains("\t\t<rate>\n\t\t\t<ntsc>false</ntsc>\n\t\t\t<timebase>25</timebase>\n\t\t</rate>"));
    EXPECT_TRUE(
        text.contains("\t\t<timecode>\n\t\t\t<frame>1510</frame>\n\t\t\t<source>Tape &amp; Co</source>"));
    EXPECT_TRUE(text.contains("<ntsc>true</ntsc>\n\t\t\t<timebase>30</timebase>"));
    EXPECT_TRUE(
        text.contains("\t\t<timecode>\n\t\t\t<displayformat>DF</displayformat>\n\t\t\t<frame>1808</frame>"));
    // The one display format belongs to the NTSC clip, even with the setting on.
    EXPECT_EQ(text.count("<displayformat>"), 1);
}

TEST_F(FCPXMLExportTest, FileElementEscapesNameAndPathAndKeepsTheTimecodeBlock)
{
    const auto clip = clipWithTimecode("Fish & Chips", 2, RQTimecode(0, 0, 0, 1));
    giveOriginal(clip, "my clip & more.dv");
    clip->setOffsetInFrames(10);
    clip->setClipDescription("<note>");
    const QString text = document({clip});
    // The name appears once for the clip and once for its file element.
    EXPECT_EQ(text.count("<name>Fish &amp; Chips</name>"), 2);
    // The space is percent-encoded while the ampersand is escaped for XML. The temporary folder's
    // own path may contain spaces as well.
    const QString url =
        "file://localhost" + QString(dir.path()).replace(' ', "%20") + "/my%20clip%20&amp;%20more.dv";
    EXPECT_TRUE(text.contains("\t\t\t<pathurl>" + url + "</pathurl>\n")) << text.toStdString();
    // Three tabs: this is the block inside the file element, one level deeper than the clip's own.
    EXPECT_TRUE(text.contains("\t\t\t<timecode>\n\t\t\t\t<frame>1</frame>"));
    // In is the offset and out adds the duration: 10 + 50 = 60.
    EXPECT_TRUE(text.contains("\t\t<in>10</in>\n\t\t<out>60</out>\n"));
    EXPECT_TRUE(text.contains(
        "\t\t<logginginfo>\n\t\t\t<description>&lt;note&gt;</description>\n\t\t</logginginfo>"));
    // Clip and file elements carry the same id, so each is counted by its own tag.
    EXPECT_EQ(text.count("<clip id=\"" + clip->globallyUniqueId() + "\">"), 1);
    EXPECT_EQ(text.count("<file id=\"" + clip->globallyUniqueId() + "\">"), 1);
    EXPECT_TRUE(text.startsWith(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE xmeml>\n<xmeml version=\"1\">\n"
        "<!-- this FCP XML file was generated by Reelquill version 1.0 &lt;beta&gt; -->\n"));
    EXPECT_TRUE(text.endsWith("\t</clip>\n</xmeml>"));
}

TEST_F(FCPXMLExportTest, MissingPiecesLeaveTheirElementsOut)
{
    const auto noTimecode = clipWithTimecode("no timecode", 2, std::nullopt);
    giveOriginal(noTimecode, "a.dv");
    const auto gone = clipWithTimecode("gone", 2, RQTimecode(0, 0, 1, 0));
    gone->setOffsetInFrames(25);
    gone->setPathToOriginalClip(dir.filePath("missing.dv"));

    const QString text = document({noTimecode, gone, noTimecode}, false);
    EXPECT_EQ(text.count("<clip id="), 2); // the repeated clip is written once
    // Only the first clip has an original on disk; the other's path names a file that was never
    // made.
    EXPECT_EQ(text.count("<file id="), 1);
    EXPECT_EQ(text.count("<timecode>"), 1); // only the gone clip's own block
    EXPECT_TRUE(text.contains("<name>gone</name>\n\t\t<duration>50</duration>\n"));
    EXPECT_TRUE(text.contains("\t\t<in>0</in>\n\t\t<out>50</out>\n")); // original gone: in is 0
    EXPECT_FALSE(text.contains("logginginfo"));

    // An empty scope: the header, the comment and the closing line.
    EXPECT_EQ(document({}).count('\n'), 4);
}

TEST_F(FCPXMLExportTest, ExportAddsTheExtensionAndWritesUTF8)
{
    RQFCPXMLExportController exporter;
    // The name mixes two-byte and three-byte UTF-8 characters. The clip is not passed on directly;
    // the exporter finds it through the tape.
    const auto clip = clipWithTimecode("Zoë 映像", 2, RQTimecode(0, 0, 0, 0));
    exporter.setVideoClipContainersForExporting({tape});
    RQExportResult result = exporter.doExportUsingPath(dir.filePath("out.xml"));
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.path, dir.filePath("out.xml"));
    // Without an extension the path resolves to the same file, so this export replaces the one
    // just written.
    result = exporter.doExportUsingPath(dir.filePath("out"));
    EXPECT_EQ(result.path, dir.filePath("out.xml"));
    // Compares raw bytes, so a wrong encoding cannot be hidden by decoding the file first.
    EXPECT_TRUE(rqtest::readAll(result.path).contains("Zo\xc3\xab \xe6\x98\xa0\xe5\x83\x8f"));
    EXPECT_TRUE(rqtest::xmllintAccepts(result.path));
}

} // namespace
