/*
 * Drives AppDelegate through launching, quitting, opening files and menu commands, with fakes that
 * note what they are asked to do in one LaunchJournal. A test first sets preferences, fixture
 * switches and the answers to coming alerts, then calls makeDelegate and compares the journal with
 * the expected steps. Console messages are collected apart from the journal, because some rules
 * show only there. Preferences, the message handler and the alert service are shared by the
 * process, so the fixture prepares them before a test and takes its handler and service out
 * afterwards.
 */
#include "app/shell/AppDelegate.h"
#include "app/shell/RQUpdateChecker.h"
#include "app/shell/RQWebSite.h"
#include "app/shell/RQWorkerRegistry.h"
#include "catalog/model/RQVideoTape.h"
#include "catalog/support/Prefs.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"
#include "tests/app/AppDelegateFakes.h"
#include "tests/support/EventLoop.h"
#include "widgets/RQURLOpener.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QMenu>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// A Qt message handler is a plain function and cannot capture the fixture, so the lines live in a
// static list that SetUp empties for each test.
QStringList& consoleLines()
{
    static QStringList lines;
    return lines;
}

void collectConsole(QtMsgType, const QMessageLogContext&, const QString& text)
{
    consoleLines() << text;
}

// The journal notes an alert as "alert: " followed by its title, so these constants carry that
// prefix.
const QString warningTitle =
    QStringLiteral("alert: If your catalog was created by an older version of Reelquill (older than version "
                   "2.2) it is strongly "
                   "recommended that you back up your catalog before using this new version.");
const QString notInCatalogTitle = QStringLiteral("alert: Video clip is not in current catalog.");

class AppDelegateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        alerts = JournalAlertService::install(journal);
        // Values left by an earlier test would change which launch steps run, so the keys that
        // steer them are removed.
        for (const QString& key :
             {AppDelegate::viewedCatalogFormatWarningKey(), AppDelegate::dontAskForClipTypesKey(),
              AppDelegate::includeDebugMenuKey(), PrefsKey::InspectorWindowVisible,
              PrefsKey::ChecksForNewerVersionOnStartup})
            defaults().removeObjectForKey(key);
        // With the viewed key removed and this folder present, a launch shows the catalog format
        // warning. A test that does not want it sets the key first.
        QDir().mkpath(Prefs::sharedPrefs().catalogLocation()); // a catalog from an earlier launch
        consoleLines().clear();
        previousHandler = qInstallMessageHandler(collectConsole);
    }
    void TearDown() override
    {
        qInstallMessageHandler(previousHandler);
        // The installed service notes its alerts in this fixture's journal, which is about to be
        // destroyed, so it must not stay the shared one.
        RQAlertService::setShared(nullptr);
    }

    static platform::UserDefaults& defaults() { return platform::UserDefaults::standardUserDefaults(); }

    // Hands the fixture's switches over as they are at the time of the call, so a test sets
    // hasLaunchWindows, setupShows and captureWindow before it. The delegate refers to the
    // journal, host and registry of the fixture and must not outlive them.
    std::unique_ptr<FakeWindowsAppDelegate> makeDelegate()
    {
        auto delegate =
            std::make_unique<FakeWindowsAppDelegate>(journal, [this]() -> RQMainWindowHost& { return host; });
        delegate->hasLaunchWindows = hasLaunchWindows;
        delegate->setupShows = setupShows;
        delegate->captureWindow = captureWindow;
        // A delegate that quits stops the workers of this test only: the
        // process's registry would refuse every later worker.
        delegate->setWorkerRegistry(workers);
        return delegate;
    }

    // Every later dialog present, each noting itself.
    void installLaunchFakes(bool shows)
    {
        hasLaunchWindows = true;
        setupShows = shows;
    }

    // Writes the contents as an XML property list under a new name for each call,
    // clip_1.reelquill, then clip_2.reelquill. It takes a QVariant rather than a map so that a
    // test can also write a file of the wrong shape.
    QString writeMetadataFile(const QVariant& contents)
    {
        const QString path = folder.filePath(QStringLiteral("clip_%1.reelquill").arg(++fileCount));
        platform::PropertyList::writeFile(contents, path, platform::PropertyList::Format::Xml);
        return path;
    }

    // Declared before the host, which is constructed with a reference to it; members are destroyed
    // in reverse, so the journal also outlives the host.
    LaunchJournal journal;
    FakeMainWindowHost host{journal};
    bool hasLaunchWindows = false;
    bool setupShows = false;
    std::function<RQCaptureWindowState*()> captureWindow;
    JournalAlertService* alerts = nullptr;
    QtMessageHandler previousHandler = nullptr;
    QTemporaryDir folder;
    int fileCount = 0;
    RQWorkerRegistry workers;
};

TEST_F(AppDelegateTest, LaunchRunsItsStepsInOrderAndOpensHandedFilesAfterTheWarning)
{
    installLaunchFakes(true);
    Prefs::sharedPrefs().setInspectorWindowVisible(true);
    // Two tapes without clip types give the step "clip types 2" below, as the number in it is the
    // count of such tapes.
    host.tapesWithoutClipTypes = {RQVideoTape::create(), RQVideoTape::create()};
    alerts->answerNext(RQAlertService::AlternateButton); // Continue
    auto delegate = makeDelegate();

    // The desktop hands a file over before the launch has finished.
    delegate->openFile(
        writeMetadataFile(QVariantMap{{"uniqueKey", "clip-1"}, {"videoTapeUniqueKey", "tape"}}));
    // Before the launch has finished, openFile only keeps the path. The catalog is asked about the
    // clip after the other launch steps, which is why "is in catalog" and "display clip-1" end the
    // expected list.
    EXPECT_TRUE(journal.steps.isEmpty());
    delegate->applicationDidFinishLaunching();

    const QStringList expected = {warningTitle,   "main window", "initial set-up", "inspector",
                                  "clip types 2", "help book",   "is in catalog",  "display clip-1"};
    EXPECT_EQ(journal.steps, expected);
    EXPECT_NE(delegate->logWindowController(), nullptr);
    EXPECT_TRUE(delegate->isUpdateCheckScheduled());
    // Continuing past the warning is remembered, so the next launch does not ask again.
    EXPECT_TRUE(defaults().boolForKey(AppDelegate::viewedCatalogFormatWarningKey()));
}

// The warning needs two things: a catalog folder that exists and a viewed key that is not set.
// Only Continue sets the key. A first launch without a catalog leaves it false, and so does Quit,
// after which the warning would come again.
TEST_F(AppDelegateTest, CatalogFormatWarningRules)
{
    struct Case {
        const char* name;
        bool viewedBefore;
        bool catalogExists;
        // The button to answer the warning with; -1 means that no alert is expected and none is
        // prepared.
        int answer;
        bool warned;
        bool launched;
        bool viewedAfter;
    };
    const Case cases[] = {
        {"accepted before", true, true, -1, false, true, true},
        {"first launch, no catalog yet", false, false, -1, false, true, false},
        {"continue", false, true, RQAlertService::AlternateButton, true, true, true},
        {"quit", false, true, RQAlertService::DefaultButton, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        journal.steps.clear();
        defaults().setBool(c.viewedBefore, AppDelegate::viewedCatalogFormatWarningKey());
        if (!c.catalogExists)
            QDir(Prefs::sharedPrefs().catalogLocation()).removeRecursively();
        if (c.answer >= 0)
            alerts->answerNext(c.answer);
        auto delegate = makeDelegate();
        // This path does not exist, so opening it ends in the "not in current catalog" alert. That
        // alert serves below as the sign that the waiting file was really opened.
        delegate->openFile(QStringLiteral("/nowhere/clip_1.reelquill"));
        delegate->applicationDidFinishLaunching();

        EXPECT_EQ(journal.steps.contains(warningTitle), c.warned);
        EXPECT_EQ(journal.steps.contains("main window"), c.launched);
        EXPECT_EQ(delegate->isTerminating(), !c.launched);
        // A file handed over at launch is opened only when the launch goes on.
        EXPECT_EQ(journal.steps.contains(notInCatalogTitle), c.launched);
        EXPECT_EQ(defaults().boolForKey(AppDelegate::viewedCatalogFormatWarningKey()), c.viewedAfter);
        // The case without a catalog has removed the folder, and the cases after it need it for
        // the warning to appear.
        QDir().mkpath(Prefs::sharedPrefs().catalogLocation());
    }
}

// The counterpart of the full launch: the same windows are available, but the viewed key, the
// clip-types key and the finished set-up each take out one step, and the inspector is not asked
// for. Of the eight steps only "main window" and "help book" are left.
TEST_F(AppDelegateTest, StartupSwitchesLeaveOutTheirSteps)
{
    installLaunchFakes(false); // the set-up has been done
    defaults().setBool(true, AppDelegate::viewedCatalogFormatWarningKey());
    defaults().setBool(true, AppDelegate::dontAskForClipTypesKey());
    Prefs::sharedPrefs().setChecksForNewerVersionOnStartup(false);
    host.tapesWithoutClipTypes = {RQVideoTape::create()};
    auto delegate = makeDelegate();
    delegate->applicationDidFinishLaunching();

    EXPECT_EQ(journal.steps, QStringList({"main window", "help book"}));
    EXPECT_FALSE(delegate->isUpdateCheckScheduled());
    EXPECT_EQ(consoleLines().count(QStringLiteral("Not checking for newer version because of preferences.")),
              1);
    EXPECT_EQ(host.mainWindow()->menuBar()->findChild<QMenu*>(QStringLiteral("debugMenu")), nullptr);

    // No tape without clip types: no sheet either, even when asked for.
    journal.steps.clear();
    defaults().setBool(false, AppDelegate::dontAskForClipTypesKey());
    defaults().setBool(true, AppDelegate::includeDebugMenuKey());
    host.tapesWithoutClipTypes.clear();
    LaunchJournal otherJournal;
    FakeMainWindowHost otherHost(otherJournal);
    // A second delegate with its own host and journal, so the debug menu looked up below is in
    // another menu bar than the one just found to have none.
    AppDelegate second([&]() -> RQMainWindowHost& { return otherHost; });
    second.applicationDidFinishLaunching();
    EXPECT_FALSE(journal.steps.join(' ').contains("clip types"));
    QMenu* debug = otherHost.mainWindow()->menuBar()->findChild<QMenu*>(QStringLiteral("debugMenu"));
    ASSERT_NE(debug, nullptr);
    EXPECT_EQ(debug->title(), QStringLiteral("Debug"));
    ASSERT_EQ(debug->actions().size(), 2);
    EXPECT_EQ(debug->actions()[0]->text(), QStringLiteral("Show Log Window"));
    // The second entry is recognised by its effect: the host notes "dump" in its own journal.
    debug->actions()[1]->trigger();
    EXPECT_EQ(otherJournal.steps.last(), QStringLiteral("dump"));
}

// The rules apply in a fixed order. A burn refuses at once, without a console line or a panel.
// Then a visible capture window is asked whether it is busy, which writes the console line, and a
// busy one refuses. Last, unsaved clips bring up the panel, where 0 cancels and 1 quits. For
// "clips, cancel" this gives the NO line, one alert, TerminateCancel and a window brought forward
// once.
TEST_F(AppDelegateTest, TerminationRules)
{
    FakeCaptureWindow capture;
    bool hasCapture = false;
    // Reads hasCapture when called, not when created, so the loop can switch between a capture
    // window and none without replacing the function.
    captureWindow = [&]() -> RQCaptureWindowState* { return hasCapture ? &capture : nullptr; };
    using Reply = AppDelegate::TerminateReply;
    struct Case {
        const char* name;
        bool burning, hasCapture, visible, busy, clips;
        int answer; // to the unsaved-clips panel; -1: no panel
        Reply reply;
        const char* console; // null: no console line
        bool broughtForward;
    };
    const Case cases[] = {
        {"nothing running", false, false, false, false, false, -1, Reply::TerminateNow, nullptr, false},
        {"burning", true, true, true, true, true, -1, Reply::TerminateCancel, nullptr, false},
        // A hidden window is not asked whether it plays, but its waiting clips are asked about.
        {"hidden capture window with clips, cancel", false, true, false, true, true, 0,
         Reply::TerminateCancel, nullptr, true},
        {"hidden capture window with clips, quit anyways", false, true, false, true, true, 1,
         Reply::TerminateNow, nullptr, false},
        {"hidden capture window without clips", false, true, false, true, false, -1, Reply::TerminateNow,
         nullptr, false},
        {"capturing", false, true, true, true, true, -1, Reply::TerminateCancel,
         "is importing or playing: YES", false},
        {"idle, no clips", false, true, true, false, false, -1, Reply::TerminateNow,
         "is importing or playing: NO", false},
        {"clips, cancel", false, true, true, false, true, 0, Reply::TerminateCancel,
         "is importing or playing: NO", true},
        {"clips, quit anyways", false, true, true, false, true, 1, Reply::TerminateNow,
         "is importing or playing: NO", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        journal.steps.clear();
        consoleLines().clear();
        hasCapture = c.hasCapture;
        // A new fake also sets the broughtForward count back to zero, so each case is checked for
        // its own calls.
        capture = FakeCaptureWindow{};
        capture.visible = c.visible;
        capture.busy = c.busy;
        capture.capturedClips = c.clips;
        if (c.answer >= 0)
            alerts->answerNext(c.answer);
        auto delegate = makeDelegate();
        delegate->setBurningMedia(c.burning);

        EXPECT_EQ(delegate->applicationShouldTerminate(), c.reply);
        EXPECT_EQ(journal.steps.contains("alert: There are unsaved captured clips"), c.answer >= 0);
        // Besides the panel nothing else may be noted, so the whole journal holds one step or
        // none.
        EXPECT_EQ(journal.steps.size(), c.answer >= 0 ? 1 : 0);
        EXPECT_EQ(consoleLines(), c.console ? QStringList{c.console} : QStringList{});
        EXPECT_EQ(capture.broughtForward, c.broughtForward ? 1 : 0);
    }
}

// When the session ends there is no time for questions: clips that are waiting, or a capture that
// is running, are saved once without an alert, and the delegate quits. An idle window without
// clips has nothing to save, so its count stays 0.
TEST_F(AppDelegateTest, AnEndingSessionSavesWhatTheRulesWouldAskAboutAndQuits)
{
    FakeCaptureWindow capture;
    captureWindow = [&]() -> RQCaptureWindowState* { return &capture; };
    struct Case {
        const char* name;
        bool visible, busy, clips;
        bool saved;
    };
    const Case cases[] = {
        {"capturing", true, true, false, true},
        {"clips waiting", true, false, true, true},
        {"hidden window with clips", false, false, true, true},
        {"idle", true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        journal.steps.clear();
        capture = FakeCaptureWindow{};
        capture.visible = c.visible;
        capture.busy = c.busy;
        capture.capturedClips = c.clips;
        RQWorkerRegistry workers;
        auto delegate = makeDelegate();
        // Replaces the registry given by makeDelegate, as this delegate really quits and stops the
        // workers of the registry it holds.
        delegate->setWorkerRegistry(workers);
        EXPECT_TRUE(delegate->terminateWithoutAsking());
        EXPECT_TRUE(delegate->isTerminating());
        EXPECT_EQ(capture.savedAtSessionEnd, c.saved ? 1 : 0);
        EXPECT_TRUE(journal.steps.isEmpty()) << journal.steps.join(", ").toStdString();
    }
}

// During a burn terminateWithoutAsking answers false and remembers the request. The test calls it
// once only; the quit follows by itself after the burn has ended.
TEST_F(AppDelegateTest, AnEndingSessionWaitsForTheBurnThenQuits)
{
    RQWorkerRegistry workers;
    auto delegate = makeDelegate();
    delegate->setWorkerRegistry(workers);
    delegate->setBurningMedia(true);
    EXPECT_FALSE(delegate->terminateWithoutAsking());
    EXPECT_FALSE(delegate->isTerminating());
    // Shows that the delegate waits for the burn and not just for the next pass of the event loop.
    rqtest::endPass();
    EXPECT_FALSE(delegate->isTerminating());
    delegate->setBurningMedia(false);
    rqtest::endPass();
    EXPECT_TRUE(delegate->isTerminating());
}

TEST_F(AppDelegateTest, QuittingStopsRunningWorkersFirst)
{
    // A worker that changes the model through blocking calls to the main
    // thread, and makes one more such call after being asked to stop.
    std::atomic<bool> cancelled = false;
    std::atomic<int> steps = 0;
    std::atomic<bool> savedLast = false;
    RQWorkerRegistry registry;
    auto registration = registry.add(QStringLiteral("import"), [&] { cancelled = true; });
    // The registration moves into the thread, so the worker itself decides when it counts as
    // finished. The lambda is mutable because reset changes that captured object.
    std::thread worker([&, registration = std::move(registration)]() mutable {
        while (!cancelled) {
            // A blocking queued call holds the worker until the main thread's event loop has run
            // the function, so the main thread has to keep processing events.
            QMetaObject::invokeMethod(
                qApp, [&] { ++steps; }, Qt::BlockingQueuedConnection);
            QThread::msleep(2);
        }
        // This call comes after the cancel request, while terminate is waiting for the worker. If
        // terminate waited without processing events, the two threads would wait for each other
        // for ever.
        QMetaObject::invokeMethod(
            qApp, [&] { savedLast = true; }, Qt::BlockingQueuedConnection);
        registration.reset();
    });
    // Three finished steps prove that the worker is inside its loop before quitting begins, so the
    // test does not just cancel a thread that has yet to start.
    while (steps < 3)
        QCoreApplication::processEvents();

    auto delegate = makeDelegate();
    delegate->setWorkerRegistry(registry);
    // By the time this returns the worker has made its last call and given up its registration,
    // hence savedLast and a count of 0 without a join before them.
    EXPECT_TRUE(delegate->terminate());
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(savedLast);
    EXPECT_EQ(registry.count(), 0u);
    // A std::thread that is still joinable when destroyed ends the process, so it is joined even
    // though its work is done.
    worker.join();
}

TEST_F(AppDelegateTest, OpeningClipMetadataFiles)
{
    // With the warning marked as seen, the launch runs through without an alert, and the files
    // below are opened at once instead of being kept for later.
    defaults().setBool(true, AppDelegate::viewedCatalogFormatWarningKey());
    auto delegate = makeDelegate();
    delegate->applicationDidFinishLaunching();
    QFile garbage(folder.filePath(QStringLiteral("garbage.reelquill")));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("\x00\x01 not a property list");
    garbage.close();

    struct Case {
        const char* name;
        QString path;
        bool shown;
    };
    const Case cases[] = {
        {"clip in the catalog", writeMetadataFile(QVariantMap{{"uniqueKey", "clip-1"}}), true},
        {"clip not in the catalog", writeMetadataFile(QVariantMap{{"uniqueKey", "clip-2"}}), false},
        {"not a dictionary", writeMetadataFile(QVariantList{"clip-1"}), false},
        {"unreadable", garbage.fileName(), false},
        {"missing", folder.filePath(QStringLiteral("gone.reelquill")), false},
        {"a folder", folder.path(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        journal.steps.clear();
        // The answer is true even when no clip can be shown. The difference is in the journal:
        // either the clip is displayed or the "not in current catalog" alert appears, whatever the
        // reason for the failure.
        EXPECT_TRUE(delegate->openFile(c.path));
        EXPECT_EQ(journal.steps.contains("display clip-1"), c.shown);
        EXPECT_EQ(journal.steps.contains(notInCatalogTitle), !c.shown);
    }
}

TEST_F(AppDelegateTest, MenuCommandsOpenTheSiteWithinApp)
{
    QList<QUrl> opened;
    const auto previous = RQURLOpener::setHandler([&](const QUrl& url) {
        opened << url;
        return true;
    });
    auto delegate = makeDelegate();
    delegate->gotoFrontWebPage();
    delegate->gotoDownloadPage();
    delegate->gotoSupportWebPage();
    // The earlier handler goes back before the first assertion, because a failing ASSERT leaves
    // the test and the handler refers to the local list.
    RQURLOpener::setHandler(previous);

    ASSERT_EQ(opened.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(opened[i].query(), QStringLiteral("within_app=yes")) << opened[i].toString().toStdString();
    EXPECT_TRUE(opened[1].path().endsWith(QStringLiteral("download.html")));
    EXPECT_TRUE(opened[2].path().endsWith(QStringLiteral("support.html")));
}

TEST_F(AppDelegateTest, UpdateCheckByHandFromTheMenu)
{
    // Listening without a port number makes the system pick a free one. The number is read while
    // the server still listens, and closing it then leaves an address that refuses connections, so
    // the check fails without needing a network.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    RQWebSite::setBaseURL(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort())));
    closed.close();
    auto delegate = makeDelegate();
    delegate->installMainMenu(host.mainWindow()->menuBar());
    QMenu* help = host.mainWindow()->menuBar()->findChild<QMenu*>(QStringLiteral("helpMenu"));
    ASSERT_NE(help, nullptr);
    // The spy is connected before the menu item is triggered, so that the signal cannot be missed.
    QSignalSpy finished(delegate->updateChecker(), &RQUpdateChecker::checkFinished);
    for (QAction* action : help->actions()) {
        if (action->text() == QStringLiteral("Check for &Newer Version..."))
            action->trigger();
    }
    EXPECT_TRUE(finished.wait(20000));
    RQWebSite::setBaseURL(QUrl());
    EXPECT_EQ(journal.steps, QStringList{"alert: Check for update failed."});
}

TEST_F(AppDelegateTest, BadgeTogglesFollowThePreference)
{
    auto delegate = makeDelegate();
    delegate->installMainMenu(host.mainWindow()->menuBar());
    QMenu* view = host.mainWindow()->menuBar()->findChild<QMenu*>(QStringLiteral("viewMenu"));
    ASSERT_NE(view, nullptr);
    QAction* keywordItem = nullptr;
    for (QAction* action : view->actions()) {
        if (action->text() == QStringLiteral("Show Keyword Count Badge"))
            keywordItem = action;
    }
    ASSERT_NE(keywordItem, nullptr);
    Prefs& prefs = Prefs::sharedPrefs();
    // The test works from whichever value it finds: two triggers bring the preference back to it,
    // and the last line does so after the direct change.
    const bool start = prefs.keywordClipBadgeVisible();

    keywordItem->trigger();
    EXPECT_EQ(prefs.keywordClipBadgeVisible(), !start);
    EXPECT_EQ(keywordItem->isChecked(), !start);
    keywordItem->trigger();
    EXPECT_EQ(prefs.keywordClipBadgeVisible(), start);

    // Changed elsewhere (the preferences window): the mark follows on validation.
    prefs.setKeywordClipBadgeVisible(!start);
    // Setting the preference does not go through the menu item, so validation is what brings its
    // check mark up to date.
    EXPECT_TRUE(delegate->validateMenuItem(keywordItem));
    EXPECT_EQ(keywordItem->isChecked(), !start);
    prefs.setKeywordClipBadgeVisible(start);
}

} // namespace
