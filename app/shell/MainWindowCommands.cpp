// The main window's commands: each opens its window of a lower layer directly
// or acts on the catalog.
#include "app/shell/MainWindowController.h"

#include "app/import/ClipImportController.h"
#include "app/outline/RQOutline.h"
#include "app/shell/RQWorkerRegistry.h"
#include "catalog/files/RQClipFiles.h"
#include "catalog/model/RQClipGroup.h"
#include "catalog/model/RQVideoClip.h"
#include "catalog/model/RQVideoClipUtilities.h"
#include "catalog/model/RQVideoSource.h"
#include "catalog/model/RQVideoSourceGroup.h"
#include "catalog/model/RQVideoTape.h"
#include "catalog/search/RQClipSearchMatching.h"
#include "catalog/search/RQSmartClipGroup.h"
#include "catalog/support/RQLogger.h"
#include "panels/RQClipArchiveController.h"
#include "panels/RQDateChangeController.h"
#include "panels/capture/CaptureController.h"
#include "panels/inspector/RQInspectorController.h"
#include "platform/Localization.h"
#include "widgets/RQAlertService.h"

#include "platform/UndoManager.h"
#include <QPointer>

#include <QAction>
#include <QMainWindow>
#include <QScreen>

// Gathers in one value everything the command rules judge by, so the rules need no access to the
// window or the catalog. Fields whose condition does not hold keep the defaults of the Selection
// type.
RQCommandRules::Selection MainWindowController::commandSelection() const
{
    RQCommandRules::Selection s;
    const RQVideoClipList& clips = m_selectedVideoClips;
    s.selectedClips = int(clips.size());
    if (clips.size() == 1) {
        // These two describe a single clip and are read only when exactly one is selected; the two
        // flags for the whole selection are set for any number of clips.
        s.singleClipHasDVFile = RQClipFiles::doesOriginalClipStillExist(*clips.front());
        s.singleClipIsCompressed = RQClipFiles::hasClipBeenCompressed(*clips.front());
    }
    s.allClipsHaveDVFile = RQVideoClipUtilities::allClipsHaveOriginalDVFootage(clips);
    s.allClipsAreCompressed = RQVideoClipUtilities::allClipsHaveBeenCompressed(clips);
    const RQVideoClipContainerList containers = selectedVideoClipContainers();
    s.selectedContainers = int(containers.size());
    // The size test comes first, so front() is not called on an empty list.
    s.singleContainerIsEditable = containers.size() == 1 && containers.front()->isEditable();
    if (const auto group = selectedVideoSourceGroup()) {
        s.tapeGroupSelected = true;
        s.tapeGroupIsUngrouped = group->isDefaultUngroupedGroup();
        s.tapeGroupIsOnRemovableMedia = group->isOnRemovableMedia();
        s.tapeGroupIsEditable = group->isEditable();
    }
    if (m_outline) {
        const platform::ObjectPtr rowItem = m_outline->itemAtRow(m_outline->selectedRow());
        // These are the row types addNewGroup looks at: a clip container or the groups heading.
        // The two have to be kept in step, or the menu item would be enabled for a row the command
        // ignores.
        s.selectedRowTakesGroups =
            std::dynamic_pointer_cast<RQVideoClipContainer>(rowItem) ||
            RQOutlineTopLevelItem::isRoot(rowItem, RQOutlineTopLevelItem::Root::Groups);
    }
    if (const auto tape = std::dynamic_pointer_cast<RQVideoTape>(singleSelectedObjectInOutline())) {
        s.tapeSelected = true;
        s.tapeHasCapturedClips = tape->hasOriginalCapturedClips();
    }
    s.smartGroupSelected = selectedSmartClipGroup() != nullptr;
    s.singleItemSortsGroupsByClipDate =
        std::dynamic_pointer_cast<RQVideoClipContainer>(singleSelectedObjectInOutline()) != nullptr;
    if (m_undoManager) {
        s.canUndo = m_undoManager->canUndo();
        s.canRedo = m_undoManager->canRedo();
    }
    s.clipAreaCanSplitAtFront = clipAreaCanSplitAtFront();
    // The pointer is null when there is no capture controller, and the window then counts as not
    // visible.
    if (const CaptureController* capture = CaptureController::existingSharedCaptureController())
        s.captureWindowVisible = capture->isWindowVisible();
    return s;
}

void MainWindowController::registerCommand(const QString& action, QAction* item)
{
    if (item)
        m_commandItems.emplace_back(action, item);
}

void MainWindowController::validateCommands()
{
    // The selection is evaluated once and used for both lists. It involves checks on clip files,
    // so doing it again for each menu item would repeat that work.
    const RQCommandRules::Selection selection = commandSelection();
    for (const auto* items : {&m_commandItems, &m_contextCommandItems}) {
        for (const auto& [action, item] : *items) {
            if (item)
                item->setEnabled(RQCommandRules::validateMenuItem(action, selection));
        }
    }
    updateMenuItemStates();
}

void MainWindowController::zoom()
{
    if (!m_window)
        return;
    QScreen* screen = m_window->screen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QRect frame = m_window->geometry();
    // Zooming changes only the vertical extent; the left edge and the width stay. On a screen
    // whose usable area starts at y 25 and is 1000 high, a window at (100, 200) sized 800 by 600
    // moves to (100, 25) and becomes 800 by 1000.
    const QRect zoomed(frame.x(), available.y(), frame.width(), available.height());
    // A second call restores the saved frame only if the window still fills the height exactly. If
    // it was moved or resized in between, the current frame is saved instead and the window is
    // zoomed again.
    if (frame == zoomed && m_unzoomedFrame.isValid()) {
        m_window->setGeometry(m_unzoomedFrame);
        m_unzoomedFrame = QRect();
        return;
    }
    m_unzoomedFrame = frame;
    m_window->setGeometry(zoomed);
}

void MainWindowController::changeDateRecorded()
{
    if (selectedVideoClips().empty())
        return;
    auto* sheet = new RQDateChangeController(*this);
    sheet->setVideoClips(selectedVideoClips());
    sheet->displayOurWindow();
}

void MainWindowController::importFilesIntoTape(const std::shared_ptr<RQVideoTape>& tape,
                                               const QStringList& paths)
{
    ClipImportController::importFilesIntoTape(*this, tape, paths);
}

void MainWindowController::importClips()
{
    if (!selectedVideoSource())
        return;
    const auto tape = selectedVideoSourceOrVideoSourceOfSelectedClipGroup();
    if (!tape)
        return;
    if (!tape->isEditable()) {
        RQAlert alert{
            platform::tr("Video tape is locked"),
            platform::tr("You cannot capture or import into a tape that has been locked. You can unlock "
                         "it by selecting the tape, displaying the inspector and clicking on 'Tape "
                         "Locked'."),
            {platform::tr("OK")},
            RQAlert::Style::Informational};
        RQAlertService::shared().beginSheet(alert, mainWindow(), [](int) {});
        return;
    }
    // The controller deletes itself when its run or its refusal is over.
    auto* importer = RQWindowController::create<ClipImportController>(*this);
    // The target tape has to be set before importing starts.
    importer->setVideoSourceForImporting(tape);
    importer->startImporting();
}

void MainWindowController::compressClips()
{
    const RQVideoClipList clips = selectedVideoClips();
    const RQVideoClipContainerList containers = selectedVideoClipContainers();
    if (clips.empty() && containers.empty())
        return;
    // The sheet deletes itself when it is done.
    auto* sheet = new RQClipArchiveController(mainWindow());
    // Selected clips take precedence: containers are used only when no clip is selected, so a tape
    // with two of its clips selected compresses just those two.
    if (!clips.empty())
        sheet->setVideoClipsToCompress(clips);
    else
        sheet->takeVideoClipsFromClipContainers(containers);
    // Quitting cancels a run like the Cancel button and waits for its end.
    auto registration = std::make_shared<RQWorkerRegistry::Registration>();
    const QPointer<RQClipArchiveController> guarded(sheet);
    connect(sheet, &RQClipArchiveController::compressionStarted, sheet, [registration, guarded] {
        *registration = RQWorkerRegistry::shared().add(QStringLiteral("clip compression"), [guarded] {
            if (guarded)
                guarded->cancelRun();
        });
    });
    connect(sheet, &RQClipArchiveController::compressionEnded, sheet,
            [registration] { registration->reset(); });
    // The sheet is shown last, after both signals are connected, so that the start of a run cannot
    // be missed.
    sheet->displayArchiveWindow();
}

void MainWindowController::toggleInspector()
{
    RQInspectorController::sharedController().toggleInspectorWindowVisibility();
}
