/*
 * Checks how a catalog is read from its folder: current files, damaged ones, copied tape folders,
 * files in the older stream format, and catalog locations that are missing or unusable. Tests
 * prepare the folder either through the fixture or by writing raw bytes, then open the catalog and
 * compare both the model and the files on disk. Older files are built with TypedStreamWriter,
 * whose calls must follow the order in which the fields are read. Several tests open the catalog
 * more than once, because a first reading may convert or repair files that the next one relies on.
 */
#include "catalog/files/ZRFileUtilities.h"
#include "catalog/model/RQClipGroup.h"
#include "catalog/model/RQNonTapeClipGroup.h"
#include "catalog/model/RQVideoClipReference.h"
#include "catalog/model/UniqueIds.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/UserDefaults.h"
#include "tests/catalog/CatalogFixture.h"
#include "tests/support/TypedStreamWriter.h"

#include <QDirIterator>

#include <gtest/gtest.h>

using namespace rqtest;

namespace {

// Copies only the files directly in the folder, not subfolders. QFile::copy does not replace a
// file that already exists.
void copyFolder(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    for (const QFileInfo& entry : QDir(from).entryInfoList(QDir::Files | QDir::NoDotAndDotDot))
        QFile::copy(entry.filePath(), QDir(to).filePath(entry.fileName()));
}

// Reads the group file without a catalog, so it also shows the ids of tapes that a catalog would
// leave out because they cannot be read.
QStringList storedIdsOfGroup(const QString& file, const QString& name)
{
    std::vector<platform::ObjectPtr> objects;
    platform::KeyedUnarchiver::unarchiveObjectsWithFile(file, &objects);
    for (const auto& object : objects) {
        if (const auto group = std::dynamic_pointer_cast<RQVideoSourceGroup>(object);
            group && group->name() == name)
            return group->sourceIds();
    }
    // A marker instead of an empty list, so that a missing group cannot be mistaken for a group
    // without tapes.
    return {QStringLiteral("<no group>")};
}

} // namespace

TEST(MasterCatalogReading, RestartKeepsTapesGroupsAndCatalogWideGroups)
{
    CatalogFixture f;
    f.open();
    const auto a = f.addTape("Alpha", 2);
    const auto b = f.addTape("Beta", 3);
    f.addTape("Gamma", 1);
    const auto trip = f.catalog->createNewVideoSourceGroup();
    trip->setName(QStringLiteral("Trip"));
    trip->addToVideoSources(b);
    const auto best = f.catalog->createNewNonTapeClipGroup();
    best->setName(QStringLiteral("Best"));
    // Added against the order of the tapes, so the names checked below show that the stored order
    // is the order of adding.
    best->addToClips(b->allClips()[2]);
    best->addToClips(a->allClips()[0]);
    f.finishPass();

    const auto catalog = f.open();
    // "Ungrouped" comes first and "Trip" second, which is why index 1 is used below.
    ASSERT_EQ(catalog->storedVideoSourceGroups().size(), 2u);
    EXPECT_EQ(CatalogFixture::namesOf(catalog->ungroupedVideoSourceGroup()->videoSources()),
              QStringList({"Alpha", "Gamma"}));
    EXPECT_EQ(CatalogFixture::namesOf(catalog->storedVideoSourceGroups()[1]->videoSources()),
              QStringList({"Beta"}));
    ASSERT_EQ(catalog->nonTapeClipGroups().size(), 1u);
    const auto group = catalog->nonTapeClipGroups()[0];
    EXPECT_EQ(group->name(), "Best");
    ASSERT_EQ(group->allClips().size(), 2u);
    EXPECT_EQ(group->allClips()[0]->name(), "Beta clip 2");
    EXPECT_EQ(group->allClips()[1]->name(), "Alpha clip 0");
    EXPECT_EQ(catalog->videoSources().size(), 3u);
}

TEST(MasterCatalogReading, DamagedFilesAreSkippedKeptAndNeverOverwrittenWithLess)
{
    CatalogFixture f;
    f.open();
    f.addTape("Alpha", 1);
    const auto b = f.addTape("Beta", 1);
    const QString betaId = b->globallyUniqueId();
    const auto trip = f.catalog->createNewVideoSourceGroup();
    trip->setName(QStringLiteral("Trip"));
    trip->addToVideoSources(b);
    f.catalog->createNewNonTapeClipGroup()->addToClips(b->allClips()[0]);
    f.finishPass();

    const QString betaArchive = QDir(b->videoSourcePath()).filePath("cataloged_tape.data");
    // The bytes start like a binary property list but hold no usable content, so the file looks
    // right until it is actually read.
    writeBytes(betaArchive, "bplist00 damaged");
    auto catalog = f.open();
    EXPECT_EQ(CatalogFixture::namesOf(catalog->videoSources()), QStringList({"Alpha"}));
    // Edits save the group files; the unreadable tape keeps its places in them.
    catalog->storedVideoSourceGroups()[1]->setName(QStringLiteral("Trip 2"));
    catalog->nonTapeClipGroups()[0]->setName(QStringLiteral("Best"));
    f.finishPass();
    EXPECT_EQ(fileBytes(betaArchive), QByteArray("bplist00 damaged"));
    // Beta is not shown, yet its id must be written again when the group is saved. Saving only the
    // shown tapes would take Beta out of "Trip" for good.
    EXPECT_EQ(storedIdsOfGroup(QDir(f.folder).filePath("VideoTapeGroups"), "Trip 2"), QStringList({betaId}));
    catalog = f.open();
    const auto best = std::dynamic_pointer_cast<RQNonTapeClipGroup>(catalog->nonTapeClipGroups()[0]);
    ASSERT_EQ(best->clipReferences().size(), 1u);
    // The clip cannot be found at present, but its reference still carries the tape's id, so it
    // can lead to the clip again once the tape is readable.
    EXPECT_EQ(best->clipReferences()[0]->tapeUniqueId(), betaId);

    // An unreadable group file: the tapes show in "Ungrouped", the file stays.
    const QString groupsFile = QDir(f.folder).filePath("VideoTapeGroups");
    writeBytes(groupsFile, "garbage");
    catalog = f.open();
    // After a failed reading the groups in memory are no substitute for those in the file, so
    // saving is blocked. The new group and the new name below therefore never reach the disk.
    EXPECT_FALSE(catalog->canSaveVideoSourceGroups());
    EXPECT_EQ(CatalogFixture::namesOf(catalog->ungroupedVideoSourceGroup()->videoSources()),
              QStringList({"Alpha"}));
    catalog->createNewVideoSourceGroup();
    catalog->ungroupedVideoSourceGroup()->setName(QStringLiteral("Loose"));
    f.finishPass();
    EXPECT_EQ(fileBytes(groupsFile), QByteArray("garbage"));
}

TEST(MasterCatalogReading, CopiedTapeFolderBecomesATapeOfItsOwn)
{
    CatalogFixture f;
    f.open();
    const auto original = f.addTape("Tape", 1);
    const auto second = f.addTape("Tape", 1); // lands in "Tape 1"
    const auto slashed = f.addTape("a/b", 1); // lands in "a-b"
    const QString originalId = original->globallyUniqueId();
    const QString secondId = second->globallyUniqueId();
    ASSERT_EQ(QFileInfo(second->videoSourcePath()).fileName(), "Tape 1");
    // The copied archive contains the original's id, so two folders now claim to be the same tape.
    copyFolder(original->videoSourcePath(), QDir(f.folder).filePath("Tape copy"));

    // The first round meets the fresh copy, and the second checks that the outcome still holds
    // after a further restart.
    for (int restart = 0; restart < 2; ++restart) {
        const auto catalog = f.open();
        // The copy takes its name from its folder. A name that differs from the folder is no
        // reason for this by itself: the tape in "Tape 1" is still "Tape", and the one in "a-b" is
        // still "a/b".
        EXPECT_EQ(CatalogFixture::namesOf(catalog->videoSourceCache()),
                  QStringList({"Tape", "Tape", "Tape copy", "a/b"}));
        const auto& tapes = catalog->videoSourceCache();
        // The original must keep its id, because groups refer to tapes by it; the copy is the one
        // that receives a new id.
        EXPECT_EQ(tapes[0]->globallyUniqueId(), originalId);
        EXPECT_EQ(tapes[1]->globallyUniqueId(), secondId);
        EXPECT_NE(tapes[2]->globallyUniqueId(), originalId);
        EXPECT_EQ(tapes[3]->globallyUniqueId(), slashed->globallyUniqueId());
        EXPECT_EQ(catalog->videoSources().size(), 4u); // every tape in a group
    }
}

namespace {
// An old "object.data": a version-3 tape (with its sort position) holding one
// clip group of class version 1 whose parent is the tape.
QByteArray oldTape(const QString& name, int sortOrder)
{
    // The stream has no keys, so each value is recognised by its position and type alone. Moving,
    // adding or leaving out a call shifts everything behind it.
    TypedStreamWriter w;
    // The number returned stands for the tape object, so the clip group inside it can name the
    // tape as its parent without writing it a second time.
    const int tape =
        w.beginObject({{"RQVideoTape", 0}, {"RQVideoSource", 3}, {"RQBaseModel", 0}, {"NSObject", 0}});
    w.encodeString(name);
    w.encodeNil();
    w.encodeNil();
    w.encodeNil();
    w.beginArray(0, "NSMutableArray");
    w.endObject();
    // The array before this one is empty; this one holds the single clip group.
    w.beginArray(1, "NSMutableArray");
    w.beginObject({{"RQClipGroup", 1}, {"RQBaseModel", 0}, {"NSObject", 0}});
    w.encodeReference(tape);
    w.encodeString(name + " group");
    w.beginArray(0, "NSMutableArray");
    w.endObject();
    w.beginArray(0, "NSMutableArray");
    w.endObject();
    w.encodeString("described");
    // Closes the clip group; the next call closes the array around it, and the fields of the tape
    // continue after that.
    w.endObject();
    w.endObject();
    w.encodeValueOfObjCType("c", 0);
    w.encodeValueOfObjCType("i", 1);
    w.encodeString("");
    // The position among the tapes, stored in the tape itself. The test passes 3, 1 and 2 for Ann,
    // Bob and Cid.
    w.encodeValueOfObjCType("i", sortOrder);
    w.encodeString(name + "-id");
    w.encodeValueOfObjCType("i", 60);
    w.encodeString("DV tape");
    w.endObject();
    return w.data();
}
} // namespace

TEST(MasterCatalogReading, OldTapesAreSavedKeyedAndLandInUngroupedInTheirOldOrder)
{
    CatalogFixture f;
    // Kept to check that the old file is still there unchanged after the conversion.
    const QByteArray ann = oldTape("Ann", 3);
    writeBytes(QDir(f.folder).filePath("Ann/object.data"), ann);
    writeBytes(QDir(f.folder).filePath("Bob/object.data"), oldTape("Bob", 1));
    writeBytes(QDir(f.folder).filePath("Cid/object.data"), oldTape("Cid", 2));
    writeBytes(QDir(f.folder).filePath("notes.txt"), "ignored");
    auto catalog = f.open();
    // Sorted by the stored positions, Bob 1, Cid 2 and Ann 3, and not by folder name, which would
    // put Ann first. The stray notes.txt yields no tape.
    EXPECT_EQ(CatalogFixture::namesOf(catalog->ungroupedVideoSourceGroup()->videoSources()),
              QStringList({"Bob", "Cid", "Ann"}));
    // Opening alone writes the group file and the keyed archives, with no edit and no finishPass()
    // in between.
    EXPECT_TRUE(QFileInfo::exists(QDir(f.folder).filePath("VideoTapeGroups")));
    EXPECT_TRUE(QFileInfo::exists(QDir(f.folder).filePath("Ann/cataloged_tape.data")));
    EXPECT_EQ(fileBytes(QDir(f.folder).filePath("Ann/object.data")), ann);

    // The first round looks at the tape as read from the old stream, the second as read from the
    // keyed archive, so both must give the same content.
    for (int restart = 0; restart < 2; ++restart) {
        const auto tape = f.tapeNamed("Ann");
        ASSERT_TRUE(tape);
        EXPECT_EQ(tape->globallyUniqueId(), "Ann-id");
        ASSERT_EQ(tape->clipContainers().size(), 1u);
        const auto group = std::dynamic_pointer_cast<RQClipGroup>(tape->clipContainers()[0]);
        ASSERT_TRUE(group);
        EXPECT_EQ(group->name(), "Ann group");
        EXPECT_EQ(group->groupDescription(), "described");
        // Compares the objects themselves: the parent reference must lead to this very tape and
        // not to an equal copy.
        EXPECT_EQ(group->parentVideoClipContainer(), tape);
        catalog = f.open(); // now from the keyed files
        EXPECT_EQ(CatalogFixture::namesOf(catalog->videoSources()), QStringList({"Bob", "Cid", "Ann"}));
    }
}

TEST(MasterCatalogReading, OlderGroupFiles)
{
    CatalogFixture f;
    f.open();
    const auto a = f.addTape("Alpha", 1);
    const auto b = f.addTape("Beta", 1);
    const QString clipId = a->allClips()[0]->globallyUniqueId();
    f.finishPass();

    // "VideoTapeGroups" in the older form: Ungrouped [Beta, Alpha].
    TypedStreamWriter groups;
    groups.beginArray(1, "NSMutableArray");
    groups.beginObject({{"RQVideoSourceGroup", 0}, {"NSObject", 0}});
    groups.encodeObject(QStringLiteral("Ungrouped"));
    groups.encodeObject(QStringLiteral(""));
    // The reverse of the order in which the tapes were added, so the result can only come from
    // this file.
    groups.encodeObject(QVariantList{b->globallyUniqueId(), a->globallyUniqueId()});
    groups.encodeValueOfObjCType("c", 1);
    groups.endObject();
    groups.endObject();
    const QString groupsFile = QDir(f.folder).filePath("VideoTapeGroups");
    writeBytes(groupsFile, groups.data());

    TypedStreamWriter nonTape;
    nonTape.beginArray(1, "NSMutableArray");
    nonTape.beginObject({{"RQNonTapeClipGroup", 0}, {"RQClipGroup", 1}, {"NSObject", 0}});
    // In oldTape the first field of a clip group is its parent; here it is nil, as a catalog-wide
    // group belongs to no tape.
    nonTape.encodeNil();
    nonTape.encodeObject(QStringLiteral("Favourites"));
    nonTape.beginArray(0);
    nonTape.endObject();
    nonTape.encodeObject(QStringLiteral("old"));
    nonTape.beginArray(1);
    nonTape.beginObject({{"RQVideoClipReference", 0}, {"NSObject", 0}});
    // A reference is a pair of ids, the tape's first and then the clip's.
    nonTape.encodeObject(a->globallyUniqueId());
    nonTape.encodeObject(clipId);
    nonTape.endObject();
    nonTape.endObject();
    nonTape.endObject();
    nonTape.endObject();
    const QString nonTapeFile = QDir(f.folder).filePath("NonTapeGroups");
    writeBytes(nonTapeFile, nonTape.data());

    auto catalog = f.open();
    EXPECT_EQ(CatalogFixture::namesOf(catalog->ungroupedVideoSourceGroup()->videoSources()),
              QStringList({"Beta", "Alpha"}));
    EXPECT_EQ(fileBytes(groupsFile), groups.data()); // stays until a tape group changes
    ASSERT_EQ(catalog->nonTapeClipGroups().size(), 1u);
    EXPECT_EQ(catalog->nonTapeClipGroups()[0]->allClips().at(0)->globallyUniqueId(), clipId);
    // Unlike the tape groups, this file is converted during opening. The old bytes are kept under
    // ".older", and the file itself must now be readable as a keyed archive.
    EXPECT_EQ(fileBytes(nonTapeFile + ".older"), nonTape.data());
    std::vector<platform::ObjectPtr> objects;
    EXPECT_TRUE(platform::KeyedUnarchiver::unarchiveObjectsWithFile(nonTapeFile, &objects));

    // Moves Alpha from index 1 to 0. This change is what finally replaces the older tape group
    // file with a keyed one.
    catalog->ungroupedVideoSourceGroup()->moveVideoSource(
        catalog->ungroupedVideoSourceGroup()->videoSources()[1], 0);
    f.finishPass();
    EXPECT_EQ(storedIdsOfGroup(groupsFile, "Ungrouped"),
              QStringList({a->globallyUniqueId(), b->globallyUniqueId()}));
}

TEST(MasterCatalogLocation, SampleFolderNewFolderAndUnmountedVolume)
{
    auto& prefs = Prefs::sharedPrefs();
    const QString home = QDir::homePath();
    prefs.setCatalogLocation(home + "/Deep/New/Catalog");
    auto catalog = RQMasterCatalog::create();
    EXPECT_FALSE(catalog->isCatalogLocationAvailable());
    // None of the three nested folders exists yet, so the call has to create the whole path.
    EXPECT_TRUE(catalog->createAndSetupCatalog());
    EXPECT_TRUE(QFileInfo(home + "/Deep/New/Catalog").isDir());
    EXPECT_TRUE(
        platform::UserDefaults::standardUserDefaults().boolForKey("ViewedBackupPreV22CatalogWarning"));
    EXPECT_TRUE(QFileInfo::exists(home + "/Deep/New/Catalog/uniqueids.dict"));

    const QString sample = prefs.sampleCatalogLocation();
    // While the sample folder exists it takes precedence over the location in the preferences;
    // once it is deleted, a newly created catalog uses the preference again.
    QDir().mkpath(sample);
    catalog = RQMasterCatalog::create();
    EXPECT_TRUE(catalog->isUsingSampleCatalog());
    EXPECT_EQ(catalog->catalogLocation(), QDir::cleanPath(sample));
    QDir(sample).removeRecursively();
    catalog = RQMasterCatalog::create();
    EXPECT_EQ(catalog->catalogLocation(), home + "/Deep/New/Catalog");

    // A file in the catalog's place is not a catalog.
    writeBytes(home + "/Plain", "x");
    prefs.setCatalogLocation(home + "/Plain");
    catalog = RQMasterCatalog::create();
    EXPECT_FALSE(catalog->createAndSetupCatalog());
    // Reading after the failed setup must simply leave the catalog empty.
    catalog->readFromFilesystem();
    EXPECT_TRUE(catalog->videoSources().empty());

    ZRFileUtilities::setRemovableMountRoots({home + "/media/"});
    QDir().mkpath(home + "/media");
    prefs.setCatalogLocation(home + "/media/Backup/Catalog");
    catalog = RQMasterCatalog::create();
    // The removable root exists but has no "Backup" folder, which counts as a drive that is not
    // mounted.
    EXPECT_THROW(catalog->checkForRemovableDriveNotMounted(), RQCatalogOnRemovableDriveNotMountedException);
    QDir().mkpath(home + "/media/Backup");
    // With the volume's folder present the drive counts as mounted, although the catalog folder on
    // it is still missing. The two conditions are reported separately, so availability stays
    // false.
    EXPECT_NO_THROW(catalog->checkForRemovableDriveNotMounted());
    EXPECT_FALSE(catalog->isCatalogLocationAvailable());
}

TEST(MasterCatalogReading, StaleOrLostCounterNeverRepeatsANumberATapeUses)
{
    for (const bool lost : {false, true}) {
        CatalogFixture f;
        f.folder = QDir::home().filePath(lost ? "Lost counter" : "Stale counter");
        Prefs::sharedPrefs().setCatalogLocation(f.folder);
        f.open();
        const QString counter = QDir(f.folder).filePath(UniqueIds::uniqueIdDictFilename());
        // Read before the tape is added, so putting it back later gives a counter that knows
        // nothing of the tape's three clips.
        const QByteArray backup = fileBytes(counter);
        const auto tape = f.addTape("Tape", 3);
        qint64 highest = -1;
        for (const auto& clip : tape->allClips())
            highest = std::max(highest, clip->uniqueId().toLongLong());
        // Three clips with different numbers from 0 upwards reach at least 2; a lower value would
        // mean that the numbers were not read properly and the final check would prove little.
        ASSERT_GE(highest, 2);
        // Only the tapes know the numbers: no metadata files, an old or unreadable counter.
        QDirIterator files(f.folder, {"clip_*.reelquill"}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext())
            QFile::remove(files.next());
        writeBytes(counter, lost ? QByteArray("not a property list") : backup);

        f.open();
        // The next number must come from the clips found on the tapes: if the highest is 2, it has
        // to be 3 or more, whatever the counter file says.
        EXPECT_GT(f.catalog->nextVideoClipUniqueId().toLongLong(), highest) << (lost ? "lost" : "stale");
    }
}
