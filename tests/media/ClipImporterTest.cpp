#include "catalog/files/RQClipFileService.h"
#include "catalog/files/RQTapeClipFiles.h"
#include "media/RQClipImporter.h"
#include "media/RQClipMovies.h"
#include "tests/catalog/CatalogFixture.h"
#include "tests/support/dv/DVFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

using rqtest::DVFixture;
using rqtest::DVTimecodeValue;

namespace {

QDateTime local(int h, int mi, int s, int day = 1)
{
    return QDateTime(QDate(2006, 5, day), QTime(h, mi, s), Qt::LocalTime);
}

class RecordingListener : public RQClipImporterProgressListener {
public:
    void setNumberOfClipsToImport(int count) override { clipCount = count; }
    bool willDetectStartStopsInClipAtPath(const QString& path) override
    {
        scanned << QFileInfo(path).fileName();
        return true;
    }
    bool willImportClipAtPath(const QString& path) override
    {
        asked << QFileInfo(path).fileName();
        return beforeClip ? beforeClip(path) : true;
    }
    bool updateCompressingPercentDone(int) override { return true; }
    void handleImportError(const QString& message) override { errors << message; }

    int clipCount = -1;
    QStringList scanned;
    QStringList asked;
    QStringList errors;
    std::function<bool(const QString&)> beforeClip;
};

class ClipImport : public testing::Test {
protected:
    void SetUp() override
    {
        RQClipFileService::install();
        fixture.open();
        tape = RQVideoTape::create();
        fixture.catalog->setupNewVideoSource(tape, QStringLiteral("Imports"));
        rqtest::endPass();
        importer = RQClipImporter::clipImporterForVideoSource(tape);
        importer->setProgressListener(&listener);
        importer->setCreatesCompressedMoviesWhenImporting(false);
    }

    QString footagePath(const QString& name) const { return QDir(footage.path()).filePath(name); }

    QString writeDV(const QString& name, std::vector<rqtest::DVRecording> recordings)
    {
        DVFixture dv;
        dv.recordings = std::move(recordings);
        const QString path = footagePath(name);
        QDir().mkpath(QFileInfo(path).path());
        dv.writeRaw(path);
        return path;
    }

    QString writeDV(const QString& name, const QDateTime& start, DVTimecodeValue timecode, int frames = 12)
    {
        return writeDV(name, {{frames, start, timecode}});
    }

    // Runs the import on a worker thread while the main thread serves its calls.
    void importOnWorker()
    {
        std::atomic_bool done = false;
        QThread* worker = QThread::create([&] {
            importer->importClips();
            done = true;
        });
        worker->start();
        while (!done)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        worker->wait();
        delete worker;
        rqtest::endPass();
    }

    std::shared_ptr<RQVideoTape> readBack() const
    {
        QString error;
        auto copy =
            RQVideoTape::readFromFile(QDir(tape->videoSourcePath()).filePath("cataloged_tape.data"), &error);
        EXPECT_TRUE(copy) << error.toStdString();
        return copy;
    }

    // The tape's clips in import order, by original file name (and offset for split clips).
    QStringList importedNames() const
    {
        auto clips = importer->importedClips();
        QStringList names;
        for (const auto& clip : clips)
            names << QFileInfo(clip->pathToOriginalClip()).fileName();
        return names;
    }

    rqtest::CatalogFixture fixture;
    std::shared_ptr<RQVideoTape> tape;
    std::shared_ptr<RQClipImporter> importer;
    RecordingListener listener;
    QTemporaryDir footage;
};

TEST_F(ClipImport, FolderImportFiltersAndOrdersItsFiles)
{
    writeDV("Media/Clip 10.dv", local(9, 10, 0), {0, 0, 10, 0});
    writeDV("Media/Clip 2.dv", local(9, 2, 0), {0, 0, 2, 0});
    writeDV("Media/Clip 1.dv", local(9, 1, 0), {0, 0, 1, 0});
    rqtest::writeBytes(footagePath("Media/Icon\r"), "icon");
    rqtest::writeBytes(footagePath("Media/.DS_Store"), "store");
    rqtest::writeBytes(footagePath("Media/notes.txt"), "text");
    QDir(footage.path()).mkpath("Media/Sub");
    writeDV("Outside.dv", local(8, 0, 0), {});
    Prefs::sharedPrefs().setOnlyImportsClipsWithCorrectTypeCode(true);
    importer->setUseClipFilenamesForClipNames(true);

    importer->setFolderPath(footage.path());
    EXPECT_EQ(importer->folderPath(), footagePath("Media"));
    importer->importClips();

    EXPECT_EQ(importedNames(), (QStringList{"Clip 1.dv", "Clip 2.dv", "Clip 10.dv"}));
    EXPECT_EQ(listener.clipCount, 4); // the folder "Sub" passes the filter, then is no movie
    ASSERT_EQ(listener.errors.size(), 2);
    EXPECT_TRUE(listener.errors[0].contains("notes.txt") && listener.errors[0].contains("type code"));
    EXPECT_EQ(listener.errors[1], "The clip path " + footagePath("Media/Sub") + " isn't a valid movie file.");

    const auto clip = importer->importedClips().front();
    EXPECT_EQ(clip->name(), "Clip 1.dv");
    EXPECT_EQ(clip->clipType(), 2);
    EXPECT_EQ(clip->dateRecorded(), local(9, 1, 0));
    EXPECT_TRUE(clip->dateCameFromDVFootage());
    EXPECT_EQ(clip->timecodeIn(), RQTimecode(0, 0, 1, 1)); // read from frame 2
    EXPECT_EQ(clip->timecodeOut(), RQTimecode(0, 0, 1, 11));
    EXPECT_EQ(clip->durationInFrames(), 12);
    EXPECT_FALSE(clip->hasOffsetInFrames());
    EXPECT_EQ(clip->sizeInBytes(), 12 * 144000);
    EXPECT_FALSE(clip->clipImage().isNull());
    EXPECT_TRUE(QFileInfo::exists(RQTapeClipFiles::current()->clipImagePath(*clip)));
    const auto orderings = [this] {
        QList<int> values;
        for (const auto& c : importer->importedClips())
            values << c->importOrdering();
        return values;
    }();
    EXPECT_EQ(orderings, (QList<int>{1, 2, 3}));
    ASSERT_EQ(readBack()->allClips().size(), 3u);
}

TEST_F(ClipImport, SplitsJoinedRecordingsIntoClipsThatCoverEveryFrameOnce)
{
    writeDV("Joined.dv", {{100, local(9, 0, 0), DVTimecodeValue{0, 0, 0, 0}},
                          {95, local(9, 30, 0), DVTimecodeValue{0, 0, 4, 0}},
                          {120, local(14, 0, 0, 2), DVTimecodeValue{0, 0, 8, 0}}});
    importer->setDetectStartStopTimecodes(true);
    importer->setClipPaths({footagePath("Joined.dv")});
    importOnWorker();

    EXPECT_EQ(listener.scanned, QStringList{"Joined.dv"});
    const auto clips = importer->importedClips();
    ASSERT_EQ(clips.size(), 3u);
    const struct {
        int offset;
        int frames;
        QDateTime date;
        RQTimecode in;
        RQTimecode out;
    } expected[] = {
        {2, 100, local(9, 0, 0), {0, 0, 0, 1}, {0, 0, 3, 24}},
        {102, 95, local(9, 30, 0), {0, 0, 4, 1}, {0, 0, 7, 19}},
        {197, 120, local(14, 0, 0, 2), {0, 0, 8, 1}, {0, 0, 12, 19}},
    };
    int covered = 0;
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(clips[i]->hasBeenSplit());
        EXPECT_EQ(clips[i]->offsetInFrames(), expected[i].offset);
        EXPECT_EQ(clips[i]->durationInFrames(), expected[i].frames);
        EXPECT_EQ(clips[i]->dateRecorded(), expected[i].date);
        EXPECT_EQ(clips[i]->timecodeIn(), expected[i].in);
        EXPECT_EQ(clips[i]->timecodeOut(), expected[i].out);
        EXPECT_EQ(clips[i]->sizeInBytes(), qint64(expected[i].frames) * 144000);
        EXPECT_FLOAT_EQ(clips[i]->durationInSeconds(), expected[i].frames / 25.0f);
        // Frame n starts with sample n - 1: each clip begins where the one before ends.
        EXPECT_EQ(clips[i]->offsetInFrames() - 1, covered + 1);
        // And each plays its own samples, the last one up to the file's end.
        const RQMoviePtr played = RQClipMovies::sourceMovie(*clips[i]);
        ASSERT_TRUE(played);
        EXPECT_EQ(played->sampleCount(), expected[i].frames);
        EXPECT_EQ(played->sample(1)->position, qint64(covered) * 144000);
        covered += clips[i]->durationInFrames();
    }
    EXPECT_EQ(covered, 315);

    // The segments of a split file are never duplicates.
    importer->importClips();
    EXPECT_EQ(tape->allClips().size(), 6u);
    EXPECT_TRUE(listener.errors.isEmpty());
}

TEST_F(ClipImport, DuplicateWholeFileIsRefusedAndASingleClipKeepsItsDate)
{
    const QString path = writeDV("Clip 1.dv", local(9, 1, 0), {0, 0, 1, 0});
    importer->setClipPaths({path});
    importer->importClips();
    importer->importClips();
    ASSERT_EQ(tape->allClips().size(), 1u);
    EXPECT_EQ(listener.errors, QStringList{"The clip at " + path + " has already been imported."});
    EXPECT_EQ(tape->allClips().front()->dateRecorded(), local(9, 1, 0));
    EXPECT_TRUE(tape->allClips().front()->timecodeIn());
}

TEST_F(ClipImport, EqualValuesAcrossTheRunAreClearedAndStayClearedOnDisk)
{
    const QStringList paths{writeDV("Clip 1.dv", local(9, 0, 0), {0, 0, 0, 0}),
                            writeDV("Clip 2.dv", local(9, 0, 0), {0, 0, 0, 0}),
                            writeDV("Clip 3.dv", local(9, 0, 0), {0, 0, 0, 0})};
    importer->setClipPaths(paths);
    importOnWorker();

    const auto check = [](const std::vector<std::shared_ptr<RQVideoClip>>& clips) {
        ASSERT_EQ(clips.size(), 3u);
        for (const auto& clip : clips) {
            EXPECT_FALSE(clip->dateRecorded().isValid());
            EXPECT_FALSE(clip->dateCameFromDVFootage());
            EXPECT_FALSE(clip->timecodeIn());
            EXPECT_FALSE(clip->timecodeOut());
        }
    };
    check(importer->importedClips());
    check(readBack()->allClips());
}

TEST_F(ClipImport, UnreadableFileIsReportedAndTheOthersImported)
{
    const QStringList paths{writeDV("Clip 1.dv", local(9, 1, 0), {0, 0, 1, 0}), footagePath("Clip 2.dv"),
                            writeDV("Clip 3.dv", local(9, 3, 0), {0, 0, 3, 0})};
    rqtest::writeBytes(paths[1], QByteArray(5000, 'x'));
    for (const bool detect : {false, true}) {
        SCOPED_TRACE(detect);
        listener.errors.clear();
        tape = RQVideoTape::create();
        fixture.catalog->setupNewVideoSource(tape, detect ? "Scanned" : "Whole");
        importer = RQClipImporter::clipImporterForVideoSource(tape);
        importer->setProgressListener(&listener);
        importer->setDetectStartStopTimecodes(detect);
        importer->setClipPaths(paths);
        importer->importClips();
        EXPECT_EQ(importedNames(), (QStringList{"Clip 1.dv", "Clip 3.dv"}));
        EXPECT_EQ(listener.errors, QStringList{"The clip path " + paths[1] + " isn't a valid movie file."});
    }
}

TEST_F(ClipImport, CancelMidwayKeepsWhatWasAddedSaved)
{
    QStringList paths;
    for (int i = 1; i <= 4; ++i)
        paths << writeDV(QStringLiteral("Clip %1.dv").arg(i), local(9, i, 0), {0, 0, i, 0});
    listener.beforeClip = [this](const QString& path) {
        if (path.endsWith("Clip 3.dv"))
            importer->cancel(); // as the sheet's Stop button would, from another thread
        return true;
    };
    importer->setClipPaths(paths);
    importOnWorker();

    EXPECT_EQ(importedNames(), (QStringList{"Clip 1.dv", "Clip 2.dv"}));
    EXPECT_EQ(listener.asked, (QStringList{"Clip 1.dv", "Clip 2.dv", "Clip 3.dv"}));
    EXPECT_EQ(readBack()->allClips().size(), 2u);
    EXPECT_TRUE(tape->isSaveOnDidChangeEnabled());

    // The listener's own "no" ends a run the same way.
    RQClipImporter second(tape);
    RecordingListener refusing;
    refusing.beforeClip = [](const QString&) { return false; };
    second.setProgressListener(&refusing);
    second.setClipPaths({paths[3]});
    second.importClips();
    EXPECT_TRUE(second.importedClips().empty());
}

TEST_F(ClipImport, IMovieProjectClipsUseTheirPointsAndStayInsideTheMediaFolder)
{
    const QString project = footagePath("Trip.iMovieProj");
    writeDV("Media/Clip 01.dv", local(9, 0, 0), {0, 0, 0, 0}, 450);
    writeDV("Secret.dv", local(9, 0, 0), {0, 0, 0, 0});
    rqtest::writeBytes(project, "iMovie Project File\rClip: Beach\rFile: Clip 01.dv\r"
                                "Frames: 450 In: 100 Out: 400 Thumb: 0\r"
                                "Clip: Escape\rFile: ../Secret.dv\rFrames: 12 In: 0 Out: 10 Thumb: 0\r"
                                "Clip: Start\rFile: Clip 01.dv\rFrames: 450 In: 0 Out: 50 Thumb: 0\r");
    importer->setIMovieProjectPath(project);
    importer->importClips();

    const auto clips = importer->importedClips();
    ASSERT_EQ(clips.size(), 2u);
    EXPECT_EQ(clips[0]->name(), "Beach"); // project order, not sorted
    EXPECT_EQ(clips[0]->offsetInFrames(), 102);
    EXPECT_EQ(clips[0]->durationInFrames(), 298);
    EXPECT_TRUE(clips[0]->hasBeenSplit());
    EXPECT_EQ(clips[0]->timecodeIn(), RQTimecode(0, 0, 4, 1)); // frame 102 is sample 102
    EXPECT_EQ(clips[0]->sizeInBytes(), 298 * 144000);
    EXPECT_EQ(clips[1]->name(), "Start");
    EXPECT_EQ(clips[1]->offsetInFrames(), 2);
    EXPECT_EQ(clips[1]->durationInFrames(), 48);
    ASSERT_EQ(listener.errors.size(), 1);
    EXPECT_EQ(listener.errors[0], "The clip named 'Escape' has no movie file in the project's Media folder.");
}

TEST_F(ClipImport, AFailingPreviewIsReportedAndTheRunGoesOn)
{
    // The footage is opened when the files are scanned; the first file then
    // disappears before its clip is made, so its preview cannot be made.
    const QStringList paths{writeDV("Clip 1.dv", local(9, 1, 0), {0, 0, 1, 0}),
                            writeDV("Clip 2.dv", local(9, 2, 0), {0, 0, 2, 0})};
    listener.beforeClip = [&paths](const QString& path) {
        if (path == paths[0])
            QFile::remove(path);
        return true;
    };
    importer->setDetectStartStopTimecodes(true);
    importer->setCreatesCompressedMoviesWhenImporting(true);
    importer->setClipPaths(paths);
    importOnWorker();

    EXPECT_EQ(importedNames(), (QStringList{"Clip 1.dv", "Clip 2.dv"}));
    ASSERT_EQ(listener.errors.size(), 1);
    EXPECT_TRUE(listener.errors[0].contains("is not currently available"))
        << listener.errors[0].toStdString();
    const auto second = importer->importedClips()[1];
    EXPECT_TRUE(QFileInfo::exists(RQTapeClipFiles::current()->compressedMoviePath(*second)));
    EXPECT_FALSE(second->compressedMovieExtension().isEmpty());
}

} // namespace
