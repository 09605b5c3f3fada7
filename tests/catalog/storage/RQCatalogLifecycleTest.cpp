/*
 * Checks what happens to files and catalog state when clips and tapes are deleted, volumes come
 * and go, or the catalog moves to another folder. Most tests place real files below the home
 * folder, act through the catalog, and then look at the disk as well as the model. Volumes are
 * simulated: FakeTable hands a test's own list of mounts to a MountMonitor, and the removable
 * mount roots are set before the catalog is registered with that monitor. Preferences such as the
 * capture folder are shared, so they are set before the call that depends on them.
 */
#include "catalog/files/RQClipFileNames.h"
#include "catalog/files/RQClipFileService.h"
#include "catalog/files/RQClipImageFiles.h"
#include "catalog/files/ZRFileUtilities.h"
#include "catalog/model/RQChangeTypes.h"
#include "catalog/model/RQClipGroup.h"
#include "catalog/model/RQNonTapeClipGroup.h"
#include "platform/MountMonitor.h"
#include "platform/NotificationCenter.h"
#include "tests/catalog/CatalogFixture.h"

#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace rqtest;

namespace {

// Follows the usual desktop trash layout: the trashed items lie here, and the "info" folder beside
// it holds one .trashinfo record for each.
QString trashFiles()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash/files";
}

// Reads the list through a pointer at each call, so a test mounts or unmounts a volume by changing
// its own vector and then refreshing the monitor. The vector must outlive the monitor.
struct FakeTable : platform::MountTableSource {
    explicit FakeTable(std::vector<platform::MountedVolume>* table) : volumes(table) {}
    std::vector<platform::MountedVolume> mountedVolumes() override { return *volumes; }
    std::vector<platform::MountedVolume>* volumes;
};

} // namespace

TEST(CatalogQuit, FlaggedFilesAreDeletedOnlyWhenNoClipUsesThemAnyMore)
{
    CatalogFixture f;
    f.open();
    // With this preference on, removing a captured clip marks its movie file for deletion on
    // quitting instead of deleting it at once, which leaves room for an undo.
    Prefs::sharedPrefs().setDeleteCapturedDVClipsWhenClipDeleted(true);
    Prefs::sharedPrefs().setCaptureFolderPath(QDir::home().filePath("Captured"));
    const auto tape = f.addTape("Tape", 0);
    const QString dv = QDir::home().filePath("Captured/Clip 01.dv");
    writeBytes(dv, "dv");
    auto clip = makeClip("captured", clipDate(9));
    clip->setWasCaptured(true);
    clip->setPathToOriginalClip(dv);
    tape->addToClips(clip);
    f.finishPass();
    f.undo->removeAllActions();

    tape->removeFromClips(clip);
    f.finishPass();
    EXPECT_EQ(f.catalog->filesToRemoveWhenQuitting(), QStringList({dv}));
    // The file is already marked by the removal, so marking it again must not add a second entry.
    f.catalog->addToFilesToRemoveWhenQuitting(dv);
    EXPECT_EQ(f.catalog->filesToRemoveWhenQuitting().size(), 1);
    // The undo puts the clip back on the tape. Its file is in use again, so the mark has to go as
    // well.
    f.undo->undo();
    EXPECT_TRUE(f.catalog->filesToRemoveWhenQuitting().isEmpty());

    // Marked, then used again by another clip before quitting: it stays.
    f.catalog->addToFilesToRemoveWhenQuitting(dv);
    const QString unused = QDir::home().filePath("Captured/Clip 02.dv");
    writeBytes(unused, "dv");
    // A path with no file behind it is marked ahead of the unused file, so the deletion must get
    // past it to reach "Clip 02.dv".
    f.catalog->addToFilesToRemoveWhenQuitting(QDir::home().filePath("Captured/missing.dv"));
    f.catalog->addToFilesToRemoveWhenQuitting(unused);
    // Use is checked at the time of deletion, not of marking. The restored clip still refers to
    // "Clip 01.dv", while no clip refers to "Clip 02.dv".
    f.catalog->removeFlaggedFiles();
    EXPECT_TRUE(QFileInfo::exists(dv));
    EXPECT_FALSE(QFileInfo::exists(unused));
}

TEST(CatalogDeletion, TapeGoesWithItsOwnCaptureFolderOnly)
{
    CatalogFixture f;
    f.open();
    const auto keep = f.addTape("Keep", 1);
    const auto documents = f.addTape("Documents", 1);
    const auto holiday = f.addTape("Holiday", 1);
    auto group = f.catalog->createNewNonTapeClipGroup();
    group->addToClips(documents->allClips()[0]);
    group->addToClips(keep->allClips()[0]);
    f.finishPass();

    // The home as capture folder: ~/Documents is not the tape's capture folder.
    writeBytes(QDir::home().filePath("Documents/letter.txt"), "dear");
    Prefs::sharedPrefs().setCaptureFolderPath(QDir::homePath());
    // Kept before the removal, to check afterwards that this folder has left the catalog.
    const QString documentsFolder = documents->videoSourcePath();
    f.catalog->removeVideoSource(documents);
    f.finishPass();
    EXPECT_TRUE(QFileInfo::exists(QDir::home().filePath("Documents/letter.txt")));
    EXPECT_FALSE(QFileInfo::exists(documentsFolder));
    EXPECT_TRUE(QFileInfo::exists(trashFiles() + "/Documents/cataloged_tape.data"));
    EXPECT_EQ(CatalogFixture::namesOf(f.catalog->videoSources()), QStringList({"Keep", "Holiday"}));
    EXPECT_FALSE(f.catalog->videoSourceForUniqueId(documents->globallyUniqueId()));
    // The removal also reaches the catalog-wide group: the clip of the deleted tape is gone and
    // the one from "Keep" stays.
    EXPECT_EQ(group->allClips(), RQVideoClipList({keep->allClips()[0]}));

    const QString capture = QDir::home().filePath("Movies/Captured Clips");
    writeBytes(capture + "/Holiday/Clip 01.dv", "dv");
    writeBytes(capture + "/Holiday/Clip 02~.dv", "dv");
    // Now the capture folder is one of its own, so its subfolder named after the tape does belong
    // to the tape and goes to the trash with it.
    Prefs::sharedPrefs().setCaptureFolderPath(capture);
    // Cleared so that the canUndo() check below shows that removing a tape registers no undo step.
    f.undo->removeAllActions();
    f.catalog->removeVideoSource(holiday);
    EXPECT_FALSE(QFileInfo::exists(capture + "/Holiday"));
    EXPECT_TRUE(QFileInfo::exists(trashFiles() + "/Holiday/Clip 01.dv"));
    // The tape folder of the same name gets a name of its own in the trash,
    // with the information file that lets the file manager put it back.
    QStringList tapeFolders;
    // Two folders named "Holiday" have now been trashed, the captures and the tape. The archive
    // inside tells which is which, and since the captures hold the plain name, the tape folder
    // must have received another.
    for (const QString& name : QDir(trashFiles()).entryList({"Holiday*"}, QDir::Dirs)) {
        if (QFileInfo::exists(trashFiles() + "/" + name + "/cataloged_tape.data"))
            tapeFolders << name;
    }
    ASSERT_EQ(tapeFolders.size(), 1);
    EXPECT_NE(tapeFolders[0], "Holiday");
    EXPECT_TRUE(QFileInfo::exists(trashFiles() + "/../info/" + tapeFolders[0] + ".trashinfo"));
    EXPECT_TRUE(QFileInfo::exists(capture));
    EXPECT_FALSE(f.undo->canUndo());

    f.open();
    EXPECT_EQ(CatalogFixture::namesOf(f.catalog->videoSources()), QStringList({"Keep"}));
}

TEST(CatalogLookups, PersistentTextsClipTypesAndSearch)
{
    CatalogFixture f;
    f.open();
    const auto tape = f.addTape("Tape", 1);
    // A tape without clips has none lacking a type, so it must not appear in the list checked
    // below.
    f.addTape("Empty", 0);
    auto outer = RQClipGroup::create();
    auto inner = RQClipGroup::create();
    tape->addToClipContainers(outer);
    outer->addToClipContainers(inner);
    const QString text = inner->persistentStringDescription();
    // The text is the tape's own text followed by one index per level: outer is container 0 of the
    // tape, and inner is container 0 of outer.
    EXPECT_EQ(text, tape->persistentStringDescription() + ",0,0");
    EXPECT_EQ(f.catalog->clipGroupForPersistentStringDescription(text), inner);
    // An index that is out of range ends the descent at the last group found: 0 leads to outer,
    // and outer has no container 7.
    EXPECT_EQ(
        f.catalog->clipGroupForPersistentStringDescription(tape->persistentStringDescription() + ",0,7"),
        outer);
    // Text with a malformed or unknown tape part, or with an index that is not a number, gives
    // null and not the nearest match.
    for (const QString& bad : {QString("ta,1"), QString(","), QString("tape:"), QString("x"),
                               QString("tape:unknown,0"), tape->persistentStringDescription() + ",x"})
        EXPECT_FALSE(f.catalog->clipGroupForPersistentStringDescription(bad)) << bad.toStdString();

    EXPECT_EQ(CatalogFixture::namesOf(f.catalog->tapesWithClipsWithoutClipTypes()), QStringList({"Tape"}));
    tape->allClips()[0]->setClipType(2);
    EXPECT_TRUE(f.catalog->tapesWithClipsWithoutClipTypes().empty());
}

TEST(CatalogVolumes, TapeFoldersOnARemovableVolumeShowReadOnlyWhileMounted)
{
    // Two tapes made in another catalog, copied onto a "disc".
    const QString media = QDir::home().filePath("media/ann");
    const QString disc = media + "/Holiday Disc";
    {
        // The source catalog lives only in this scope, so it is closed before the catalog under
        // test is opened; only the copied files remain.
        CatalogFixture source;
        source.folder = QDir::home().filePath("Source");
        Prefs::sharedPrefs().setCatalogLocation(source.folder);
        source.open();
        for (const auto& tape : {source.addTape("First", 2), source.addTape("Second", 1)}) {
            // One folder gets a name that differs from its tape's, which shows later whether the
            // catalog renames folders on the volume to match.
            const QString to = disc + "/" + (tape->name() == "First" ? "Renamed by user" : "Second");
            QDir().mkpath(to);
            QFile::copy(tape->videoSourcePath() + "/cataloged_tape.data", to + "/cataloged_tape.data");
        }
    }
    // Volumes below this root count as removable. It must be set before the mount table is
    // evaluated.
    ZRFileUtilities::setRemovableMountRoots({media + "/"});
    CatalogFixture f;
    f.open();
    f.addTape("Home", 1);

    std::vector<platform::MountedVolume> table = {{"/", "/dev/sda1", false}};
    auto monitor = std::make_shared<platform::MountMonitor>(std::make_unique<FakeTable>(&table));
    f.catalog->registerForWorkspaceNotifications(monitor);
    EXPECT_TRUE(f.catalog->removableVideoSourceGroups().empty());

    QStringList changes;
    // Registered after the first look at the table, so the list receives only what the mounting
    // below causes.
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        RQNotice::MasterCatalogDidChange,
        [&](const platform::Notification& n) { changes << n.userInfo.value(RQChangeType::Key).toString(); });
    table.push_back({disc, "/dev/sr0", false});
    monitor->refresh();
    f.finishPass();
    EXPECT_EQ(changes, QStringList({RQChangeType::TapeGroupMounted}));
    ASSERT_EQ(f.catalog->removableVideoSourceGroups().size(), 1u);
    const auto group = f.catalog->removableVideoSourceGroups()[0];
    EXPECT_EQ(group->name(), "Holiday Disc");
    EXPECT_FALSE(group->isEditable());
    const auto tapes = group->videoSources();
    ASSERT_EQ(tapes.size(), 2u);
    EXPECT_FALSE(tapes[0]->isEditable());
    // Tapes on a volume appear in videoSources(), which now counts Home plus two, but looking up
    // their id finds nothing. Code that searches by id therefore deals with the catalog's own
    // tapes only.
    EXPECT_FALSE(f.catalog->videoSourceForUniqueId(tapes[0]->globallyUniqueId()));
    EXPECT_EQ(f.catalog->videoSources().size(), 3u);
    // The model accepts the call although the tape is not editable, so the check that matters is
    // the one on the disc: folder name and file list stay as they were.
    tapes[0]->setName(QStringLiteral("Edited"));
    f.finishPass();
    EXPECT_TRUE(QFileInfo::exists(disc + "/Renamed by user/cataloged_tape.data")); // nothing moved or written
    EXPECT_EQ(QDir(disc + "/Renamed by user").entryList(QDir::Files), QStringList({"cataloged_tape.data"}));

    changes.clear();
    // The disc was added last, so this removes it and leaves the root volume.
    table.pop_back();
    monitor->refresh();
    f.finishPass();
    EXPECT_EQ(changes, QStringList({RQChangeType::TapeGroupUnmounted}));
    EXPECT_TRUE(f.catalog->removableVideoSourceGroups().empty());
    EXPECT_EQ(CatalogFixture::namesOf(f.catalog->videoSources()), QStringList({"Home"}));
}

TEST(CatalogVolumes, AnOlderCatalogsTapeOnAVolumeIsNeitherMigratedNorConverted)
{
    RQClipFileService::install(); // as the application does
    const QString media = QDir::home().filePath("media/older");
    const QString disc = media + "/Old Disc";
    QString number;
    {
        CatalogFixture source;
        source.folder = QDir::home().filePath("Older source");
        Prefs::sharedPrefs().setCatalogLocation(source.folder);
        source.open();
        const auto tape = source.addTape("Old", 0);
        // Saving on change is switched off so that the archive is written once, by the explicit
        // save() after the clip's file name has been cleared.
        tape->disableSaveOnDidChange();
        auto clip = makeClip("old clip", clipDate(9));
        tape->addToClips(clip);
        clip->setFilesystemName(QString()); // as an older catalog stored it
        number = clip->uniqueId();
        ASSERT_TRUE(tape->save());
        QDir().mkpath(disc + "/Old");
        QFile::copy(tape->videoSourcePath() + "/cataloged_tape.data", disc + "/Old/cataloged_tape.data");
    }
    QImage tiny(8, 6, QImage::Format_RGB32);
    tiny.fill(Qt::red);
    // The older image name is built from the clip's number, so the picture can be found although
    // the clip has no file name stored.
    const QString tiff = disc + "/Old/" + RQClipFileNames::preV22ClipImageTIFFName(number);
    ASSERT_TRUE(tiny.save(tiff, "TIFF"));
    // Read after the volume is complete; any later rewriting of the archive would show as a
    // difference in bytes.
    const QByteArray archive = fileBytes(disc + "/Old/cataloged_tape.data");

    ZRFileUtilities::setRemovableMountRoots({media + "/"});
    CatalogFixture f;
    f.open();
    // The disc is listed from the start, so registering must find it without a later mount event.
    std::vector<platform::MountedVolume> table = {{"/", "/dev/sda1", false}, {disc, "/dev/sr0", false}};
    f.catalog->registerForWorkspaceNotifications(
        std::make_shared<platform::MountMonitor>(std::make_unique<FakeTable>(&table)));
    f.finishPass();
    ASSERT_EQ(f.catalog->removableVideoSourceGroups().size(), 1u);
    const auto tapes = f.catalog->removableVideoSourceGroups()[0]->videoSources();
    ASSERT_EQ(tapes.size(), 1u);
    ASSERT_EQ(tapes[0]->allClips().size(), 1u);
    // The only picture on the volume is the TIFF, so reading must manage with it and must not
    // store a converted copy.
    EXPECT_FALSE(RQClipImageFiles::readImageFromFilesystem(*tapes[0]->allClips()[0]).isNull());
    // Gives work put off by the reading a chance to run before the folder is compared.
    f.finishPass();

    // Nothing on the volume changed: same archive, the TIFF kept, no JPEG made.
    EXPECT_EQ(fileBytes(disc + "/Old/cataloged_tape.data"), archive);
    EXPECT_EQ(QDir(disc + "/Old").entryList(QDir::Files),
              QStringList({"cataloged_tape.data", QFileInfo(tiff).fileName()}));
}

TEST(CatalogLocationChange, NewFolderIsReadAndTheOldDeletionListCarriedOut)
{
    CatalogFixture f;
    f.open();
    const auto old = f.addTape("Old", 1);
    const QString flagged = old->videoSourcePath() + "/flagged.jpg";
    writeBytes(flagged, "jpg");
    f.catalog->addToFilesToRemoveWhenQuitting(flagged);
    bool announced = false;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        RQMasterCatalog::CatalogLocationDidChangeNotification, [&](const auto&) { announced = true; });

    // The preference only names the new folder; the switch happens in catalogLocationWasChanged(),
    // which reads the location from it.
    Prefs::sharedPrefs().setCatalogLocation(QDir::home().filePath("Second"));
    f.catalog->catalogLocationWasChanged();
    EXPECT_TRUE(announced);
    // The pending deletions concern the folder being left, so they are carried out during the
    // switch and not taken over into the new catalog.
    EXPECT_FALSE(QFileInfo::exists(flagged));
    EXPECT_TRUE(f.catalog->filesToRemoveWhenQuitting().isEmpty());
    EXPECT_TRUE(f.catalog->videoSources().empty());
    EXPECT_EQ(f.catalog->catalogLocation(), QDir::home().filePath("Second"));
    // Undo steps refer to tapes of the former folder, so none may survive the switch.
    EXPECT_FALSE(f.undo->canUndo());
    // Even an empty new folder yields one stored group, "Ungrouped".
    EXPECT_EQ(f.catalog->storedVideoSourceGroups().size(), 1u);
}
