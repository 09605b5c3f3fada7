#pragma once

#include "app/shell/AppDelegate.h"
#include "app/shell/RQMainWindowHost.h"
#include "widgets/RQAlertService.h"
#include "widgets/RQCaptureWindowState.h"
#include "widgets/RQClipTypeSetting.h"
#include "widgets/RQInitialSetup.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

// The main window and the later dialogs as the delegate sees them; every
// call lands in one journal, so a test reads the order of the launch.
struct LaunchJournal {
    // In the order of the calls, across all the fakes that share the journal.
    QStringList steps;
    void note(const QString& step) { steps << step; }
};

// Notes each alert's title in the journal and answers from a list (the
// default button once the list is used up).
class JournalAlertService : public RQAlertService {
public:
    explicit JournalAlertService(LaunchJournal& journal) : m_journal(journal) {}
    // The shared slot owns the service; the returned pointer is only for queueing answers and ends
    // with the service when another one is installed.
    static JournalAlertService* install(LaunchJournal& journal)
    {
        auto service = std::make_unique<JournalAlertService>(journal);
        JournalAlertService* installed = service.get();
        RQAlertService::setShared(std::move(service));
        return installed;
    }
    int runAlert(const RQAlert& alert) override
    {
        m_journal.note(QStringLiteral("alert: ") + alert.title);
        // Answers are used in the order they were queued, one for each alert whatever its title,
        // so an unexpected alert takes the answer meant for the next.
        const int answer = m_answers.empty() ? DefaultButton : m_answers.front();
        if (!m_answers.empty())
            m_answers.pop_front();
        return answer;
    }
    // Completes before it returns, without waiting for the event loop, and takes its answer from
    // the same queue as runAlert().
    void beginSheet(const RQAlert& alert, QWidget*, Completion completion) override
    {
        completion(runAlert(alert));
    }
    void answerNext(int button) { m_answers.push_back(button); }

private:
    // Held by reference: the journal must outlive the service, which stays installed until it is
    // replaced.
    LaunchJournal& m_journal;
    std::deque<int> m_answers;
};

class FakeMainWindowHost : public RQMainWindowHost {
public:
    // Asking for the menu bar makes QMainWindow create it, so it exists before the delegate sees
    // the window.
    explicit FakeMainWindowHost(LaunchJournal& journal) : m_journal(journal) { m_window.menuBar(); }

    QMainWindow* mainWindow() const override { return &m_window; }
    void showWindow() override { m_journal.note(QStringLiteral("main window")); }
    bool clipForClipMetadataIsInCatalog(const QVariantMap& metadata) override
    {
        m_journal.note(QStringLiteral("is in catalog"));
        // Exactly one clip counts as known, the one whose uniqueKey equals knownClip; a test
        // changes that field to choose another.
        return metadata.value(QStringLiteral("uniqueKey")) == knownClip;
    }
    void displayClipForClipMetadata(const QVariantMap& metadata) override
    {
        m_journal.note(QStringLiteral("display ") + metadata.value(QStringLiteral("uniqueKey")).toString());
    }
    std::vector<std::shared_ptr<RQVideoSource>> tapesWithClipsWithoutClipTypes() const override
    {
        return tapesWithoutClipTypes;
    }
    void toggleInspector() override { m_journal.note(QStringLiteral("inspector")); }
    void debugDumpSelectedClipInfo() override { m_journal.note(QStringLiteral("dump")); }

    QString knownClip = QStringLiteral("clip-1");
    std::vector<std::shared_ptr<RQVideoSource>> tapesWithoutClipTypes;

private:
    LaunchJournal& m_journal;
    // Mutable because mainWindow() is const but hands out a pointer through which the window can
    // be changed.
    mutable QMainWindow m_window;
};

class FakeInitialSetup : public RQInitialSetup {
public:
    FakeInitialSetup(LaunchJournal& journal, bool shows) : m_journal(journal), m_shows(shows) {}
    bool shouldDisplaySetupWindow() override { return m_shows; }
    void displaySetupWindow() override { m_journal.note(QStringLiteral("initial set-up")); }

private:
    LaunchJournal& m_journal;
    bool m_shows;
};

class FakeClipTypeSetting : public RQClipTypeSetting {
public:
    explicit FakeClipTypeSetting(LaunchJournal& journal) : m_journal(journal) {}
    void setVideoSourcesWithoutClipTypes(const std::vector<std::shared_ptr<RQVideoSource>>& tapes) override
    {
        // Kept for displaySheet(), which notes it: with two tapes set beforehand the journal reads
        // "clip types 2".
        m_count = static_cast<int>(tapes.size());
    }
    void displaySheet() override { m_journal.note(QStringLiteral("clip types %1").arg(m_count)); }

private:
    LaunchJournal& m_journal;
    int m_count = 0;
};

class FakeCaptureWindow : public RQCaptureWindowState {
public:
    bool isWindowVisible() const override { return visible; }
    bool isImportingOrPlaying() const override { return busy; }
    bool didCaptureClips() const override { return capturedClips; }
    void showWindowAndMakeKey() override { ++broughtForward; }
    // Clears the flags as a finished save would, so a later question finds nothing running and
    // nothing left to save.
    void endCaptureAndSaveClips() override
    {
        ++savedAtSessionEnd;
        busy = false;
        capturedClips = false;
    }

    bool visible = false;
    bool busy = false;
    bool capturedClips = false;
    int broughtForward = 0;
    int savedAtSessionEnd = 0;
};

// A delegate whose start-up windows and capture window are the fakes above.
class FakeWindowsAppDelegate : public AppDelegate {
public:
    FakeWindowsAppDelegate(LaunchJournal& journal, MainWindowProvider host)
        : AppDelegate(std::move(host)), m_journal(journal)
    {
    }

    // Every later dialog present, each noting itself; absent when false.
    bool hasLaunchWindows = false;
    bool setupShows = false;
    // Asked anew at every call, so a test can let the window appear or vanish midway. Left unset,
    // it means that no capture window exists.
    std::function<RQCaptureWindowState*()> captureWindow;

protected:
    std::unique_ptr<RQInitialSetup> makeInitialSetup() override
    {
        // Read when the delegate asks for the window, so the flag can still be set after
        // construction, as long as it is before the launch.
        if (!hasLaunchWindows)
            return nullptr;
        return std::make_unique<FakeInitialSetup>(m_journal, setupShows);
    }
    std::unique_ptr<RQClipTypeSetting> makeClipTypeSetting() override
    {
        if (!hasLaunchWindows)
            return nullptr;
        return std::make_unique<FakeClipTypeSetting>(m_journal);
    }
    void registerHelpBook() override
    {
        if (hasLaunchWindows)
            m_journal.note(QStringLiteral("help book"));
    }
    RQCaptureWindowState* existingCaptureWindow() override
    {
        return captureWindow ? captureWindow() : nullptr;
    }

private:
    LaunchJournal& m_journal;
};
