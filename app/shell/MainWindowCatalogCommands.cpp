// The main window's commands that add, delete and change catalog items.
#include "app/shell/MainWindowController.h"

#include "app/outline/RQOutline.h"
#include "catalog/files/RQClipFiles.h"
#include "catalog/files/RQClipImageFiles.h"
#include "catalog/model/RQClipGroup.h"
#include "catalog/model/RQNonTapeClipGroup.h"
#include "catalog/model/RQVideoClip.h"
#include "catalog/model/RQVideoSource.h"
#include "catalog/model/RQVideoSourceGroup.h"
#include "catalog/model/RQVideoTape.h"
#include "catalog/search/RQSmartClipGroup.h"
#include "catalog/storage/RQMasterCatalog.h"
#include "catalog/support/Prefs.h"
#include "media/RQClipMovies.h"
#include "media/RQVideoClipMovies.h"
#include "panels/RQNewGroupController.h"
#include "panels/RQNewTapeController.h"
#include "panels/editors/RQSmartGroupEditController.h"
#include "platform/Localization.h"
#include "platform/UndoManager.h"
#include "widgets/RQAlertService.h"

#include <QApplication>
#include <QFileDialog>

#include <algorithm>

using platform::as;
using platform::ObjectPtr;

namespace {

// Names the undo step the command just recorded; a command that recorded
// nothing in this pass leaves the previous step's name alone.
void nameUndoStep(const std::shared_ptr<platform::UndoManager>& undo, const char* text)
{
    if (undo && undo->groupingLevel() > 0)
        undo->setActionName(platform::tr(text));
}

// Only the default button, Delete, runs the callback; any other answer drops it. The answer can
// come after the calling command has returned, so callers capture by value the items they will
// delete instead of reading the selection again.
void confirmDeletion(QWidget* window, const QString& title, const QString& message,
                     std::function<void()> onDelete)
{
    const RQAlert alert{
        title, message, {platform::tr("Delete"), platform::tr("Cancel")}, RQAlert::Style::Warning};
    RQAlertService::shared().beginSheet(alert, window, [onDelete = std::move(onDelete)](int button) {
        if (button == RQAlertService::DefaultButton)
            onDelete();
    });
}

void informBySheet(QWidget* window, const QString& title, const QString& message)
{
    const RQAlert alert{title, message, {platform::tr("OK")}, RQAlert::Style::Informational};
    RQAlertService::shared().beginSheet(alert, window, [](int) {});
}

// Holds the one replacement for the folder dialog, shared by all windows. It starts out empty,
// which makes showFolderPanel use the Qt dialog. Returning a reference lets setFolderPanel swap
// the value in place.
MainWindowController::FolderPanel& folderPanel()
{
    static MainWindowController::FolderPanel panel;
    return panel;
}

// Folders only, one at a time, links resolved; a sheet on the window.
void showFolderPanel(QWidget* window, std::function<void(const QString&)> done)
{
    // A replacement panel takes over completely: it receives the callback and decides when to call
    // it. The empty-folder test further down applies to the Qt dialog only.
    if (folderPanel()) {
        folderPanel()(window, std::move(done));
        return;
    }
    auto* panel = new QFileDialog(window);
    panel->setFileMode(QFileDialog::Directory);
    panel->setOption(QFileDialog::ShowDirsOnly, true);
    panel->setWindowModality(Qt::WindowModal);
    // open() returns at once, so the dialog has to outlive this function; it is on the heap and
    // deletes itself when closed. Cancelling emits no fileSelected, so the callback is then never
    // run.
    panel->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(panel, &QFileDialog::fileSelected, panel,
                     [done = std::move(done)](const QString& folder) {
                         if (!folder.isEmpty())
                             done(folder);
                     });
    panel->open();
}

} // namespace

MainWindowController::FolderPanel MainWindowController::setFolderPanel(FolderPanel panel)
{
    // Hands back the previous panel, so a caller can put it back later by passing it in again.
    return std::exchange(folderPanel(), std::move(panel));
}

// The add menu's items and the Undo and Redo items; their shortcuts follow
// the undo state as it changes.
void MainWindowController::connectCatalogCommands()
{
    // Each row ties a menu item to the method it runs and to the action name it is registered
    // under. validateCommands passes that name to the command rules, so a changed string here has
    // to match the one the rules know.
    const struct {
        QAction* item;
        const char* action;
        void (MainWindowController::*command)();
    } items[] = {{m_newTapeGroupMenuItem, "addNewTapeGroup:", &MainWindowController::addNewTapeGroup},
                 {m_newTapeMenuItem, "addNewTape:", &MainWindowController::addNewTape},
                 {m_newGroupMenuItem, "addNewGroup:", &MainWindowController::addNewGroup},
                 {m_newSmartGroupMenuItem, "addNewSmartGroup:", &MainWindowController::addNewSmartGroup},
                 {m_undoMenuItem, "undo:", &MainWindowController::undo},
                 {m_redoMenuItem, "redo:", &MainWindowController::redo}};
    for (const auto& entry : items) {
        // A menu item that was not created is skipped altogether: it is neither connected nor
        // registered for validation.
        if (!entry.item)
            continue;
        connect(entry.item, &QAction::triggered, this, entry.command);
        registerCommand(QString::fromLatin1(entry.action), entry.item);
    }
}

// --- Adding

void MainWindowController::addNewTape()
{
    if (!m_masterCatalog)
        return;
    auto* sheet = RQWindowController::create<RQNewTapeController>(*this);
    sheet->setMasterCatalog(m_masterCatalog);
    sheet->displayNewTapeSheet();
}

void MainWindowController::addNewGroup()
{
    if (!m_masterCatalog || !m_outline)
        return;
    const ObjectPtr rowItem = m_outline->itemAtRow(m_outline->selectedRow());
    const auto rowContainer = as<RQVideoClipContainer>(rowItem);
    // The row itself is examined before the general container case. Catalog-wide and smart groups
    // are clip containers too, so if the test further down came first they could reach the sheet
    // meant for tapes instead of getting a new sibling group after them.
    if (rowContainer && (rowContainer->isNonTapeGroup() || as<RQSmartClipGroup>(rowItem))) {
        selectItemInOutline(m_masterCatalog->createNewNonTapeClipGroupAfterClipGroup(rowContainer));
        return;
    }
    // The heading of the groups section is not a clip container, so it needs its own test. No
    // neighbour is given here, unlike the case above.
    if (RQOutlineTopLevelItem::isRoot(rowItem, RQOutlineTopLevelItem::Root::Groups)) {
        selectItemInOutline(m_masterCatalog->createNewNonTapeClipGroup());
        return;
    }
    // A tape, or a clip group inside a tape; a locked one takes no groups.
    const auto container = as<RQVideoClipContainer>(singleSelectedObjectInOutline());
    if (!container || !container->isEditable())
        return;
    auto* sheet = RQWindowController::create<RQNewGroupController>(*this);
    // The sheet is given the selected clips and the target container before it is displayed; the
    // container is the one selected now, not when the sheet is answered.
    sheet->setSelectedVideoClips(selectedVideoClips());
    sheet->setSelectedVideoClipContainer(container);
    sheet->displayNewGroupSheet();
}

void MainWindowController::addNewTapeGroup()
{
    if (!m_masterCatalog)
        return;
    // No sheet is involved: the group is created straight away, and the outline is reloaded
    // afterwards so that it shows the new row.
    m_masterCatalog->createNewVideoSourceGroup();
    reloadOutline();
}

void MainWindowController::addNewSmartGroup()
{
    if (!m_masterCatalog)
        return;
    auto* sheet = RQWindowController::create<RQSmartGroupEditController>(*this);
    // The sheet starts on a group it creates itself, whereas editSmartGroup hands the same
    // controller an existing one. In both cases the group is set up before the sheet is displayed.
    sheet->createAndEditNewSmartClipGroup();
    sheet->displaySheet();
}

void MainWindowController::editSmartGroup()
{
    const auto group = selectedSmartClipGroup();
    if (!group)
        return;
    auto* sheet = RQWindowController::create<RQSmartGroupEditController>(*this);
    sheet->setSmartClipGroup(group);
    sheet->displaySheet();
}

// --- Deleting outline items

bool MainWindowController::deleteSelectedOutlineItem()
{
    // The item is taken now: whatever the outline shows when the sheet is
    // answered, only what the user was asked about is deleted.
    if (const auto tapeGroup = selectedVideoSourceGroup()) {
        // The default group is refused with an explanation, yet the method returns true. The
        // result says that a sheet was put up, not that something was deleted; false means the
        // selection could not be deleted and nothing was shown.
        if (tapeGroup->isDefaultUngroupedGroup()) {
            informBySheet(m_window, platform::tr("Cannot delete 'Ungrouped' tape group"),
                          platform::tr("You can delete any custom tape groups you create but you cannot "
                                       "delete the special 'Ungrouped' tape group."));
            return true;
        }
        if (!tapeGroup->isEditable())
            return false;
        // The lambda holds its own reference to the tape group, so the object stays alive until
        // the sheet is answered, even if the selection has moved on.
        confirmDeletion(m_window, platform::tr("Are you sure?"),
                        platform::tr("Are you sure you want to delete the group named '%@'? This operation "
                                     "cannot be undone.",
                                     {tapeGroup->name()}),
                        [this, tapeGroup] {
                            m_masterCatalog->removeVideoSourceGroup(tapeGroup);
                            // The model changes first, then the tapes section is reloaded, and the
                            // selection handler runs last because the deleted row may have been
                            // the selected one.
                            reloadItemIfItHasRow(RQOutlineTopLevelItem::tapes(), true);
                            outlineSelectionDidChange();
                        });
        return true;
    }
    const ObjectPtr item = singleSelectedObjectInOutline();
    // Tapes and all kinds of clip groups pass this cast. A locked container ends the command here
    // without a sheet.
    const auto container = as<RQVideoClipContainer>(item);
    if (!container || !container->isEditable())
        return false;
    // Tapes are picked out first because they are clip containers as well; without this branch a
    // tape would fall through to the group handling below and be treated as a clip group.
    if (const auto tape = as<RQVideoSource>(item)) {
        confirmDeletion(m_window, platform::tr("Are you sure?"),
                        platform::tr("Are you sure you want to delete the tape named '%@'? This will also "
                                     "move the tape's catalog to the trash. This operation cannot be undone.",
                                     {tape->name()}),
                        [this, tape] {
                            // The tape may have left the catalog while the sheet was open. It is
                            // looked up again by its unique id, and if it is gone the answer has
                            // no effect.
                            if (!m_masterCatalog->videoSourceForUniqueId(tape->globallyUniqueId()))
                                return;
                            m_masterCatalog->removeVideoSource(tape);
                            reloadOutline();
                            outlineSelectionDidChange();
                        });
        return true;
    }
    // Removing a clip group from its tape or parent group can be undone;
    // catalog-wide and smart groups go for good.
    const bool inTape = !container->isNonTapeGroup() && !as<RQSmartClipGroup>(item);
    // The same flag picks the wording here and the way of removal in the callback, so the warning
    // about undo always matches what happens. For a smart group the flag is false: the message
    // warns, and removeSmartGroup is called.
    const QString message =
        inTape ? platform::tr("Are you sure you want to delete the group named '%@'?", {container->name()})
               : platform::tr("Are you sure you want to delete the group named '%@'? This operation cannot "
                              "be undone.",
                              {container->name()});
    // item and container refer to the same object through two types: item is needed to tell a
    // smart group from other groups, container for the removal calls.
    confirmDeletion(m_window, platform::tr("Are you sure?"), message, [this, item, container, inTape] {
        if (!inTape) {
            if (as<RQSmartClipGroup>(item))
                m_masterCatalog->removeSmartGroup(container);
            else
                m_masterCatalog->removeNonTapeClipGroup(container);
            // Both kinds of catalog-wide group are listed under the groups heading, so one reload
            // of that section serves either removal.
            reloadItemIfItHasRow(RQOutlineTopLevelItem::groups(), true);
        } else if (const auto parent = container->parentVideoClipContainer();
                   parent && parent->indexOfClipContainer(container) != RQVideoClipContainer::kNotFound) {
            // Reached only if the group still has a parent and that parent still lists it, so a
            // group detached while the sheet was open is left alone. The undo step is named after
            // the removal, because nameUndoStep needs a step that has already been recorded.
            parent->removeFromClipContainers(container);
            nameUndoStep(undoManager(), "Delete Group");
            updateClipContainerInOutline(std::dynamic_pointer_cast<platform::Object>(parent));
        }
        outlineSelectionDidChange();
    });
    return true;
}

// --- Deleting clip files

void MainWindowController::deleteCompressedClips()
{
    // A copy of the selection is taken so that the count, the message and the deletion all concern
    // the same clips, even if the user selects others before answering.
    const RQVideoClipList clips = m_selectedVideoClips;
    const auto missing = std::count_if(clips.begin(), clips.end(), [](const RQVideoClipPtr& clip) {
        return !RQClipFiles::doesOriginalClipStillExist(*clip);
    });
    QString message;
    // With three clips selected, three missing originals give the first message, none missing the
    // second, and one or two missing the third. Only the wording depends on the count; the user
    // may go ahead in each case.
    if (missing == qsizetype(clips.size()))
        message = platform::tr("None of the selected clip's original DV footage appears to be available. If "
                               "you've already erased the DV footage then you won't be able to recompress.");
    else if (missing == 0)
        message = platform::tr("Since all the original DV footage is available you can recompress again at a "
                               "different compression level. This operation cannot be undone.");
    else
        message = platform::tr("Some of the selected clip's original DV footage appears to be missing. If "
                               "you've already erased the DV footage then you won't be able to recompress.");
    confirmDeletion(m_window, platform::tr("Are you sure you want to delete the compressed clips?"), message,
                    [this, clips] {
                        for (const RQVideoClipPtr& clip : clips)
                            RQClipFiles::deleteCompressedMovieImmediately(clip);
                        // Which commands are enabled depends on whether the selected clips have
                        // compressed files, so the items are checked again once the files have
                        // been dealt with.
                        validateCommands();
                    });
}

void MainWindowController::deleteDVClips()
{
    RQVideoClipList clips;
    // Clips whose original file is already gone are left out, so only those with something to
    // delete reach the callback. If none remain, the question is not asked.
    for (const RQVideoClipPtr& clip : m_selectedVideoClips) {
        if (RQClipFiles::doesOriginalClipStillExist(*clip))
            clips.push_back(clip);
    }
    if (clips.empty())
        return;
    confirmDeletion(
        m_window,
        platform::tr("Are you sure you want to delete the original DV movies for the selected clips?"),
        platform::tr("If you haven't created compressed preview clips yet you won't be able after "
                     "you remove the original DV movies. NOTE: You can only delete movies that were "
                     "captured by Reelquill"),
        [this, clips] {
            for (const RQVideoClipPtr& clip : clips)
                RQClipFiles::deleteOriginalDVClip(clip);
            // The enabled state of the commands also depends on the DV files being present, hence
            // a new check after the deletion.
            validateCommands();
        });
}

void MainWindowController::deleteOriginalCapturedClips()
{
    // Only a video tape qualifies; with another kind of item selected, or no single item, the
    // command ends silently.
    const auto tape = as<RQVideoTape>(singleSelectedObjectInOutline());
    if (!tape)
        return;
    confirmDeletion(
        m_window,
        platform::tr("Are you sure you want to delete the original DV captured clips for this video "
                     "tape? The clips will only be deleted if they were captured using Reelquill. If "
                     "they were imported after being captured via another video editor (iMovie or "
                     "Final Cut) then you need to delete the DV clips manually."),
        platform::tr("This operation cannot be undone."), [this, tape] {
            tape->deleteOriginalCapturedClips();
            validateCommands();
        });
}

// --- Changing clips

void MainWindowController::changeTapeDVLocation()
{
    const auto tape = as<RQVideoTape>(singleSelectedObjectInOutline());
    if (!tape)
        return;
    // A locked tape gets an explanation before any folder is asked for, so the user does not pick
    // one in vain.
    if (!tape->isEditable()) {
        informBySheet(
            m_window, platform::tr("You cannot change the DV location because the tape is locked"),
            platform::tr("You can unlock the video tape by selecting it and viewing the tape in the "
                         "inspector and unchecking the 'Tape Locked' checkbox"));
        return;
    }
    // The tape asked about is the one re-pointed, whatever is selected when
    // the panel ends.
    const QPointer<QMainWindow> window = m_window;
    showFolderPanel(m_window, [this, tape, window](const QString& folder) {
        // A failure can be partial: clips found in the new folder keep their new location while
        // the others stay on the old one. The clip view is therefore refreshed after the catch
        // block, on success and failure alike.
        try {
            tape->changeOriginalDVLocationToPath(folder);
        } catch (const RQVideoSourceChangeDVLocationException& failure) {
            informBySheet(window, failure.reason(),
                          platform::tr("Please verify that all cataloged clips are in the chosen new folder. "
                                       "The clips that were successful now point to the new location. The "
                                       "unsuccessful ones still point to their original location."));
        }
        updateClipView();
    });
}

void MainWindowController::rereadDVMetadata()
{
    const RQVideoClipList clips = m_selectedVideoClips;
    if (clips.empty())
        return;
    RQVideoClipList editable;
    std::copy_if(clips.begin(), clips.end(), std::back_inserter(editable),
                 [](const RQVideoClipPtr& clip) { return clip->isEditable(); });
    // The editable clips are captured by value because this may run from the sheet's answer, after
    // the method has returned and its locals are gone.
    const auto reread = [this, editable] {
        for (const RQVideoClipPtr& clip : editable)
            RQVideoClipMovies::rereadDVClipMetadata(clip);
        // One name is given after the whole loop, when the changes have been recorded; at the top
        // there might be no open step to name.
        nameUndoStep(undoManager(), "Reread DV Metadata");
    };
    // Equal sizes mean that no clip was filtered out, so the work runs at once without a question.
    // With five clips selected and three editable, the sheet reports two that will be skipped, and
    // Continue handles the three.
    if (editable.size() == clips.size()) {
        reread();
        return;
    }
    const RQAlert alert{
        platform::tr("Uneditable clips found"),
        platform::tr(
            "%d of the selected video clips are not editable (the clips are on read-only media or the "
            "tape is marked as not editable). If you continue the operation only editable clips will "
            "be processed",
            {QString::number(clips.size() - editable.size())}),
        {platform::tr("Continue"), platform::tr("Cancel")},
        RQAlert::Style::Warning};
    RQAlertService::shared().beginSheet(alert, m_window, [reread](int button) {
        if (button == RQAlertService::DefaultButton)
            reread();
    });
}

void MainWindowController::generateBiggerClipImages()
{
    const auto tape = selectedVideoSourceOrVideoSourceOfSelectedClipGroup();
    if (!tape)
        return;
    // The preferred size is read once and serves both as the threshold for skipping a clip and as
    // the size asked of the movie.
    const QSize preferred = Prefs::sharedPrefs().preferredClipImageSize();
    for (const RQVideoClipPtr& clip : tape->allClips()) {
        // Width alone decides. With a preferred width of 320, an image 160 wide is made again and
        // one 320 wide is kept; a null image has width 0 and so is made as well.
        if (clip->clipImage().width() >= preferred.width())
            continue;
        if (const RQMoviePtr movie = RQClipMovies::movieToPlayAndIsDV(*clip)) {
            // The old image is replaced only when a frame was really obtained. A clip without a
            // movie, or one whose frame comes back null, keeps the image it has.
            const QImage image = movie->firstFrameImage(preferred);
            if (!image.isNull())
                clip->setClipImage(image);
        }
    }
}

// --- Sorting

void MainWindowController::sortTapesByClipDate()
{
    sortTapes(false);
}

void MainWindowController::sortTapesByName()
{
    sortTapes(true);
}

void MainWindowController::sortTapes(bool byName)
{
    // The scope is looked for from narrow to wide: the selected tape group, then the group that
    // holds the selected tape, then all groups if the tapes heading is selected. If none of these
    // fits, the command beeps and sorts nothing.
    std::shared_ptr<RQVideoSourceGroup> group = selectedVideoSourceGroup();
    if (!group) {
        if (const auto tape = selectedVideoSource())
            group = std::dynamic_pointer_cast<RQVideoSourceGroup>(tape->videoSourceGroup());
    }
    if (group) {
        byName ? group->sortVideoSourcesAscendingByName() : group->sortVideoSourcesAccordingToDate();
    } else if (isTopLevelTapesSelected() && m_masterCatalog) {
        byName ? m_masterCatalog->sortVideoSourcesInAllGroupsAscendingByName()
               : m_masterCatalog->sortVideoSourcesInAllGroupsAccordingToDate();
    } else {
        QApplication::beep();
    }
}

void MainWindowController::sortGroupsByClipDate()
{
    // Any clip container will do here, a tape as well as a group, whereas sortClips insists on a
    // selected video source.
    const auto container = as<RQVideoClipContainer>(singleSelectedObjectInOutline());
    if (!container) {
        QApplication::beep();
        return;
    }
    container->sortGroupsByClipDate();
}

void MainWindowController::sortClipsByImportOrdering()
{
    sortClips(false);
}

void MainWindowController::sortClipsByClipDate()
{
    sortClips(true);
}

void MainWindowController::sortClips(bool byDate)
{
    const auto tape = selectedVideoSource();
    if (!tape) {
        QApplication::beep();
        return;
    }
    // True sorts by clip date and false by import order. The clip view is updated afterwards so
    // that it shows the new order.
    byDate ? tape->sortClipsByClipDate() : tape->sortClipsByImportOrdering();
    updateClipView();
}

// --- Undo and names

void MainWindowController::undo()
{
    // With an empty undo history the command does nothing; redo makes the same check on its own
    // side.
    if (undoManager()->canUndo())
        undoManager()->undo();
}

void MainWindowController::redo()
{
    if (undoManager()->canRedo())
        undoManager()->redo();
}

void MainWindowController::editNameInOutlineView()
{
    // A name can be edited only when exactly one row is selected; with none or several the command
    // is ignored.
    if (m_outline && m_outline->selectedRows().size() == 1)
        m_outline->editNameOfSelectedRow();
}
