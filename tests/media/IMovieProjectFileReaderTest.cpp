/*
 * Checks how clips are read from iMovie project files in two formats: a property list with a
 * "videoClips" array, and an older text form of "Key: value" lines. The fixture writes bytes to a
 * project file in a temporary folder, runs the reader on it in timeline or shelf mode, and keeps
 * the project properties for the test to look at. The last test calls the path resolver directly,
 * which decides whether a clip's file name may become a path at all.
 */
#include "media/IMovieProjectFileReader.h"
#include "platform/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class IMovieProject : public testing::Test {
protected:
    // Each call replaces the same project file. The QFile closes on return, which flushes the
    // bytes before a reader opens the path.
    QString write(const QByteArray& bytes)
    {
        const QString path = dir.filePath(QStringLiteral("Trip.iMovieProj"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // The mode must be set before processProjectFile(), which uses it to choose the clips. Each
    // call also overwrites properties, so check them before the next read.
    QVariantList read(const QString& path, bool shelf)
    {
        IMovieProjectFileReader reader(path);
        reader.setImportsFromShelf(shelf);
        reader.processProjectFile();
        properties = reader.projectProperties();
        return reader.clipInfos();
    }
    // Clip files are expected in a "Media" folder beside the project file. It need not exist for a
    // path to be reported.
    QString media() const { return QDir(dir.path()).filePath(QStringLiteral("Media")); }

    QTemporaryDir dir;
    std::optional<QVariantMap> properties;
};

QVariantMap entry(const QString& file, const QVariant& track, const QString& name)
{
    // Both end points count towards the duration: 400 - 100 + 1 = 301.
    QVariantMap map{{"file", file}, {"in", qint64(100)},         {"out", qint64(400)},
                    {"name", name}, {"timeScale", qint64(2997)}, {"duration", qint64(301)}};
    // An invalid QVariant leaves the "track" key out altogether, which is a different input from a
    // track of 0.
    if (track.isValid())
        map.insert("track", track);
    return map;
}

// Timeline mode takes the tracks 1 and 2, shelf mode takes track 0 or a missing track, and track
// -1 shows up in neither. The order of the file is kept.
TEST_F(IMovieProject, PropertyListTakesShelfOrTimelineEntriesByTrack)
{
    const QVariantList clips{
        entry("Clip 01.dv", qint64(1), "Beach"),   entry("Clip 02.dv", {}, "Shelf A"),
        entry("Clip 03.dv", qint64(0), "Shelf B"), entry("Clip 04.dv", qint64(-1), "Never"),
        entry("Clip 05.dv", qint64(2), "Dinner"),  entry("../../etc/passwd", qint64(1), "Escape")};
    const QString path = write(platform::PropertyList::write(QVariantMap{{"videoClips", clips}},
                                                             platform::PropertyList::Format::Xml));

    const QVariantList timeline = read(path, false);
    // The property list form reports no project properties, unlike the older text form.
    EXPECT_FALSE(properties);
    ASSERT_EQ(timeline.size(), 3);
    const QVariantMap beach = timeline[0].toMap();
    EXPECT_EQ(beach.value("ClipPath").toString(), media() + "/Clip 01.dv");
    EXPECT_EQ(beach.value("InPoint").toLongLong(), 100);
    EXPECT_EQ(beach.value("OutPoint").toLongLong(), 400);
    EXPECT_EQ(beach.value("ClipName").toString(), "Beach");
    EXPECT_EQ(beach.value("TimeScale").toLongLong(), 2997);
    EXPECT_EQ(beach.value("Frames").toLongLong(), 301);
    EXPECT_EQ(timeline[1].toMap().value("ClipName").toString(), "Dinner");
    // A file name that leads out of the Media folder gives no path to import.
    EXPECT_EQ(timeline[2].toMap().value("ClipName").toString(), "Escape");
    // The clip itself stays in the list with its other values; only the path is withheld.
    EXPECT_FALSE(timeline[2].toMap().contains("ClipPath"));

    const QVariantList shelf = read(path, true);
    ASSERT_EQ(shelf.size(), 2);
    EXPECT_EQ(shelf[0].toMap().value("ClipName").toString(), "Shelf A");
    EXPECT_EQ(shelf[1].toMap().value("ClipName").toString(), "Shelf B");
}

// Keys missing from a property list entry stay missing in the result, whereas the text form fills
// in 0 for absent frame numbers. It also runs the binary encoding through the same reader.
TEST_F(IMovieProject, PropertyListEntryLacksKeysItDoesNotHave)
{
    const QVariantList clips{QVariantMap{{"file", "Clip 01.dv"}, {"track", qint64(1)}}};
    const QVariantList timeline =
        read(write(platform::PropertyList::write(QVariantMap{{"videoClips", clips}},
                                                 platform::PropertyList::Format::Binary)),
             false);
    ASSERT_EQ(timeline.size(), 1);
    EXPECT_EQ(timeline[0].toMap().keys(), QStringList{"ClipPath"});
}

// The older text form: CR line ends, Mac OS Roman text.
const QByteArray OlderProject = "iMovie Project File\r"
                                "Version: 3\r"
                                "Frames: 1 In: 2 Out: 3 Thumb: 4\r"
                                "Clip:\tBeach \x8A la mer \r" // 0x8A is "ä"
                                "File: Clip 01:part 2.dv\r"
                                "Frames: 300 In: 12 Out: 299 Thumb: 40\r"
                                "Timestamp: 10:11:12\r"
                                "Shelf: Spare\r"
                                "no colon here\r"
                                "Clip: Empty\r"
                                "Clip: Escape\r"
                                "File: ::..:..:x.dv\r"
                                "File: ../outside.dv\r"
                                "Frames: 10 In: 5\r";

// A line splits at its first colon and the value is trimmed, so the tab before "Beach" and the
// space after "mer" vanish. Lines ahead of the first "Clip" become project properties; those after
// it belong to the clip opened last.
TEST_F(IMovieProject, OlderTextFormReadsClipsAndProperties)
{
    const QVariantList clips = read(write(OlderProject), false);
    ASSERT_TRUE(properties);
    EXPECT_EQ(properties->value("Version").toString(), "3");
    // Before any clip is open, a "Frames" line stays one raw string. Inside a clip the same kind
    // of line is split into four numbers, as checked below.
    EXPECT_EQ(properties->value("Frames").toString(), "1 In: 2 Out: 3 Thumb: 4");
    ASSERT_EQ(clips.size(), 3);

    const QVariantMap beach = clips[0].toMap();
    EXPECT_EQ(beach.value("ClipName").toString(), QString::fromUtf8("Beach \u00e4 la mer"));
    EXPECT_EQ(beach.value("Clip").toString(), beach.value("ClipName").toString());
    // A colon inside the file name comes out as a space.
    EXPECT_EQ(beach.value("ClipPath").toString(), media() + "/Clip 01 part 2.dv");
    EXPECT_EQ(beach.value("Frames").toLongLong(), 300);
    EXPECT_EQ(beach.value("InPoint").toLongLong(), 12);
    EXPECT_EQ(beach.value("OutPoint").toLongLong(), 299);
    EXPECT_EQ(beach.value("Thumb").toLongLong(), 40);
    EXPECT_EQ(beach.value("Timestamp").toString(), "10:11:12"); // later colons stay
    EXPECT_EQ(beach.value("Shelf").toString(), "Spare");        // an ordinary key in timeline mode

    // The whole map is compared, so a clip without further lines must not inherit a path or frame
    // numbers from the clip before it.
    EXPECT_EQ(clips[1].toMap(), (QVariantMap{{"ClipName", "Empty"}, {"Clip", "Empty"}}));

    // Both "File" lines lead out of the Media folder; missing frame numbers read 0.
    const QVariantMap escape = clips[2].toMap();
    EXPECT_FALSE(escape.contains("ClipPath"));
    EXPECT_EQ(escape.value("Frames").toLongLong(), 10);
    EXPECT_EQ(escape.value("InPoint").toLongLong(), 5);
    EXPECT_EQ(escape.value("OutPoint").toLongLong(), 0);
    EXPECT_EQ(escape.value("Thumb").toLongLong(), 0);
}

TEST_F(IMovieProject, OlderTextFormShelfModeOpensClipsAtShelfLines)
{
    const QVariantList clips = read(write(OlderProject), true);
    // The text has a single "Shelf" line, so only one clip opens; the "Clip" line ahead of it
    // opens none in this mode.
    ASSERT_EQ(clips.size(), 1);
    const QVariantMap spare = clips[0].toMap();
    EXPECT_EQ(spare.value("ClipName").toString(), "Spare");
    // The "Clip" lines after it are ordinary keys of the open shelf clip; the last one wins.
    EXPECT_EQ(spare.value("Clip").toString(), "Escape");
}

TEST_F(IMovieProject, LineFeedsAndUnreadableFilesGiveNoClips)
{
    QByteArray unix = OlderProject;
    // Only CR ends a line. With line feeds the whole text is one line, and no "Clip" key is ever
    // seen.
    unix.replace('\r', '\n');
    EXPECT_TRUE(read(write(unix), false).isEmpty());
    EXPECT_TRUE(read(dir.filePath("missing.iMovieProj"), false).isEmpty());
}

// A leading slash is taken as relative to the media folder, and ".." is resolved before the check.
// "../Media2/x.dv" matters because "/p/Media2" begins with the same text as "/p/Media", so
// comparing bare prefixes would let it in. An empty answer means refused.
TEST(IMovieProjectPaths, ResolvedInsideTheMediaFolderOnly)
{
    const struct {
        const char* name;
        const char* expected;
    } cases[] = {
        {"a.dv", "/p/Media/a.dv"},      {"sub/../b.dv", "/p/Media/b.dv"},
        {"/abs.dv", "/p/Media/abs.dv"}, {"..", ""},
        {"../Media2/x.dv", ""},         {"", ""},
        {"sub/../../x.dv", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IMovieProjectFileReader::resolvedClipPath("/p/Media", c.name), QString(c.expected))
            << c.name;
    // A NUL cuts nothing short, and a link inside Media does not lead out.
    EXPECT_EQ(IMovieProjectFileReader::resolvedClipPath("/p/Media", QString("..") + QChar(0) + "x.dv"), "");
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("Media"));
    QDir().mkpath(dir.filePath("Elsewhere"));
    // The target really exists, so the empty answer below comes from following the link and not
    // from a missing file.
    QFile(dir.filePath("Elsewhere/secret.dv")).open(QIODevice::WriteOnly);
    QFile::link(dir.filePath("Elsewhere"), dir.filePath("Media/link"));
    EXPECT_EQ(IMovieProjectFileReader::resolvedClipPath(dir.filePath("Media"), "link/secret.dv"), "");
    // The counterpart to the link: a real file in the same folder is still accepted.
    QFile(dir.filePath("Media/own.dv")).open(QIODevice::WriteOnly);
    EXPECT_EQ(IMovieProjectFileReader::resolvedClipPath(dir.filePath("Media"), "own.dv"),
              dir.filePath("Media/own.dv"));
}

} // namespace
