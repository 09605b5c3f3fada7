#include "media/RQClipImportFilter.h"
#include "media/RQMovieFileKind.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(ClipImportFilter, JudgesNamesAndContent)
{
    QTemporaryDir dir;
    const QByteArray difHeader("\x1f\x07\x00\xbf\x68\x78\x78\x78", 8); // PAL header block
    const QByteArray movie("\x00\x00\x00\x14"
                           "ftypqt  ",
                           12);
    writeFile(dir.filePath("Clip 1.dv"), difHeader);
    writeFile(dir.filePath("Clip 2.mov"), movie);
    writeFile(dir.filePath("Clip 3.dv"), "plain text");
    writeFile(dir.filePath("Take.dv"), "not DV, named as DV");
    writeFile(dir.filePath("Clip notes.txt"), "plain text");
    QDir(dir.path()).mkdir("Clip folder");

    const struct {
        const char* name;
        bool onlyClip;
        bool typeCode;
        bool accepted;
        bool error;
    } cases[] = {
        {"Icon\r", false, false, false, false},       {".DS_Store", true, true, false, false},
        {"Take.dv", true, false, false, true},        {"Take.dv", false, false, true, false},
        {"Clip 1.dv", true, true, true, false},       {"Clip 2.mov", true, true, true, false},
        {"Clip 3.dv", false, true, true, false}, // no telling start: the extension decides
        {"Clip notes.txt", false, true, false, true}, {"Clip folder", true, true, true, false},
    };
    for (const auto& c : cases) {
        const auto verdict = RQClipImportFilter::judge(dir.filePath(c.name), c.onlyClip, c.typeCode);
        EXPECT_EQ(verdict.accepted, c.accepted) << c.name;
        EXPECT_EQ(!verdict.error.isEmpty(), c.error) << c.name;
    }
    EXPECT_EQ(RQClipImportFilter::judge(dir.filePath("Take.dv"), true, false).error,
              "The clip at path '" + dir.filePath("Take.dv") +
                  "' was not valid because it does not start with 'Clip'.");
}

TEST(MovieFileKind, TellsDVAndQuickTimeByTheirFirstBytes)
{
    EXPECT_EQ(RQMovieFileKind::typeCodeForContent(QByteArray("\x1f\x07\x00\x3f", 4)), "dvc!");
    EXPECT_EQ(RQMovieFileKind::typeCodeForContent(QByteArray("\x00\x00\x00\x08wide", 8)), "MooV");
    EXPECT_EQ(RQMovieFileKind::typeCodeForContent(QByteArray("\x00\x00\x00\x20moov", 8)), "MooV");
    EXPECT_EQ(RQMovieFileKind::typeCodeForContent(QByteArray("\x00\x00\x00\x18"
                                                             "ftypisom",
                                                             12)),
              "mpg4");
    EXPECT_EQ(RQMovieFileKind::typeCodeForContent(QByteArray("\x00\x00\x00\x04moov", 8)), "");
    EXPECT_EQ(RQMovieFileKind::typeCodeForContent("RIFF....AVI "), "");
}

TEST(ClipImportOrder, NaturalOrderOfNames)
{
    const struct {
        const char* a;
        const char* b;
        int order;
    } cases[] = {
        {"Scene 9", "Scene 10", -1},    {"Clip 2.dv", "Clip 10.dv", -1},
        {"clip 01.dv", "Clip 1.dv", 0}, {"a", "B", -1},
        {"Clip", "Clip 1", -1},         {"1 take", "take", -1},
        {"Clip 100", "Clip 99", 1},     {"", "", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RQClipImportFilter::compareNaturally(c.a, c.b), c.order) << c.a << " / " << c.b;
        EXPECT_EQ(RQClipImportFilter::compareNaturally(c.b, c.a), -c.order) << c.b << " / " << c.a;
    }
}

TEST(ClipImportOrder, SortsClipInfosByNameThenPathThenInPoint)
{
    const auto info = [](const char* path, int in = -1) {
        QVariantMap map{{"ClipPath", path}};
        if (in >= 0)
            map.insert("InPoint", in);
        return QVariant(map);
    };
    QVariantList infos{info("/f/Clip 10.dv"), info("/f/Clip 2.dv", 195), info("/f/Clip 2.dv", 0),
                       info("/g/clip 1.dv"),  info("/f/Clip 1.dv"),      info("/f/Clip 2.dv", 100)};
    std::sort(infos.begin(), infos.end(), [](const QVariant& a, const QVariant& b) {
        return RQClipImportFilter::clipInfoLess(a.toMap(), b.toMap());
    });
    QStringList order;
    for (const QVariant& item : infos)
        order << item.toMap().value("ClipPath").toString() + "@" +
                     item.toMap().value("InPoint", -1).toString();
    EXPECT_EQ(order, (QStringList{"/f/Clip 1.dv@-1", "/g/clip 1.dv@-1", "/f/Clip 2.dv@0", "/f/Clip 2.dv@100",
                                  "/f/Clip 2.dv@195", "/f/Clip 10.dv@-1"}));
}

} // namespace
