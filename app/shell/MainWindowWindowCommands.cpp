// The main window's commands that hand the selection to the windows of other
// parts, open the movie viewer in the clip area, or forward to the current
// clip-area controller; and the one dispatch by action name that the clip
// area's context menu uses.
#include "app/shell/MainWindowController.h"

#include "app/cliparea/RQMovieViewerClipViewController.h"
#include "app/cliparea/RQVideoClipMatrix.h"
#include "app/cliparea/VideoClipViewController.h"
#include "app/shell/RQOutputCommands.h"
#include "catalog/model/RQVideoClip.h"
#include "catalog/model/RQVideoSource.h"
#include "catalog/model/RQVideoTape.h"
#include "catalog/support/Prefs.h"
#include "catalog/support/RQLogger.h"
#include "panels/capture/CaptureController.h"
#include "platform/Localization.h"
#include "widgets/RQAlertService.h"
#include "widgets/RQCollapsibleSplitView.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDebug>
#include <QEvent>
#include <QHash>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

#include <functional>

namespace {

// The clip's fields, one per line, for the Debug menu's dump.
QString debugInfoString(const RQVideoClip& clip)
{
    const auto yesNo = [](bool value) { return value ? QStringLiteral("YES") : QStringLiteral("NO"); };
    // A clip may lack either timecode; the dump then prints "none".
    const auto timecode = [](const std::optional<RQTimecode>& value) {
        return value ? value->timecodeString() : QStringLiteral("none");
    };
    QStringList lines;
    lines << QStringLiteral("name: %1").arg(clip.name())
          << QStringLiteral("duration: %1 s").arg(clip.durationInSeconds())
          << QStringLiteral("date recorded: %1").arg(clip.dateRecorded().toString(Qt::ISODate))
          << QStringLiteral("date came from DV footage: %1").arg(yesNo(clip.dateCameFromDVFootage()))
          << QStringLiteral("clip number: %1").arg(clip.filesystemName())
          << QStringLiteral("timecode in: %1").arg(timecode(clip.timecodeIn()))
          << QStringLiteral("timecode out: %1").arg(timecode(clip.timecodeOut()))
          << QStringLiteral("original path: %1").arg(clip.pathToOriginalClip())
          << QStringLiteral("has been split: %1").arg(yesNo(clip.hasBeenSplit()))
          << QStringLiteral("offset: %1, duration in movie time: %2")
                 .arg(clip.offset())
                 .arg(clip.durationInMovieTime())
          << QStringLiteral("offset in frames: %1, duration in frames: %2")
                 .arg(clip.offsetInFrames())
                 .arg(clip.durationInFrames())
          << QStringLiteral("import ordering: %1").arg(clip.importOrdering())
          << QStringLiteral("anamorphic: %1").arg(yesNo(clip.isAnamorphic()));
    // The final line break keeps the blocks of several clips apart, as the dump appends them one
    // after another.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// A text field with the keyboard takes Select All itself, as it would
// before the window's command.
bool selectAllInFocusedText()
{
    // With no focus this is null, the casts give null too, and the result is false.
    QWidget* focus = QApplication::focusWidget();
    // The three text classes share no common selectAll in Qt, so each is tried in turn; subclasses
    // match as well.
    if (auto* line = qobject_cast<QLineEdit*>(focus)) {
        line->selectAll();
        return true;
    }
    if (auto* text = qobject_cast<QTextEdit*>(focus)) {
        text->selectAll();
        return true;
    }
    if (auto* plain = qobject_cast<QPlainTextEdit*>(focus)) {
        plain->selectAll();
        return true;
    }
    return false;
}

// A notice with a single OK button; captureVideo ignores the answer.
RQAlert lockedTapeAlert()
{
    return RQAlert{platform::tr("Video tape is locked"),
                   platform::tr("You cannot capture or import into a tape that has been locked. You can "
                                "unlock it by selecting the tape, displaying the inspector and clicking on "
                                "'Tape Locked'."),
                   {platform::tr("OK")},
                   RQAlert::Style::Informational};
}

// Runs `changed` when the watched window shows or hides.
class VisibilityWatcher : public QObject {
public:
    // The watched window is also the parent, so the watcher is deleted with it and needs no owner
    // of its own.
    VisibilityWatcher(QWidget* watched, std::function<void()> changed)
        : QObject(watched), m_changed(std::move(changed))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
            m_changed();
        // Only observes: the event goes on to the base filter and is not swallowed here.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_changed;
};

} // namespace

// Starts a capture into the one tape selected in the outline. The checks run from general to
// specific: a video source, then editable, then a tape.
void MainWindowController::captureVideo()
{
    const auto source = std::dynamic_pointer_cast<RQVideoSource>(singleSelectedObjectInOutline());
    if (!source)
        return;
    // Tested before the tape cast, so a locked source of another kind also brings up the sheet.
    if (!source->isEditable()) {
        RQAlertService::shared().beginSheet(lockedTapeAlert(), mainWindow(), [](int) {});
        return;
    }
    const auto tape = std::dynamic_pointer_cast<RQVideoTape>(source);
    if (!tape) {
        qInfo().noquote() << QStringLiteral("Need to select a tape before capture video");
        return;
    }
    // The capture window's entry makes the tape's capture folder, or shows
    // the sheet that says why it cannot.
    CaptureController::captureVideo(tape, mainWindow());
    // Comes after the call that opens capture, because the shared controller and its window may
    // not exist before it.
    watchCaptureWindow();
}

void MainWindowController::watchCaptureWindow()
{
    // Capture is disabled while the capture window shows.
    CaptureController* capture = CaptureController::existingSharedCaptureController();
    // Without a loaded window there is nothing to watch, and the commands are left as they are.
    if (!capture || !capture->isWindowLoaded())
        return;
    QWidget* window = capture->window();
    const QString watcherName = QStringLiteral("mainWindowCommandsWatcher");
    // The watcher is found again by its name among the window's direct children, so repeated
    // captures do not stack up several filters on one window.
    if (!window->findChild<QObject*>(watcherName, Qt::FindDirectChildrenOnly)) {
        // The watcher lives as long as the capture window, which may outlast this controller; the
        // guarded pointer then turns null and the callback does nothing.
        const QPointer<MainWindowController> self(this);
        auto* watcher = new VisibilityWatcher(window, [self] {
            if (self)
                self->validateCommands();
        });
        watcher->setObjectName(watcherName);
    }
    // The window may have been shown before the watcher was installed, so that first change is
    // handled here.
    validateCommands();
}

void MainWindowController::exportSelection()
{
    // The output commands pass the controller itself on, so RQOutputCommands can read the
    // selection from it.
    RQOutputCommands::exportSelection(*this);
}

void MainWindowController::burnDisc()
{
    RQOutputCommands::burnDisc(*this);
}

void MainWindowController::showEyeMovieEventGenerator()
{
    RQOutputCommands::showIMovieEvents(*this);
}

void MainWindowController::showPrintWindow()
{
    RQOutputCommands::printSelection(*this);
}

void MainWindowController::openMovieViewerForClips()
{
    // The flags ask for DV and for compressed footage. This command sets neither, and the two
    // commands below set one each.
    openSelectedClipsInMovieViewer(false, false, nullptr);
}

void MainWindowController::openDVMovieViewerForClips()
{
    openSelectedClipsInMovieViewer(true, false, nullptr);
}

void MainWindowController::openCompressedMovieViewerForClips()
{
    openSelectedClipsInMovieViewer(false, true, nullptr);
}

// Shared by the three play commands. It opens the selected clips in the movie viewer and puts the
// viewer into the clip area only once the clips are open.
void MainWindowController::openSelectedClipsInMovieViewer(bool needsDV, bool needsCompressed,
                                                          const RQVideoClipContainerPtr& container)
{
    const RQVideoClipList clips = selectedVideoClips();
    if (clips.empty())
        return;
    // The viewer builds the movie and tells the user when there is none.
    auto* viewer = dynamic_cast<RQMovieViewerClipViewController*>(m_movieViewerClipViewController.get());
    // When opening fails the clip area keeps its present controller, so the user does not end up
    // with an empty viewer.
    if (!viewer || !viewer->openClips(clips, container, needsDV, needsCompressed))
        return;
    setupClipViewController(viewer);
}

// Offers the command from the innermost target outwards: a focused text field, then a clip matrix
// around the focus, then the current clip-area controller. The first that takes it ends the
// search.
void MainWindowController::selectAll()
{
    if (selectAllInFocusedText())
        return;
    // A clip matrix or a table with the keyboard selects its own items.
    QWidget* focus = QApplication::focusWidget();
    // The focus may lie on a child of the matrix, so the parents are walked up as far as the main
    // window.
    for (QWidget* widget = focus; widget && widget != m_window; widget = widget->parentWidget()) {
        if (auto* matrix = qobject_cast<RQVideoClipMatrix*>(widget)) {
            matrix->selectAll();
            return;
        }
    }
    if (m_currentClipViewController)
        m_currentClipViewController->selectAll();
}

void MainWindowController::printClipView()
{
    // Printing is left to whichever controller fills the clip area; with none there, nothing
    // happens.
    if (m_currentClipViewController)
        m_currentClipViewController->print();
}

void MainWindowController::revealDVClipInFinder()
{
    // The clip browser and the movie viewer each have their own version of this command. With
    // another controller in the clip area, such as the message view, nothing happens.
    if (auto* clips = dynamic_cast<VideoClipViewController*>(m_currentClipViewController))
        clips->revealDVClipInFinder();
    else if (auto* viewer = dynamic_cast<RQMovieViewerClipViewController*>(m_currentClipViewController))
        viewer->revealDVClipInFinder();
}

void MainWindowController::revealCompressedClipInFinder()
{
    // Chooses its target in the same way as revealDVClipInFinder.
    if (auto* clips = dynamic_cast<VideoClipViewController*>(m_currentClipViewController))
        clips->revealCompressedClipInFinder();
    else if (auto* viewer = dynamic_cast<RQMovieViewerClipViewController*>(m_currentClipViewController))
        viewer->revealCompressedClipInFinder();
}

void MainWindowController::splitAtFront()
{
    // Splitting needs a current frame, so it works only while the movie viewer is the current
    // controller.
    if (auto* viewer = dynamic_cast<RQMovieViewerClipViewController*>(m_currentClipViewController))
        viewer->splitAtFront();
}

bool MainWindowController::clipAreaCanSplitAtFront() const
{
    const auto* viewer = dynamic_cast<const RQMovieViewerClipViewController*>(m_currentClipViewController);
    // Also false when another controller fills the clip area, which matches the case where
    // splitAtFront does nothing.
    return viewer && viewer->canSplitAtFront();
}

void MainWindowController::debugDumpSelectedClipInfo()
{
    if (m_selectedVideoClips.empty()) {
        RQLogger::appendln(QStringLiteral("No video clips selected"));
        return;
    }
    // Writes one block of lines for each clip, in selection order.
    for (const auto& clip : m_selectedVideoClips)
        RQLogger::appendString(debugInfoString(*clip));
}

// Runs a command by its action name, first from a fixed table and then through the registered menu
// items. The result tells whether the name was known and not whether the command ran: a known
// command that its rule forbids still gives true.
bool MainWindowController::performCommand(const QString& action)
{
    using Command = std::function<void(MainWindowController&)>;
    // Built once on the first call and shared, so entries take the controller as argument and
    // their methods may need no other. Actions passed to addItems must be listed here: those items
    // call performCommand when triggered, and an unlisted name that reached such an item below
    // would trigger it again without end.
    static const QHash<QString, Command> commands = {
        {QStringLiteral("importClips:"), &MainWindowController::importClips},
        {QStringLiteral("archiveClipsInVideoSource:"), &MainWindowController::compressClips},
        {QStringLiteral("captureVideo:"), &MainWindowController::captureVideo},
        {QStringLiteral("export:"), &MainWindowController::exportSelection},
        {QStringLiteral("burnDisc:"), &MainWindowController::burnDisc},
        {QStringLiteral("showEyeMovieEventGenerator:"), &MainWindowController::showEyeMovieEventGenerator},
        {QStringLiteral("showPrintWindow:"), &MainWindowController::showPrintWindow},
        {QStringLiteral("changeDateRecordedDates:"), &MainWindowController::changeDateRecorded},
        {QStringLiteral("toggleInspector:"), &MainWindowController::toggleInspector},
        {QStringLiteral("openMovieViewerForClips:"), &MainWindowController::openMovieViewerForClips},
        {QStringLiteral("openDVMovieViewerForClips:"), &MainWindowController::openDVMovieViewerForClips},
        {QStringLiteral("openCompressedMovieViewerForClips:"),
         &MainWindowController::openCompressedMovieViewerForClips},
        {QStringLiteral("selectAll:"), &MainWindowController::selectAll},
        {QStringLiteral("print:"), &MainWindowController::printClipView},
        {QStringLiteral("revealDVClipInFinder:"), &MainWindowController::revealDVClipInFinder},
        {QStringLiteral("revealCompressedClipInFinder:"),
         &MainWindowController::revealCompressedClipInFinder},
        {QStringLiteral("splitAtFront:"), &MainWindowController::splitAtFront},
        {QStringLiteral("_debugDumpSelectedClipInfo:"), &MainWindowController::debugDumpSelectedClipInfo},
        // The clip menu's catalog commands.
        {QStringLiteral("deleteCompressedClips:"), &MainWindowController::deleteCompressedClips},
        {QStringLiteral("deleteDVClips:"), &MainWindowController::deleteDVClips},
    };
    const auto command = commands.constFind(action);
    if (command != commands.constEnd()) {
        // A command that may not run now does nothing, as its disabled item would.
        if (RQCommandRules::validateMenuItem(action, commandSelection()))
            (*command)(*this);
        return true;
    }
    // The others: the main menu's item of that action (the catalog commands).
    for (const auto& [name, item] : m_commandItems) {
        // Items that have become null are skipped, and the first live one with the name decides.
        if (name == action && item) {
            if (item->isEnabled())
                item->trigger();
            return true;
        }
    }
    // The name is neither in the table nor among the menu items, and nothing has run.
    return false;
}

void MainWindowController::changedClipDisplayMode(int tag)
{
    // The tags are 0 for icons and 1 for details, as in the View menu; other values are ignored.
    if (tag != 0 && tag != 1)
        return;
    const QString mode = tag == 0 ? PrefsValue::IconDisplayMode : PrefsValue::DetailDisplayMode;
    // The movie viewer covers the clip browser, so choosing a mode must also be able to lead back
    // from it.
    const bool showingMovieViewer =
        m_currentClipViewController && m_currentClipViewController == m_movieViewerClipViewController.get();
    // With icons as the preference, tag 0 does nothing in the browser, but while the movie viewer
    // shows it goes on and brings the browser back.
    if (Prefs::sharedPrefs().clipDisplayMode() == mode && !showingMovieViewer)
        return;
    // The clip browser follows the preference's notice.
    Prefs::sharedPrefs().setClipDisplayMode(mode);
    // The controller for the new mode is chosen first, so that the container update below reaches
    // it and not the former one.
    chooseAndSetupCurrentClipViewController();
    updateClipViewWithNewClipContainer();
}

// Opens or closes the keyword pane. Nothing happens when the split view cannot collapse or the
// pane is not found.
void MainWindowController::toggleKeywords()
{
    auto* split = qobject_cast<RQCollapsibleSplitView*>(m_tapeKeywordSplitView.data());
    const int index = keywordPaneIndex();
    if (!split || index < 0)
        return;
    split->setSubviewCollapsedAnimated(index, !split->isSubviewCollapsed(index));
    // Refreshes the title right after the request; the split view's own signal refreshes it again
    // when it reports the change.
    updateMenuItemStates();
}
