// Saves of every kind onto a small volume that has run full: each file on
// disk stays as it was, and each failure is reported to the user.
#include "catalog/files/RQClipFileService.h"
#include "catalog/files/RQClipMetadataFile.h"
#include "catalog/model/RQNonTapeClipGroup.h"
#include "catalog/support/RQStorageProblem.h"
#include "platform/NotificationCenter.h"
#include "tests/catalog/CatalogFixture.h"
#include "tests/support/SmallVolume.h"

#include <QDirIterator>

#include <gtest/gtest.h>

using namespace rqtest;

TEST(FullDisk, EverySaveKeepsTheOldFileAndIsReported)
{
    SmallVolume volume(512 * 1024);
    if (!volume.isMounted())
        GTEST_SKIP() << "no right to mount a small volume";
    RQClipFileService::install(); // as the application does
    CatalogFixture f;
    f.folder = volume.filePath("Catalog");
    Prefs::sharedPrefs().setCatalogLocation(f.folder);
    f.open();
    const auto tape = f.addTape("Tape", 2);
    auto group = f.catalog->createNewNonTapeClipGroup();
    group->setName("Best");
    group->addToClips(tape->allClips()[0]);
    f.finishPass();
    const auto clip = tape->allClips()[0];
    const QStringList files = {
        QDir(tape->videoSourcePath()).filePath("cataloged_tape.data"),
        QDir(f.folder).filePath(RQMasterCatalog::nonTapeGroupsFilename()),
        QDir(f.folder).filePath(RQMasterCatalog::videoTapeGroupsFilename()),
        QDir(f.folder).filePath("uniqueids.dict"),
        RQClipMetadataFile::metadataStoragePath(*clip),
    };
    std::map<QString, QByteArray> before;
    for (const QString& path : files) {
        before[path] = fileBytes(path);
        ASSERT_FALSE(before[path].isEmpty()) << path.toStdString();
    }

    QStringList problems;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        RQStorageProblem::StorageProblemNotification, [&](const platform::Notification& n) {
            problems << n.userInfo.value(RQStorageProblem::MessageKey).toString();
        });
    volume.fill();
    clip->setClipDescription("written onto a full disk");     // the tape and the clip's file
    group->setName("Better");                                 // the catalog-wide groups
    f.catalog->ungroupedVideoSourceGroup()->setName("Loose"); // the tape groups
    f.catalog->nextVideoClipUniqueId();                       // the clip counter
    f.finishPass();

    for (const QString& path : files) {
        EXPECT_EQ(fileBytes(path), before[path]) << path.toStdString();
        EXPECT_TRUE(problems.join('\n').contains(path)) << path.toStdString() << " not reported";
    }
    // Nothing half-written is left behind.
    QDirIterator left(f.folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (left.hasNext()) {
        const QString name = left.next();
        EXPECT_FALSE(name.contains(".data.") || name.endsWith(".tmp")) << name.toStdString();
    }
}
