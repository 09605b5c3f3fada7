// The tape folder, the archive file, saving on change, the quit-time marks
// and the move of the DV originals.
#include "tests/catalog/LogCapture.h"
#include "tests/catalog/TapeFakes.h"

#include "catalog/model/RQClipGroup.h"
#include "catalog/support/Prefs.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/PropertyList.h"
#include "tests/support/EventLoop.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace tapetest;

namespace {
// A local time on one fixed day, so clips made with different hours have a known order.
QDateTime at(int hour)
{
    return QDateTime(QDate(2021, 3, 4), QTime(hour, 0));
}

// Creates missing parent folders and replaces the content of an existing file. The ASSERT leaves
// only this helper, so after a failed open the calling test goes on.
void touch(const QString& path, const QByteArray& content = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A file that cannot be opened gives the same empty result as an empty file. Callers that compare
// two readings should also check that one is not empty.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString archivePath(const RQVideoSource& tape)
{
    return QDir(tape.videoSourcePath()).filePath(RQVideoSource::archiveFilenameVersion2());
}

// Decodes the file on disk into a separate tape, so tests see what was saved and not what the live
// tape holds in memory. After a failure is recorded the result may be null.
std::shared_ptr<RQVideoTape> reread(const RQVideoSource& tape)
{
    QString error;
    auto copy = RQVideoTape::readFromFile(archivePath(tape), &error);
    EXPECT_TRUE(copy) << error.toStdString();
    return copy;
}

// A tape with its folder in the fake catalog's folder.
struct FiledTape : TapeInCatalog {
    // Without arguments the tape gets a catalog of its own. Tests about several tapes in one place
    // pass the same catalog to each.
    explicit FiledTape(const std::shared_ptr<FakeCatalog>& catalog = std::make_shared<FakeCatalog>(),
                       const QString& name = QStringLiteral("Tape"))
        : TapeInCatalog(catalog, name)
    {
        // Given a null name, the folder is named after the tape itself.
        tape->setupFolderUsingName(QString());
    }
};
} // namespace

TEST(TapeFolder, NamesAreFriendlyNumberedAndMoveWithTheTape)
{
    auto catalog = std::make_shared<FakeCatalog>();
    const QDir root(catalog->catalogLocation());
    // The slash turns into a dash, so "a/b" wants "a-b". That name and "a-b 1" are taken here,
    // which leaves "a-b 2".
    root.mkdir("a-b");
    root.mkdir("a-b 1");
    FiledTape slashed(catalog, "a/b");
    EXPECT_EQ(slashed.tape->videoSourceFilename(), "a-b 2");

    FiledTape t(catalog, "Tape");
    ASSERT_EQ(t.tape->videoSourceFilename(), "Tape");
    t.tape->setName("Holiday");
    EXPECT_EQ(t.tape->videoSourceFilename(), "Holiday");
    EXPECT_TRUE(root.exists("Holiday"));
    EXPECT_FALSE(root.exists("Tape"));
    // The first rename moved the folder, so "Tape" is free again and no number is added.
    t.tape->setName("Tape");
    EXPECT_EQ(t.tape->videoSourceFilename(), "Tape");

    // "x-y" renamed "x/y" has the same friendly name: the folder stays.
    FiledTape dashed(catalog, "x-y");
    dashed.tape->setName("x/y");
    EXPECT_EQ(dashed.tape->videoSourceFilename(), "x-y");
}

TEST(TapeFolder, NoFreeNameLeavesTheTapeWithoutAFolder)
{
    auto catalog = std::make_shared<FakeCatalog>();
    const QDir root(catalog->catalogLocation());
    root.mkdir("Full");
    // Together with the plain "Full" this takes 400 names, up to "Full 399", by which point the
    // search for a free name has given up.
    for (int n = 1; n <= 399; ++n)
        root.mkdir(QStringLiteral("Full %1").arg(n));
    LogCapture log;
    FiledTape t(catalog, "Full");
    rqtest::endPass();
    EXPECT_TRUE(t.tape->videoSourcePath().isEmpty());
    EXPECT_TRUE(log.all().contains("Could not create the folder for the video source 'Full'"));
    // Without a folder there is nowhere to write the archive, so saving reports failure.
    EXPECT_FALSE(t.tape->save());
}

TEST(TapeArchive, RoundTripKeepsFieldsOrderAndLinks)
{
    FiledTape t;
    t.tape->setSourceDescription("Summer");
    t.tape->setNewClipNamePrefix("Trip");
    t.tape->setAllClipsImported(true);
    // Read before the save, so the file has to contain this id and the copy cannot pass with a
    // fresh one.
    const QString id = t.tape->globallyUniqueId();
    // Added out of order on purpose: the hours 9, 8, 10 must come back as 8, 9, 10.
    for (int hour : {9, 8, 10})
        t.tape->addToClips(makeClip(QStringLiteral("at %1").arg(hour), at(hour)));
    // The group's class is registered here because this test puts a real RQClipGroup in the
    // archive, not the fake one used elsewhere.
    RQClipGroup::registerArchiveClass();
    auto group = std::make_shared<RQClipGroup>();
    group->setName("Beach");
    t.tape->addToClipContainers(group);
    ASSERT_TRUE(t.tape->save());

    const auto copy = reread(*t.tape);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->name(), "Tape");
    EXPECT_EQ(copy->sourceDescription(), "Summer");
    EXPECT_EQ(copy->newClipNamePrefix(), "Trip");
    EXPECT_TRUE(copy->allClipsImported());
    EXPECT_TRUE(copy->isEditable());
    EXPECT_EQ(copy->globallyUniqueId(), id);
    EXPECT_EQ(copy->nextClipNumber(), t.tape->nextClipNumber());
    EXPECT_EQ(namesOf(copy->allClips()), (QStringList{"at 8", "at 9", "at 10"}));
    // The clips must belong to the decoded copy, not to the live tape. The cast brings both
    // pointers to the same base type before they are compared.
    for (const auto& clip : copy->allClips())
        EXPECT_EQ(clip->videoSource().get(), static_cast<RQClipOwner*>(copy.get()));
    EXPECT_EQ(copy->allClips()[0]->uniqueId(), t.tape->allClips()[0]->uniqueId());
    EXPECT_TRUE(copy->isSaveOnDidChangeEnabled());

    // The archive's layout: class names and an array of clip groups.
    const QVariantMap plist = platform::PropertyList::readFile(archivePath(*t.tape)).toMap();
    QStringList classes;
    QMap<QString, QStringList> chains;
    QVariantMap tapeObject;
    // One walk over the flat object list collects the class entries, known by "$classname", and
    // the tape's own entry, known by its name key.
    for (const QVariant& object : plist.value("$objects").toList()) {
        const QVariantMap map = object.toMap();
        if (map.contains("$classname")) {
            classes << map.value("$classname").toString();
            chains[classes.last()] = map.value("$classes").toStringList();
        }
        if (map.contains("video-tape-name"))
            tapeObject = map;
    }
    EXPECT_TRUE(classes.contains("RQVideoTape"));
    EXPECT_TRUE(classes.contains("RQVideoClip"));
    // Full class chains, as the classes derive from the model base.
    EXPECT_EQ(chains["RQVideoTape"],
              QStringList({"RQVideoTape", "RQVideoSource", "RQBaseModel", "NSObject"}));
    EXPECT_EQ(chains["RQVideoClip"], QStringList({"RQVideoClip", "RQBaseModel", "NSObject"}));
    EXPECT_EQ(chains["RQClipGroup"], QStringList({"RQClipGroup", "RQBaseModel", "NSObject"}));
    ASSERT_TRUE(tapeObject.contains("video-tape-clip-groups"));
    // The tape's entry holds only a UID, an index into "$objects". Following it must lead to an
    // array object, recognised by "NS.objects".
    const int groupsIndex =
        int(tapeObject.value("video-tape-clip-groups").value<platform::PropertyListUid>().value);
    EXPECT_TRUE(plist.value("$objects").toList().value(groupsIndex).toMap().contains("NS.objects"));
}

TEST(TapeArchive, MissingEditableKeyReadsAsLocked)
{
    FiledTape t;
    ASSERT_TRUE(t.tape->save());
    QVariantMap plist = platform::PropertyList::readFile(archivePath(*t.tape)).toMap();
    QVariantList objects = plist.value("$objects").toList();
    // Removes the key from the stored form, as no setter could. toMap() returns a copy, so a
    // changed map is written back, and only where the key was found: strings and numbers in the
    // list must stay as they are.
    for (QVariant& object : objects) {
        QVariantMap map = object.toMap();
        if (map.remove("video-tape-is-editable"))
            object = map;
    }
    plist["$objects"] = objects;
    // This test calls the unarchiver directly instead of going through readFromFile(), so it
    // registers the class itself.
    RQVideoTape::registerArchiveClass();
    QString error;
    const auto copy = std::dynamic_pointer_cast<RQVideoTape>(platform::KeyedUnarchiver::unarchiveObject(
        platform::PropertyList::write(plist, platform::PropertyList::Format::Binary), &error));
    ASSERT_TRUE(copy) << error.toStdString();
    // An absent key counts as false, although a tape saved with the key, as in the round trip
    // above, reads as editable.
    EXPECT_FALSE(copy->isEditable());
}

TEST(TapeArchive, FailedSavesReportNoAndKeepThePreviousFile)
{
    LogCapture log;
    {
        // The archive's path is taken by a folder.
        FiledTape t;
        QDir(t.tape->videoSourcePath()).mkdir(RQVideoSource::archiveFilenameVersion2());
        EXPECT_FALSE(t.tape->save());
        rqtest::endPass();
        EXPECT_TRUE(log.all().contains("Saved video source 'Tape' successful? No"));
        // The failed save must not have removed or replaced what stood at the archive's path.
        EXPECT_TRUE(QFileInfo(archivePath(*t.tape)).isDir());
    }
    {
        // A graph that cannot be archived leaves the last good file as it was.
        FiledTape t;
        ASSERT_TRUE(t.tape->save());
        const QByteArray before = bytesOf(archivePath(*t.tape));
        // The fake group cannot be archived, so this save fails while the graph is being encoded,
        // not while the file is being written.
        t.tape->addToClipContainers(std::make_shared<FakeClipGroup>());
        EXPECT_FALSE(t.tape->save());
        EXPECT_EQ(bytesOf(archivePath(*t.tape)), before);
        // Rules out that the two readings matched only because neither could open the file.
        EXPECT_FALSE(before.isEmpty());
    }
}

TEST(TapeSaving, ClipsOfTwoTapesEditedInOnePassSaveBothTapes)
{
    auto catalog = std::make_shared<FakeCatalog>();
    FiledTape first(catalog, "First");
    FiledTape second(catalog, "Second");
    auto a = makeClip("A", at(1));
    auto b = makeClip("B", at(2));
    first.tape->addToClips(a);
    second.tape->addToClips(b);
    // Lets the saves caused by adding the clips finish first, so the files read below owe their
    // new values to the edits that follow.
    rqtest::endPass();

    // Neither edit goes through a tape: the clips have to report the change to their owners, and
    // one pass must serve both tapes.
    a->setName("A2");
    b->setClipDescription("seen");
    rqtest::endPass();
    EXPECT_EQ(namesOf(reread(*first.tape)->allClips()), QStringList{"A2"});
    EXPECT_EQ(reread(*second.tape)->allClips().at(0)->clipDescription(), "seen");

    // A clip group's change saves its tape too.
    auto group = std::make_shared<FakeClipGroup>();
    // (not archivable: the save fails, which the log shows)
    LogCapture log;
    first.tape->addToClipContainers(group);
    rqtest::endPass();
    // Adding the group already caused a save attempt. Clearing the log leaves only what the rename
    // brings about.
    log.listener->blocks.clear();
    group->setName("Renamed");
    rqtest::endPass();
    // The text stops before the outcome, because only the attempt matters here.
    EXPECT_TRUE(log.all().contains("Saved video source 'First' successful?"));
    EXPECT_FALSE(log.all().contains("Saved video source 'Second'"));
}

TEST(TapeSaving, BatchSwitchCountsAndSavesOnceAtTheEnd)
{
    FiledTape t;
    ASSERT_TRUE(t.tape->save());
    // Reads the file anew at each call, so it shows the last saved value.
    auto savedDescription = [&] { return reread(*t.tape)->sourceDescription(); };

    // Two nested batches bring the count to 2, and both have to end before saving resumes.
    t.tape->disableSaveOnDidChange();
    t.tape->disableSaveOnDidChange();
    t.tape->setSourceDescription("during");
    // Brings the count to 1. The request to save is remembered but not carried out, so the file
    // keeps its empty description.
    t.tape->enableSaveOnDidChangeAndSave(true);
    rqtest::endPass();
    EXPECT_FALSE(t.tape->isSaveOnDidChangeEnabled());
    EXPECT_TRUE(savedDescription().isEmpty());
    // Brings the count to 0. This call asks for no save itself, yet the earlier request is now
    // met.
    t.tape->enableSaveOnDidChangeAndSave(false);
    rqtest::endPass();
    EXPECT_TRUE(t.tape->isSaveOnDidChangeEnabled());
    EXPECT_EQ(savedDescription(), "during"); // the first batch asked for the save

    // An unmatched enabling does nothing, and the count stays at 0.
    t.tape->enableSaveOnDidChangeAndSave(true);
    rqtest::endPass();
    // Had the unmatched call pushed the count below 0, one disabling would not be enough. Starting
    // from 0, this one and the enabling below form a complete batch.
    t.tape->disableSaveOnDidChange();
    t.tape->setSourceDescription("after");
    EXPECT_EQ(savedDescription(), "during");
    t.tape->enableSaveOnDidChangeAndSave(true);
    rqtest::endPass();
    EXPECT_EQ(savedDescription(), "after");
}

TEST(TapeSaving, RemovalMarksFilesOnlyWhenNoTapeStillUsesThem)
{
    InstalledTapeFiles installed;
    // With this preference on, a captured clip's DV file may be marked for removal along with its
    // image and movie.
    Prefs::sharedPrefs().setDeleteCapturedDVClipsWhenClipDeleted(true);
    auto catalog = std::make_shared<FakeCatalog>();
    FiledTape mine(catalog, "Mine");
    FiledTape other(catalog, "Other");
    const QString dv = catalog->catalogLocation() + "/capture/shared.dv";
    touch(dv);

    auto clip = makeClip("A", at(1));
    clip->setWasCaptured(true);
    clip->setPathToOriginalClip(dv);
    clip->setFilesystemName("A");
    mine.tape->addToClips(clip);
    auto twin = makeClip("B", at(2));
    // Both clips point to the same DV file from different tapes, which is what has to protect it
    // at first.
    twin->setPathToOriginalClip(dv);
    other.tape->addToClips(twin);
    const QString image = installed.files->clipImagePath(*clip);
    const QString movie = installed.files->compressedMoviePath(*clip);
    touch(image);
    touch(movie);
    rqtest::endPass();

    mine.tape->removeFromClips(clip);
    EXPECT_EQ(catalog->toRemove, (std::set<QString>{image, movie})); // the other tape still uses the DV file
    rqtest::endPass();
    // Undoing the removal must also take back the marks, or files of a clip that is in use again
    // would be deleted at quit.
    mine.undo->undo();
    EXPECT_TRUE(catalog->toRemove.empty());

    // The twin goes first, so by the time the captured clip is removed no tape refers to the DV
    // file and it is marked.
    other.tape->removeFromClips(twin);
    mine.tape->removeFromClips(clip);
    EXPECT_TRUE(catalog->toRemove.count(dv));
    // The preferences are shared and outlive this test, so the switch is turned off again for
    // tests that run later.
    Prefs::sharedPrefs().setDeleteCapturedDVClipsWhenClipDeleted(false);
}

TEST(TapeSaving, MovingDVOriginalsReportsFailuresAndKeepsWhatMoved)
{
    InstalledTapeFiles installed;
    FiledTape t;
    QTemporaryDir place;
    // Five clips point to the old place, but only c0, c1 and c2 have a file under "Media" in the
    // new one. The rising hours keep the clips in index order.
    for (int i = 0; i < 5; ++i) {
        auto clip = makeClip(QStringLiteral("c%1").arg(i), at(i + 1));
        clip->setPathToOriginalClip(QStringLiteral("/old/c%1.dv").arg(i));
        t.tape->addToClips(clip);
        if (i < 3)
            touch(place.filePath(QStringLiteral("Media/c%1.dv").arg(i)));
    }
    try {
        t.tape->changeOriginalDVLocationToPath(place.path());
        // Reached only if nothing was thrown, which would otherwise let the test pass without
        // checking the message.
        ADD_FAILURE() << "two clips could not be moved";
    } catch (const RQVideoSourceChangeDVLocationException& e) {
        EXPECT_EQ(e.reason(),
                  "Not all clips were able to be converted to the new location. 3 clips of 5 were "
                  "successful.");
    }
    // Read from disk: the three successful changes must have been saved even though the call ended
    // in an exception.
    const auto copy = reread(*t.tape);
    EXPECT_EQ(copy->allClips().at(0)->pathToOriginalClip(), place.filePath("Media/c0.dv"));
    EXPECT_EQ(copy->allClips().at(4)->pathToOriginalClip(), "/old/c4.dv");
    // The exception must not leave saving switched off, or later edits would stay in memory only.
    EXPECT_TRUE(t.tape->isSaveOnDidChangeEnabled());

    // An empty path and a locked tape are refused with the same exception type as a partial move.
    EXPECT_THROW(t.tape->changeOriginalDVLocationToPath(QString()), RQVideoSourceChangeDVLocationException);
    t.tape->setEditable(false);
    EXPECT_THROW(t.tape->changeOriginalDVLocationToPath(place.path()),
                 RQVideoSourceChangeDVLocationException);
}
