// Writes the seed inputs of the fuzz targets, made the way the tests make
// their fixtures: rq_fuzz_seeds <folder> fills <folder>/<target>/.
#include "catalog/keywords/RQKeyword.h"
#include "catalog/keywords/RQKeywordHandler.h"
#include "catalog/model/RQClipGroup.h"
#include "catalog/model/RQNonTapeClipGroup.h"
#include "catalog/model/RQTimecode.h"
#include "catalog/model/RQVideoClip.h"
#include "catalog/model/RQVideoTape.h"
#include "catalog/search/RQOrCondition.h"
#include "catalog/search/RQSmartClipGroup.h"
#include "catalog/search/RQStringCondition.h"
#include "catalog/storage/RQMasterCatalog.h"
#include "platform/KeyedArchiver.h"
#include "platform/PropertyList.h"
#include "tests/catalog/CatalogFixture.h"
#include "tests/catalog/LegacyTapeFixture.h"
#include "tests/fuzz/FolderPacking.h"
#include "tests/support/dv/DVFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimeZone>

#include <cstdio>
#include <cstdlib>

namespace {

// Root of all output. main sets it from its argument before the first put(), which builds every
// seed's path on it.
QString g_folder;

// Writes one seed as target/name below g_folder, making the target's folder when needed and
// replacing an older seed of that name. A failed open or a short write is reported on stderr, but
// the run goes on and main still returns 0.
void put(const QString& target, const QString& name, const QByteArray& bytes)
{
    const QString folder = QDir(g_folder).filePath(target);
    QDir().mkpath(folder);
    QFile file(QDir(folder).filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        std::fprintf(stderr, "could not write %s\n", qPrintable(file.fileName()));
}

// A file that can't be opened gives an empty array, which put() then writes as an empty seed.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Builds a tape in memory whose one clip is held both by the tape and by a group on that tape, so
// the archiver meets the same object by two routes.
QByteArray tapeArchive()
{
    auto tape = RQVideoTape::create();
    tape->setName(QStringLiteral("Summer"));
    auto clip = RQVideoClip::create();
    clip->setName(QStringLiteral("Waves"));
    // The named zone fixes the moment whatever the machine's local zone is: 9:30 in Berlin's
    // summer time is 7:30 UTC.
    clip->setDateRecorded(QDateTime(QDate(2004, 7, 1), QTime(9, 30), QTimeZone("Europe/Berlin")));
    clip->setTimecodeIn(RQTimecode(0, 1, 2, 3));
    clip->setFilesystemName(QStringLiteral("Waves"));
    clip->setUniqueId(QStringLiteral("00000001"));
    tape->addToClips(clip);
    auto group = RQClipGroup::create();
    group->setName(QStringLiteral("Shore"));
    tape->addToClipContainers(group);
    group->addToClips(clip);
    return platform::KeyedArchiver::archivedData(tape);
}

// A catalog saved by the catalog itself: two tapes, a group of clips on a
// tape, a catalog-wide group, a smart group and keywords.
void putCatalogSeeds()
{
    rqtest::CatalogFixture fixture;
    fixture.folder = QDir(g_folder).filePath(QStringLiteral("scratch-catalog"));
    // The preference and the fixture must name the same folder before open() runs.
    Prefs::sharedPrefs().setCatalogLocation(fixture.folder);
    fixture.open();
    auto summer = fixture.addTape(QStringLiteral("Summer"), 3);
    fixture.addTape(QStringLiteral("Winter"), 1, 14);
    auto shore = RQClipGroup::create();
    shore->setName(QStringLiteral("Shore"));
    summer->addToClipContainers(shore);
    // The groups take their clips from the tape instead of creating new ones: this one the first
    // clip of Summer, Favourites the last.
    shore->addToClips(summer->allClips().front());
    auto favourites = fixture.catalog->createNewNonTapeClipGroup();
    favourites->setName(QStringLiteral("Favourites"));
    favourites->addToClips(summer->allClips().back());
    auto condition = std::make_shared<RQStringCondition>();
    condition->setConditionInfo(
        {{"key", "name"}, {"displayKey", "Name"}, {"conditionClassName", "RQStringCondition"}});
    condition->setMatchValue(QStringLiteral("clip"));
    auto any = std::make_shared<RQOrCondition>();
    any->addToConditions(condition);
    auto smart = RQSmartClipGroup::create();
    smart->setTopLevelCondition(any);
    fixture.catalog->addNewSmartGroup(smart);
    auto keywords = RQKeywordHandler::sharedKeywordHandlerForMasterCatalog(fixture.catalog);
    auto beach = RQKeyword::create(QStringLiteral("Beach"));
    beach->addToChildKeywords(RQKeyword::create(QStringLiteral("Sand")));
    keywords->addToKeywords(beach);
    keywords->saveKeywords();
    // The clip is given the keyword's unique id, not the keyword object.
    summer->allClips().front()->addToKeywords(beach->uniqueId());
    // Saved after the group and the keyword are attached, because the seeds below are taken from
    // the files on disk and not from these objects.
    summer->save();
    fixture.catalog->noteNonTapeGroupsChanged();
    rqtest::CatalogFixture::finishPass();
    // The catalog and the shared keyword handler are let go before packing, since packFolder sees
    // only what has reached the folder.
    fixture.catalog.reset();
    RQKeywordHandler::invalidateSharedKeywordHandler();
    rqtest::CatalogFixture::finishPass();

    put("catalog_folder", "catalog", rqfuzz::packFolder(fixture.folder));
    // An empty input holds no file mark, so it unpacks to no files and the target starts on an
    // empty catalog folder.
    put("catalog_folder", "empty", QByteArray());
    // The local shared pointer keeps the tape alive after the fixture has dropped its catalog.
    const QString tapeFolder = summer->videoSourcePath();
    put("tape_folder", "summer", rqfuzz::packFolder(tapeFolder));
    // The archives the catalog wrote serve twice: inside the packed folders above and on their own
    // as keyed archives.
    put("keyed_archive", "catalog-tape.data",
        fileBytes(QDir(tapeFolder).filePath(RQVideoSource::archiveFilenameVersion2())));
    put("keyed_archive", "NonTapeGroups",
        fileBytes(QDir(fixture.folder).filePath(RQMasterCatalog::nonTapeGroupsFilename())));
    // Must stay last, as the packing and fileBytes() calls above still read from this folder.
    QDir(fixture.folder).removeRecursively();
}

// Writes one dictionary in both property list formats. Its two channels are the ones
// UpdateCheckFuzz asks about, so both comparisons find an entry: 2.4 against 2.3 for Production,
// and 2.5b3 against 2.3b4 for Beta.
void putVersionsFileSeeds()
{
    const QVariantMap versions{{"Production", QVariantMap{{"LatestVersion", "2.4"}}},
                               {"Beta", QVariantMap{{"LatestVersion", "2.5b3"}}}};
    put("update_check", "CurrentVersions.xml",
        platform::PropertyList::write(versions, platform::PropertyList::Format::Xml));
    put("update_check", "binary",
        platform::PropertyList::write(versions, platform::PropertyList::Format::Binary));
}

} // namespace

int main(int argc, char** argv)
{
    // A home, settings and data folders of the program's own, as the tests have.
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/reelquill-seeds-XXXXXX"));
    // The variables are set before the application object and any catalog code exist, so that path
    // lookups see the temporary folder. It is deleted when home goes out of scope at the end of
    // main.
    const QByteArray root = home.path().toLocal8Bit();
    setenv("HOME", root.constData(), 1);
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        setenv(variable, root.constData(), 1);
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    // Exactly one argument is accepted; otherwise the program returns 2 before it writes any seed.
    if (argc != 2) {
        std::fprintf(stderr, "usage: rq_fuzz_seeds <folder>\n");
        return 2;
    }
    g_folder = QString::fromLocal8Bit(argv[1]);
    RQMasterCatalog::registerArchiveClasses();

    // Mixes value kinds, namely a string, a real, a list, a date and raw bytes, so that each
    // format has to store all of them.
    const QVariantMap dictionary{{"name", "Beach"},
                                 {"duration", 12.5},
                                 {"keywords", QStringList{"Sea", "Family"}},
                                 {"dateRecorded", QDateTime(QDate(2005, 1, 1), QTime(1, 0), Qt::UTC)},
                                 {"data", QByteArray("\x01\x02", 2)}};
    put("property_list", "xml.plist",
        platform::PropertyList::write(dictionary, platform::PropertyList::Format::Xml));
    put("property_list", "binary.plist",
        platform::PropertyList::write(dictionary, platform::PropertyList::Format::Binary));
    const QByteArray tape = tapeArchive();
    put("keyed_archive", "tape.data", tape);
    // Each pair is a tape version and a clip version, giving tape-0-0, tape-3-4 and tape-5-6.
    // Every archive is written twice, bare for the stream reader and packed for the folder reader.
    for (const auto& [version, clipVersion] : {std::pair{0, 0}, std::pair{3, 4}, std::pair{5, 6}}) {
        const QByteArray old = rqtest::legacy::oldTape(version, clipVersion, 2);
        const QString name = QStringLiteral("tape-%1-%2").arg(version).arg(clipVersion);
        put("typed_stream", name, old);
        // Packed by hand as a folder with a single file. The first mark has no newline before it,
        // because unpackFolder puts one in front of the whole input.
        put("tape_folder", name, "@@" + RQVideoSource::archiveFilename().toUtf8() + '\n' + old);
    }
    // The explicit length of 22 covers the literal without its closing zero.
    put("typed_stream", "header", QByteArray("\x04\x0bstreamtyped\x81\xe8\x03\x84\x01@\x84\x84\x84", 22));

    rqtest::DVFixture dv;
    // One recording of three frames, fewer than the four DVMovieFuzz reads at most, so that target
    // reads this movie to its end.
    dv.recordings = {
        {3, QDateTime(QDate(2005, 8, 1), QTime(15, 0), Qt::LocalTime), rqtest::DVTimecodeValue{0, 0, 10, 0}}};
    const QString scratch = QDir(g_folder).filePath("scratch");
    QDir().mkpath(scratch);
    put("dv_frame", "pal.frame", dv.frame(0));
    dv.writeRaw(scratch + "/clip.dv");
    put("dv_movie", "clip.dv", fileBytes(scratch + "/clip.dv"));
    dv.writeQuickTime(scratch + "/clip.mov");
    put("dv_movie", "clip.mov", fileBytes(scratch + "/clip.mov"));
    // Changed only now, because the frame and the two movies above are made with the standard the
    // fixture starts with.
    dv.standard = rqtest::DVStandard::NTSC;
    put("dv_frame", "ntsc.frame", dv.frame(0));
    QDir(scratch).removeRecursively();

    put("imovie_project", "project.plist",
        platform::PropertyList::write(
            QVariantMap{{"videoClips", QVariantList{QVariantMap{{"track", 1},
                                                                {"file", "Beach.dv"},
                                                                {"name", "Beach"},
                                                                {"in", 0},
                                                                {"out", 10},
                                                                {"timeScale", 600}}}}},
            platform::PropertyList::Format::Xml));
    // The text form ends its lines with carriage returns, not newlines. The second clip has no
    // Frames line, so the seed shows a clip both with and without one.
    put("imovie_project", "project.txt",
        "iMovie 3.0\rTitle: Trip\rClip: Beach\rFile: Beach.dv\rFrames: 100 0 99 0\rClip: Sand\rFile: "
        "Sand.dv\r");
    put("compression_setting", "setting.compressSetting",
        platform::PropertyList::write(
            QVariantMap{{"name", "Small"}, {"ordering", 1}, {"type", 1}, {"settings", QByteArray("codec")}},
            platform::PropertyList::Format::Xml));
    putCatalogSeeds();
    putVersionsFileSeeds();
    // Differs from the property_list seed in its types: the keywords are one comma-separated
    // string and the recording date is a plain number.
    put("clip_metadata_reader", "clip.reelquill",
        platform::PropertyList::write(QVariantMap{{"name", "Beach"},
                                                  {"videoTapeName", "Tape 1"},
                                                  {"keywords", "Sea, Family"},
                                                  {"duration", 12.6},
                                                  {"dateRecorded", 1104541200.0}},
                                      platform::PropertyList::Format::Xml));
    return 0;
}
