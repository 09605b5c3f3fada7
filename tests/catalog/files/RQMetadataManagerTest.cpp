// The metadata writer queue, driven by a clock of the test's own.
#include "tests/catalog/ClipFilesFixture.h"

#include "catalog/files/RQClipMetadataFile.h"
#include "catalog/files/RQMetadataManager.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

using namespace clipfilestest;

namespace {

// Holds the one pending timer; fire() runs it as its time comes.
struct ManualClock {
    // The returned scheduler keeps a pointer to this clock, so the clock has to outlive the
    // manager; the tests declare it first. No time passes: the delay is just noted down for the
    // test to compare.
    RQMetadataManager::Scheduler scheduler()
    {
        return [this](int milliseconds, std::function<void()> fire) {
            EXPECT_FALSE(pending) << "one timer at a time";
            delays.push_back(milliseconds);
            pending = std::move(fire);
        };
    }
    bool fire()
    {
        if (!pending)
            return false;
        // The timer is taken out before it runs, because running it may schedule the next one.
        // Left in place, it would trip the check for one timer at a time.
        auto run = std::move(pending);
        pending = nullptr;
        run();
        return true;
    }
    std::function<void()> pending;
    std::vector<int> delays;
};

struct Recorder {
    // Notes the kind and the clip's name, such as "rewrite 3", in place of writing a file. The
    // order of the entries is the order in which the queue handed out the clips.
    RQMetadataManager::ClipWriter writer(const QString& kind)
    {
        return [this, kind](const RQVideoClipPtr& clip) { writes << kind + " " + clip->name(); };
    }
    QStringList writes;
};

} // namespace

TEST(RQMetadataManager, WritesAFewClipsPerHalfSecond)
{
    ManualClock clock;
    Recorder recorder;
    RQMetadataManager manager(nullptr, clock.scheduler(), recorder.writer("rewrite"),
                              recorder.writer("missing"));
    std::vector<RQVideoClipPtr> clips;
    for (int i = 0; i < 12; ++i)
        clips.push_back(tapetest::makeClip(QString::number(i)));
    manager.addClipsToClipsToWriteMetadata(clips);
    for (int i = 0; i < 30; ++i)
        manager.addClipToClipsToWriteMetadataIfNonexistant(clips[i % 12]);
    // 42 requests in two queues have to share a single timer, started by the first of them.
    ASSERT_EQ(clock.delays, std::vector<int>{500});

    std::vector<std::pair<int, int>> perFiring;
    while (clock.fire()) {
        perFiring.emplace_back(int(recorder.writes.filter("rewrite").size()),
                               int(recorder.writes.filter("missing").size()));
        recorder.writes.clear();
    }
    // A firing takes up to 5 clips to rewrite and 25 to check. The 12 rewrites go as 5, 5 and 2;
    // the 30 checks go as 25, 5 and 0.
    EXPECT_EQ(perFiring, (std::vector<std::pair<int, int>>{{5, 25}, {5, 5}, {2, 0}}));
    // One delay for the first request and one after each of the first two firings. The third
    // empties the queue and sets no further timer.
    EXPECT_EQ(clock.delays, (std::vector<int>{500, 500, 500}));
    EXPECT_FALSE(manager.isTimerPending());

    // Queued again after it went idle: a new timer, in arrival order, twice allowed.
    manager.addClipToClipsToWriteMetadata(clips[3]);
    manager.addClipToClipsToWriteMetadata(clips[3]);
    EXPECT_TRUE(clock.fire());
    EXPECT_EQ(recorder.writes, (QStringList{"rewrite 3", "rewrite 3"}));
}

TEST_F(ClipFilesTest, StartUpCheckRewritesTheFirstTapeOnceThenOnlyMissingFiles)
{
    tapetest::TapeInCatalog second(t.catalog, "Second");
    second.tape->setupFolderUsingName(QString());
    const auto a = addClip("A");
    auto b = tapetest::makeClip("B");
    second.tape->addToClips(b);
    // Clearing the flag makes the next check count as the first one.
    platform::UserDefaults::standardUserDefaults().setBool(false, RQMetadataManager::RewrittenFlagKey);
    QDir(t.tape->metadataStoragePath()).removeRecursively();

    ManualClock clock;
    Recorder recorder;
    RQMetadataManager manager(t.catalog, clock.scheduler(), recorder.writer("rewrite"),
                              recorder.writer("missing"));
    manager.checkAllClipsForMetafileExistance();
    EXPECT_TRUE(QFileInfo(t.tape->metadataStoragePath()).isDir());
    // Set by the check itself, before any timer has fired and any clip was written.
    EXPECT_TRUE(
        platform::UserDefaults::standardUserDefaults().boolForKey(RQMetadataManager::RewrittenFlagKey));
    while (clock.fire()) {
    }
    // The recorder writes no files, so the entries show only which writer each clip was handed to:
    // a rewrite for the first tape, a check for the second.
    EXPECT_EQ(recorder.writes, (QStringList{"rewrite A", "missing B"}));

    recorder.writes.clear();
    manager.checkAllClipsForMetafileExistance();
    while (clock.fire()) {
    }
    EXPECT_EQ(recorder.writes, (QStringList{"missing A", "missing B"}));
}

TEST_F(ClipFilesTest, TapeRenameRewritesItsClipsFromTheQueue)
{
    const auto clip = addClip("Beach");
    t.tape->setName("Holiday");
    const QString path = RQClipMetadataFile::metadataStoragePath(*clip);
    // The path follows the new tape name at once, while the name inside the file is changed later,
    // from the queue.
    ASSERT_TRUE(path.contains("/Holiday/")) << path.toStdString();
    // The shared queue runs on the application's timer.
    QElapsedTimer waited;
    waited.start();
    // Events are handled in slices of up to 50 ms until the new name is in the file or 5 seconds
    // are over. The check after the loop tells which of the two ended it.
    while (platform::PropertyList::readFile(path).toMap().value("videoTapeName") != "Holiday" &&
           waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(platform::PropertyList::readFile(path).toMap().value("videoTapeName"), QString("Holiday"));
}
