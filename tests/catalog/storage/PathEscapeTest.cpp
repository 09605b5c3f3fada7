// Hostile names in a tape archive never lead the clip's files out of the
// tape folder.
#include "catalog/files/RQClipFileService.h"
#include "catalog/files/RQClipFiles.h"
#include "catalog/model/RQNonTapeClipGroup.h"
#include "platform/PropertyList.h"
#include "tests/catalog/CatalogFixture.h"
#include "tests/catalog/LogCapture.h"

#include <gtest/gtest.h>

using namespace rqtest;

namespace {

// Replaces the text stored under `key` in every object of the archive.
void setText(const QString& archive, const QString& key, const QString& text)
{
    // A keyed archive is a property list whose "$objects" array holds the stored values; objects
    // refer to each other by index into that array.
    QVariantMap plist = platform::PropertyList::readFile(archive).toMap();
    QVariantList objects = plist.value("$objects").toList();
    // Appending leaves the existing indexes valid. With 40 entries before, the new text gets index
    // 40, which is the size of 41 less 1.
    objects.append(text);
    const auto uid = QVariant::fromValue(platform::PropertyListUid{quint64(objects.size() - 1)});
    for (QVariant& object : objects) {
        QVariantMap map = object.toMap();
        // Objects with a clip name get the key even if the archive left it out, so the text
        // reaches the clip in either case.
        if (map.contains(key) || (map.contains("video-clip-name") && !map.contains(key))) {
            map.insert(key, uid);
            // toMap() returned a copy, so the changed map has to be stored back into the list.
            object = map;
        }
    }
    plist.insert("$objects", objects);
    // A failed assertion returns from this helper alone; the calling test carries on.
    ASSERT_TRUE(platform::PropertyList::writeFile(plist, archive, platform::PropertyList::Format::Binary));
}

// Compares cleaned paths, so "/c/Tape/../x" counts as "/c/x" and lies outside "/c/Tape". The added
// slash keeps a sibling such as "/c/Tape2" from passing as inside. Links are not followed, since
// cleanPath() works on the text alone.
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
        // Every case gets its own catalog folder, "Catalog 1" to "Catalog 5", so an altered
        // archive is not seen by the next case.
        f.folder = QDir::home().filePath(QStringLiteral("Catalog %1").arg(++n));
        Prefs::sharedPrefs().setCatalogLocation(f.folder);
        f.open();
        const QString outside = QDir::home().filePath("outside");
        // These files stand where the altered names try to lead; their contents are compared once
        // the clip's files have been deleted and renamed.
        writeBytes(outside + "/victim.mov", "keep");
        writeBytes(outside + "/victim_Image.jpg", "keep");
        const auto tape = f.addTape("Tape", 1);
        const QString folder = tape->videoSourcePath();
        setText(QDir(folder).filePath("cataloged_tape.data"), c.key, c.text);

        // Reads the catalog again so that the clip is built from the altered archive and not from
        // the objects still in memory.
        f.open();
        const auto reread = f.tapeNamed("Tape");
        ASSERT_TRUE(reread);
        // An odd name must not cost the user the tape or the clip: both are still expected to
        // load.
        ASSERT_EQ(reread->allClips().size(), 1u);
        const auto clip = reread->allClips()[0];
        for (const QString& path :
             {RQClipFiles::clipImageJPGPath(*clip), RQClipFiles::compressedMoviePath(*clip),
              RQClipFiles::preV22CompressedMoviePath(*clip)}) {
            // An empty path is an acceptable answer too, as it names no file at all.
            if (!path.isEmpty())
                EXPECT_TRUE(isInside(path, folder)) << path.toStdString();
        }
        RQClipFiles::deleteCompressedMovieImmediately(clip);
        // Deleting the movie and renaming the clip both work on files derived from the altered
        // names, and the rename is carried through at the end of the pass.
        clip->setName("Renamed");
        f.finishPass();
        EXPECT_EQ(fileBytes(outside + "/victim.mov"), "keep");
        EXPECT_EQ(fileBytes(outside + "/victim_Image.jpg"), "keep");
        QDir(outside).removeRecursively();
    }
}

namespace {

// A tape whose clip was captured from `original`, saved and read back, as an
// archive naming that path would be. Its folder holds a link "escape" to
// `outside`.
std::shared_ptr<RQVideoSource> tapeWithCapturedClip(CatalogFixture& f, const QString& original,
                                                    const QString& outside)
{
    // The tape is added first because its folder is needed both for the link and for filling in
    // TAPE in the original path.
    const auto tape = f.addTape("Tape", 0);
    QFile::link(outside, tape->videoSourcePath() + "/escape");
    auto clip = makeClip("captured", clipDate(9));
    clip->setWasCaptured(true);
    clip->setPathToOriginalClip(
        original.contains("TAPE") ? QString(original).replace("TAPE", tape->videoSourcePath()) : original);
    tape->addToClips(clip);
    f.finishPass();
    // Opening again replaces the catalog, so the returned tape is the one read from disk; the
    // caller checks it for null.
    f.open();
    return f.tapeNamed("Tape");
}

} // namespace

TEST(PathEscape, OriginalMoviesAreDeletedOnlyInsideTheApplicationsFolders)
{
    RQClipFileService::install();
    // Turns on the deletion of captured originals along with their clip, which the second step
    // below relies on.
    Prefs::sharedPrefs().setDeleteCapturedDVClipsWhenClipDeleted(true);
    const QString outside = QDir::home().filePath("outside");
    const QString capture = QDir::home().filePath("Capture");
    const QString earlier = QDir::home().filePath("Earlier");
    struct Case {
        const char* what;
        QString original; // TAPE stands for the tape folder
        bool deleted;
    };
    const std::vector<Case> cases = {
        {"outside every folder", outside + "/victim.dv", false},
        {"through a link in the capture folder", capture + "/escape/victim.dv", false},
        {"through a link in the tape folder", "TAPE/escape/victim.dv", false},
        {"captured into the capture folder", capture + "/Tape/Clip 01.dv", true},
        {"captured into an earlier capture folder", earlier + "/Tape/Clip 01.dv", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CatalogFixture f;
        // Two folders are set in turn: the second becomes the current one, and the last case
        // expects files in the first to be deletable still.
        Prefs::sharedPrefs().setCaptureFolderPath(earlier);
        Prefs::sharedPrefs().setCaptureFolderPath(capture);
        f.open();
        QDir().mkpath(capture);
        QFile::link(outside, capture + "/escape");
        // Runs every case through two routes: step 0 asks the tape to delete its captured
        // originals, step 1 removes the clip and then clears the flagged files.
        for (int step = 0; step < 2; ++step) {
            writeBytes(outside + "/victim.dv", "keep");
            // A successful deletion in step 0 takes the file away, so it is written again for step
            // 1.
            if (c.deleted)
                writeBytes(c.original, "captured");
            const auto tape = tapeWithCapturedClip(f, c.original, outside);
            ASSERT_TRUE(tape);
            // Capturing starts after the tape has been set up, so the text searched below comes
            // from the deletion.
            LogCapture log;
            if (step == 0) {
                tape->deleteOriginalCapturedClips();
            } else {
                tape->removeFromClips(tape->allClips().front());
                // The removal has to be carried through by the end of the pass before the flagged
                // files are cleared.
                f.finishPass();
                f.catalog->removeFlaggedFiles();
            }
            f.finishPass(); // the log delivers once the pass ends
            // The kept file is checked for the permitted deletions as well, not just for the
            // refused ones.
            EXPECT_EQ(fileBytes(outside + "/victim.dv"), "keep") << "step " << step;
            if (c.deleted)
                EXPECT_FALSE(QFileInfo::exists(c.original)) << "step " << step;
            else
                EXPECT_TRUE(log.all().contains("outside the catalog")) << log.all().toStdString();
            // Takes the tape away so that the next step can add another one named "Tape" and find
            // it by that name.
            f.catalog->removeVideoSource(tape);
            f.finishPass();
        }
        for (const QString& folder : {outside, capture, earlier})
            QDir(folder).removeRecursively();
    }
}

namespace {

// Replaces every text of the archive that equals a key of `texts`.
void replaceTexts(const QString& archive, const QMap<QString, QString>& texts)
{
    QVariantMap plist = platform::PropertyList::readFile(archive).toMap();
    QVariantList objects = plist.value("$objects").toList();
    for (QVariant& object : objects) {
        // The whole text must be equal: "GROUP" is replaced, while "GROUP 2" would stay. Entries
        // of other types are passed over.
        if (object.typeId() == QMetaType::QString && texts.contains(object.toString()))
            object = texts.value(object.toString());
    }
    plist.insert("$objects", objects);
    ASSERT_TRUE(platform::PropertyList::writeFile(plist, archive, platform::PropertyList::Format::Binary));
}

} // namespace

TEST(PathEscape, HostileNamesInGroupFilesReachNoFile)
{
    RQClipFileService::install();
    CatalogFixture f;
    f.open();
    const QString outside = QDir::home().filePath("outside");
    const auto tape = f.addTape("Tape", 2);
    // A tape folder outside the catalog that a group file might try to name.
    writeBytes(outside + "/Tape/cataloged_tape.data",
               fileBytes(tape->videoSourcePath() + "/cataloged_tape.data"));
    writeBytes(outside + "/victim", "keep");
    auto group = f.catalog->createNewNonTapeClipGroup();
    group->setName("GROUP");
    group->addToClips(tape->allClips()[0]);
    auto tapes = f.catalog->createNewVideoSourceGroup();
    tapes->setName("TAPES");
    tapes->addToVideoSources(tape);
    // Both group files have to be on disk with their original texts before they can be altered, so
    // the changes are noted and the pass is ended here.
    f.catalog->noteNonTapeGroupsChanged();
    f.catalog->noteVideoSourceGroupsChanged();
    f.finishPass();

    const QString hostile = "../../outside/Tape";
    // Maps the names and ids known from this catalog to texts shaped like paths, so that both the
    // groups' own names and their references to the tape and clip are altered.
    const QMap<QString, QString> texts = {
        {"GROUP", "../../outside/victim"},
        {"TAPES", "/"},
        {tape->globallyUniqueId(), hostile},
        {tape->allClips()[0]->globallyUniqueId(), QString("..") + QChar(0)}};
    // The same map serves both files; a key that does not occur in one of them changes nothing
    // there.
    replaceTexts(f.folder + "/NonTapeGroups", texts);
    replaceTexts(f.folder + "/VideoTapeGroups", texts);

    f.open();
    // The copied tape folder outside must not turn up as a second tape, and the real one must
    // still load.
    EXPECT_EQ(CatalogFixture::namesOf(f.catalog->videoSources()), QStringList({"Tape"}));
    // The list is held by value, so removing groups inside the loop does not disturb the
    // iteration.
    const RQVideoClipContainerList groups = f.catalog->nonTapeClipGroups();
    for (const auto& read : groups) {
        EXPECT_FALSE(read->hasClips()); // the reference names no clip of the catalog
        f.catalog->removeNonTapeClipGroup(read);
    }
    // Again a copy, because the loop below takes the tapes out of the catalog one by one.
    const auto read = f.catalog->videoSources();
    for (const auto& each : read)
        f.catalog->removeVideoSource(each);
    f.finishPass();
    // Files flagged by the removals are deleted here, so the checks on the outside folder have to
    // come after it.
    f.catalog->removeFlaggedFiles();
    EXPECT_EQ(fileBytes(outside + "/victim"), "keep");
    EXPECT_TRUE(QFileInfo::exists(outside + "/Tape/cataloged_tape.data"));
    QDir(outside).removeRecursively();
}
