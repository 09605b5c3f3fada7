// Hostile names in a tape archive never lead the clip's files out of the
// tape folder.
#include "catalog/files/RQClipFileService.h"
#include "catalog/files/RQClipFiles.h"
#include "platform/PropertyList.h"
#include "tests/catalog/CatalogFixture.h"

#include <gtest/gtest.h>

using namespace rqtest;

namespace {

// Replaces the text stored under `key` in every object of the archive.
void setText(const QString& archive, const QString& key, const QString& text)
{
    QVariantMap plist = platform::PropertyList::readFile(archive).toMap();
    QVariantList objects = plist.value("$objects").toList();
    objects.append(text);
    const auto uid = QVariant::fromValue(platform::PropertyListUid{quint64(objects.size() - 1)});
    for (QVariant& object : objects) {
        QVariantMap map = object.toMap();
        if (map.contains(key) || (map.contains("video-clip-name") && !map.contains(key))) {
            map.insert(key, uid);
            object = map;
        }
    }
    plist.insert("$objects", objects);
    ASSERT_TRUE(platform::PropertyList::writeFile(plist, archive, platform::PropertyList::Format::Binary));
}

bool isInside(const QString& path, const QString& folder)
{
    return QDir::cleanPath(path).startsWith(QDir::cleanPath(folder) + '/');
}

} // namespace

TEST(PathEscape, HostileNamesInATapeArchiveStayInsideTheTapeFolder)
{
    RQClipFileService::install(); // as the application does
    struct Case {
        const char* key;
        QString text;
    };
    const std::vector<Case> cases = {
        {"video-clip-filesystem-name", "../../outside/victim"},
        {"video-clip-filesystem-name", ".."},
        {"video-clip-filesystem-name", QString("a") + QChar(0) + "b"},
        {"video-clip-compressed-movie-extension", "mov/../../../outside/victim"},
        {"video-clip-unique-id", "../../outside/victim"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        CatalogFixture f;
        f.folder = QDir::home().filePath(QStringLiteral("Catalog %1").arg(++n));
        Prefs::sharedPrefs().setCatalogLocation(f.folder);
        f.open();
        const QString outside = QDir::home().filePath("outside");
        writeBytes(outside + "/victim.mov", "keep");
        writeBytes(outside + "/victim_Image.jpg", "keep");
        const auto tape = f.addTape("Tape", 1);
        const QString folder = tape->videoSourcePath();
        setText(QDir(folder).filePath("cataloged_tape.data"), c.key, c.text);

        f.open();
        const auto reread = f.tapeNamed("Tape");
        ASSERT_TRUE(reread);
        ASSERT_EQ(reread->allClips().size(), 1u);
        const auto clip = reread->allClips()[0];
        for (const QString& path :
             {RQClipFiles::clipImageJPGPath(*clip), RQClipFiles::compressedMoviePath(*clip),
              RQClipFiles::preV22CompressedMoviePath(*clip)}) {
            if (!path.isEmpty())
                EXPECT_TRUE(isInside(path, folder)) << path.toStdString();
        }
        RQClipFiles::deleteCompressedMovieImmediately(clip);
        clip->setName("Renamed");
        f.finishPass();
        EXPECT_EQ(fileBytes(outside + "/victim.mov"), "keep");
        EXPECT_EQ(fileBytes(outside + "/victim_Image.jpg"), "keep");
        QDir(outside).removeRecursively();
    }
}
