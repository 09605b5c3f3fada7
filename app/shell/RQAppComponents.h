#pragma once

#include "app/cliparea/RQClipViewController.h"
#include "widgets/RQInspectable.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class MainWindowController;
class RQMasterCatalog;
class RQClipSearchMatching;
class RQOutline;
class RQVideoSource;
class RQVideoTape;

// The initial set-up window.
class RQInitialSetup {
public:
    virtual ~RQInitialSetup() = default;
    virtual bool shouldDisplaySetupWindow() = 0;
    virtual void displaySetupWindow() = 0;
};

// The dialog shown when the catalog folder lies on a drive that is not
// mounted. It runs application-modal: the user chooses another catalog
// folder (stored in the preferences), continues, or quits.
class RQCatalogNotFound {
public:
    virtual ~RQCatalogNotFound() = default;
    virtual void displayWindow() = 0;
};

// The sheet that asks for the clip type of tapes whose clips have none.
class RQClipTypeSetting {
public:
    virtual ~RQClipTypeSetting() = default;
    virtual void
    setVideoSourcesWithoutClipTypes(const std::vector<std::shared_ptr<RQVideoSource>>& tapes) = 0;
    virtual void displaySheet() = 0;
};

// What quitting asks of the capture window.
class RQCaptureWindowState {
public:
    virtual ~RQCaptureWindowState() = default;
    virtual bool isWindowVisible() const = 0;
    // The camera plays or a capture runs.
    virtual bool isImportingOrPlaying() const = 0;
    // Captured clips wait to be handed to their tape.
    virtual bool didCaptureClips() const = 0;
    virtual void showWindowAndMakeKey() = 0;
};

// The five controllers of the main window's clip area.
struct RQClipAreaControllers {
    std::unique_ptr<RQClipViewController> multiContainer;
    std::unique_ptr<RQClipViewController> videoTapes;
    std::unique_ptr<RQClipViewController> clipContainers;
    std::unique_ptr<RQClipViewController> movieViewer;
    std::unique_ptr<RQClipViewController> message;
};

// The windows, dialogs and views the application shell opens but that live
// in the layers below it (panels, output) or come with the main window's own
// parts. Each is a factory or a function filled in at start-up by the entry
// function; an empty one means the feature is absent, and the shell then does
// nothing, or what the comment says. Main thread only.
struct RQAppComponents {
    static RQAppComponents& shared();

    // Launch and catalog.
    std::function<std::unique_ptr<RQInitialSetup>()> makeInitialSetup;
    // Empty: an alert explains that the catalog cannot be found and offers to
    // quit or to go on without it.
    std::function<std::unique_ptr<RQCatalogNotFound>()> makeCatalogNotFound;
    std::function<std::unique_ptr<RQClipTypeSetting>()> makeClipTypeSetting;
    std::function<void()> registerHelpBook;

    // Quitting.
    std::function<RQCaptureWindowState*()> existingCaptureWindow;
    // Ends the application through the termination rules (the delegate sets it).
    std::function<void()> terminate;

    // Inspector panel.
    std::function<RQInspector*()> existingSharedInspector;
    std::function<void()> toggleInspector;

    // Application windows.
    std::function<void()> showInfoWindow;
    std::function<void()> showPreferences;
    // Empty: no mail delivery is configured and feedback goes by a mailto link.
    std::function<void()> showFeedbackWindow;
    // The import sheet's help button: the help page on importing (empty: nothing).
    std::function<void()> displayImportHelpPage;

    // Main window parts. Empty outline factory: an outline without rows. Empty
    // clip-area factory: plain placeholders that show their message.
    std::function<std::unique_ptr<RQOutline>(MainWindowController& controller)> makeOutline;
    std::function<RQClipAreaControllers()> makeClipAreaControllers;
    // Builds the toolbar and the search field's menu once the catalog is read.
    std::function<void(MainWindowController& controller)> setupToolbar;
    // What the source outline calls in other windows and commands; each empty
    // one leaves its gesture without effect (the Delete key is then passed on).
    // Files dropped onto a tape: the import sheet imports them into it.
    std::function<void(MainWindowController& controller, const std::shared_ptr<RQVideoTape>& tape,
                       const QStringList& paths)>
        importFilesIntoTape;
    // A double click on a smart group's icon: the smart group editor on the selected smart group.
    std::function<void(MainWindowController& controller)> editSmartGroup;
    // The Delete key: deletes the selected outline item after its confirmation
    // sheet (or shows why it cannot); answers whether a sheet was shown.
    std::function<bool(MainWindowController& controller)> deleteSelectedOutlineItem;
    // The outline's context-menu command "Delete Original DV Clips" on the selected tape.
    std::function<void(MainWindowController& controller)> deleteOriginalCapturedClips;
    // The search in force (the toolbar's search field), or null.
    std::function<std::shared_ptr<RQClipSearchMatching>(MainWindowController& controller)>
        currentSearchCriteria;

    // The main window's sheets that make tapes and groups and change dates:
    // New Tape, New Group (on the selected tape or clip group) and Change
    // Recording Date (on the selected clips).
    std::function<void(MainWindowController& controller)> newTape;
    std::function<void(MainWindowController& controller)> newGroup;
    std::function<void(MainWindowController& controller)> changeDateRecorded;
    // The Compress sheet on the selected clips, else on the clips of the selected containers.
    std::function<void(MainWindowController& controller)> compressClips;

    // The Debug menu's "Dump Selected Clip Info".
    std::function<void(MainWindowController& controller)> debugDumpSelectedClipInfo;
};
