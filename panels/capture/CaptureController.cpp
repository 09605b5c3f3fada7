/*
 * Runs the shared capture window and turns finished files into clips of one tape. captureVideo
 * checks the tape and the folder, hands the tape over and shows the window. The grabber asks
 * grabberNewFile for a path and reports the file when it is done; the resulting clip waits in
 * _capturedClips, whose order is also the row order of the table. Saving of the tape is suspended
 * when a recording starts and resumed by whichever end comes first. Closing ends the grab and then
 * lets _saveCapturedClipsToTape hand the waiting clips over.
 */
#include "panels/capture/CaptureController.h"

#include "KQ/KQGrabberController.h"
#include "catalog/display/RQVideoClipExporting.h"
#include "catalog/model/RQVideoClip.h"
#include "catalog/model/RQVideoTape.h"
#include "catalog/support/Prefs.h"
#include "catalog/support/RQLogger.h"
#include "panels/capture/CaptureHelper.h"
#include "panels/capture/KQGrabberView.h"
#include "panels/capture/RQCapturedClipsTableView.h"
#include "panels/inspector/RQInspectorController.h"
#include "platform/Localization.h"
#include "widgets/RQAlertService.h"
#include "widgets/RQVideoClipListModel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// File paths are fetched in batches of this size; a request beyond the batch fetches the next one.
constexpr int PathsPerBatch = 100;

// Returned by reference, so that creation, release and the destructor can all write the one
// pointer.
CaptureController*& sharedPointer()
{
    static CaptureController* controller = nullptr;
    return controller;
}

// The cast holds because buildInterface is the only caller and passes a CaptureController.
bool buildCaptureWindow(RQWindowController& owner)
{
    auto& controller = static_cast<CaptureController&>(owner);
    auto* window = new QWidget(nullptr, Qt::Window);
    window->resize(900, 520);
    auto* columns = new QHBoxLayout(window);
    auto* left = new QVBoxLayout;
    controller.buildCommonInterface(window, left);
    columns->addLayout(left, 3);

    CaptureController::ClipOutlets& o = controller.clipOutlets();
    auto* right = new QVBoxLayout;
    o.capturedClipsTV = new RQCapturedClipsTableView(window);
    o.clipImage = new QLabel(window);
    o.clipImage->setFixedSize(160, 120);
    o.clipSizeTF = new QLabel(window);
    o.dateRecordedTF = new QLabel(window);
    right->addWidget(o.capturedClipsTV, 1);
    right->addWidget(o.clipImage);
    right->addWidget(o.clipSizeTF);
    right->addWidget(o.dateRecordedTF);
    columns->addLayout(right, 2);
    controller.setWindow(window);
    return true;
}

} // namespace

bool CaptureController::buildInterface()
{
    return buildCaptureWindow(*this);
}

CaptureController& CaptureController::sharedCaptureController()
{
    if (!sharedPointer())
        sharedPointer() = RQWindowController::create<CaptureController>();
    return *sharedPointer();
}

CaptureController* CaptureController::existingSharedCaptureController()
{
    return sharedPointer();
}

// The pointer is emptied before the delete runs, so nothing can fetch the controller through it
// during its destruction.
void CaptureController::releaseSharedCaptureController()
{
    delete std::exchange(sharedPointer(), nullptr);
}

void CaptureController::captureVideo(const std::shared_ptr<RQVideoTape>& tape, QWidget* mainWindow)
{
    if (!tape)
        return;
    if (!tape->isEditable()) {
        RQAlert alert;
        alert.title = platform::tr("Video tape is locked");
        alert.message =
            platform::tr("You cannot capture or import into a tape that has been locked. You can "
                         "unlock it by selecting the tape, displaying the inspector and clicking on "
                         "'Tape Locked'.");
        alert.buttons = {platform::tr("OK")};
        RQAlertService::shared().runAlert(alert);
        return;
    }
    CaptureHelper& helper = CaptureHelper::sharedCaptureHelper();
    // The drive test comes first: when the removable drive is missing, no attempt is made to
    // create the folder. The shared controller is fetched, and if need be created, only after both
    // tests pass.
    if (!helper.captureFolderPathIsOnRemovableDriveAndNotAvailable() &&
        helper.createCaptureFolderPathForVideoTape(*tape)) {
        CaptureController& controller = sharedCaptureController();
        // The tape goes in before the window is displayed, so the window opens with that tape's
        // title and status text.
        controller.setVideoTape(tape);
        controller.displayCaptureWindow();
        return;
    }
    RQAlert alert;
    alert.title = platform::tr("Could not create folder for capturing video");
    alert.message =
        platform::tr("Please verify that the folder '%1' exists and you have permission to write "
                     "there. If it is located on a removable drive then please connect it and try "
                     "again.")
            .arg(helper.userDisplayableCaptureFolderPath());
    alert.buttons = {platform::tr("OK")};
    alert.style = RQAlert::Style::Informational;
    RQAlertService::shared().beginSheet(alert, mainWindow, [](int) {});
}

// The application object is the parent, so it deletes the controller at exit if nobody has
// released it before.
CaptureController::CaptureController() : AbstractCaptureController(qApp) {}

CaptureController::~CaptureController()
{
    // A tape must not be left with its saving suspended once the controller that suspended it is
    // gone.
    resumeSaving();
    // Covers deletion by the parent, where releaseSharedCaptureController has not emptied the
    // pointer.
    if (sharedPointer() == this)
        sharedPointer() = nullptr;
}

void CaptureController::init()
{
    AbstractCaptureController::init();
    m_prefsObserver = platform::NotificationCenter::defaultCenter().addObserver(
        PrefsValue::DidChangeNotification,
        [this](const platform::Notification& notice) { _preferencesChanged(notice); });
}

void CaptureController::windowDidLoad()
{
    AbstractCaptureController::windowDidLoad();
    // The waiting clips in the order they were finished; the name is edited in place.
    m_model = new RQVideoClipListModel(this);
    m_model->setColumns({{Qt::DisplayRole, platform::tr("Name"), true},
                         {RQVideoClipListModel::TimecodeInRole, platform::tr("Timecode In")},
                         {RQVideoClipListModel::TimecodeOutRole, platform::tr("Timecode Out")},
                         {RQVideoClipListModel::DurationRole, platform::tr("Duration")},
                         {RQVideoClipListModel::RecordingDateRole, platform::tr("Date Recorded")}});
    m_model->setClips(_capturedClips);
    RQCapturedClipsTableView* table = m_clipOutlets.capturedClipsTV;
    // setModel gives the view a new selection model, so the connection below has to come after it.
    table->setModel(m_model);
    connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { selectionChanged(); });
    // setVideoTape may have run before the window was loaded, when its updates had no effect;
    // these two calls catch up.
    updateTexts();
    _updateClipUI();
}

bool CaptureController::isWindowVisible() const
{
    return isWindowLoaded() && const_cast<CaptureController*>(this)->window()->isVisible();
}

void CaptureController::updateTexts()
{
    if (!isWindowLoaded())
        return;
    window()->setWindowTitle(windowTitleForFolder());
    if (m_outlets.grabberStatusTF && _capturingVideoTape)
        m_outlets.grabberStatusTF->setText(
            platform::tr("Capturing into tape '%1'").arg(_capturingVideoTape->name()));
}

// A null tape leaves the current one in place and just refreshes the window. The same tape again
// keeps its path batch and index, so paths already handed out are not offered a second time.
void CaptureController::setVideoTape(const std::shared_ptr<RQVideoTape>& tape)
{
    if (tape && tape != _capturingVideoTape) {
        _capturingVideoTape = tape;
        _captureClipPaths = CaptureHelper::sharedCaptureHelper().nextClipPathsForVideoTape(
            *tape, PathsPerBatch, captureFolder());
        _currentClipPathIndex = 0;
    }
    _reloadClipsRetainSelection();
    updateTexts();
    _updateClipUI();
}

// Same condition as the one that disables the close button, applied to closing the window itself.
bool CaptureController::windowShouldClose(QWidget*)
{
    return !_isPlaying && !_isImporting;
}

void CaptureController::windowWillClose(QWidget* w)
{
    // The grab ends first, so a file its end finishes joins the tape too.
    AbstractCaptureController::windowWillClose(w);
    _saveCapturedClipsToTape();
}

void CaptureController::endCaptureAndSaveClips()
{
    // As when the window closes: the grab ends first, so the file its end
    // finishes joins the tape too.
    endGrab();
    _saveCapturedClipsToTape();
}

// The base hides the window and ends the grab first, so a file finished by that end is already in
// the list when the clips are saved.
void CaptureController::closeButtonClicked()
{
    AbstractCaptureController::closeButtonClicked();
    _saveCapturedClipsToTape();
}

void CaptureController::suspendSaving()
{
    // The flag keeps disable and enable calls on the tape paired, however often a recording is
    // started.
    if (m_savingSuspended || !_capturingVideoTape)
        return;
    _capturingVideoTape->disableSaveOnDidChange();
    m_savingSuspended = true;
}

void CaptureController::resumeSaving()
{
    if (!m_savingSuspended)
        return;
    // Cleared before the tape is called, so a nested call returns at once. Several ends of a
    // recording may each call this, and only the first has an effect.
    m_savingSuspended = false;
    if (_capturingVideoTape)
        _capturingVideoTape->enableSaveOnDidChangeAndSave(true);
}

void CaptureController::record()
{
    m_outlets.tabView->setCurrentIndex(1);
    // Set once and then reused, so clips of later recordings carry the same import date.
    if (!_importDate.isValid())
        _importDate = QDateTime::currentDateTime();
    if (!_isImporting) {
        // Suspended before the recording starts, so clips added during it do not each save the
        // tape. _isImporting is not set here: the button shows as recording only when updateState
        // brings the grabber's report.
        suspendSaving();
        _grabberController->activate();
        _grabberController->record();
        volumeChanged();
    } else {
        _grabberController->stopRecording();
        _isImporting = false;
        resumeSaving();
        // A folder change that arrived during the recording is applied now. _updateCaptureFolder
        // tests no flag itself, so it must not run earlier.
        if (!_newCaptureFolder.isEmpty())
            _updateCaptureFolder();
    }
    updateUIForChanges();
}

QString CaptureController::grabberNewFile(KQGrabberController&, const QString&)
{
    if (!_capturingVideoTape)
        return {};
    // With a batch of 100 paths, requests 1 to 100 use indexes 0 to 99; request 101 finds index
    // 100, fetches a new batch and starts at 0 again.
    if (_currentClipPathIndex >= _captureClipPaths.size()) {
        _captureClipPaths = CaptureHelper::sharedCaptureHelper().nextClipPathsForVideoTape(
            *_capturingVideoTape, PathsPerBatch, captureFolder());
        _currentClipPathIndex = 0;
    }
    // value gives an empty string if the helper returned no paths, where indexing would be out of
    // range.
    return _captureClipPaths.value(_currentClipPathIndex++);
}

void CaptureController::addCapturedClip(const QString& path, const QVariantMap& fileInfo)
{
    if (!_importDate.isValid())
        _importDate = QDateTime::currentDateTime();
    if (!_capturingVideoTape)
        return;
    auto clip = _capturingVideoTape->prepareToAddCapturedClipFromPath(path, _importDate, fileInfo);
    // Done before the clip is tested, so the file gets its type even when the tape refuses it.
    setTypeCodeForPath(path);
    if (!clip)
        return; // the tape was locked meanwhile; the file stays in the capture folder
    _capturedClips.push_back(clip);
    _listenForChangesForClip(clip);
    _reloadClipsRetainSelection();
}

void CaptureController::grabberFinishedWithFile(KQGrabberController&, const QString& path,
                                                const QVariantMap& fileInfo)
{
    addCapturedClip(path, fileInfo);
}

void CaptureController::grabberFinished(KQGrabberController&, const QString& path,
                                        const QVariantMap& fileInfo)
{
    // The last file may arrive here instead of in grabberFinishedWithFile. It is added before
    // saving resumes, so the save that follows can include it.
    if (!path.isEmpty())
        addCapturedClip(path, fileInfo);
    // Every stop resumes saving, also one that finished no file.
    resumeSaving();
}

void CaptureController::grabberFailedWithFile(KQGrabberController& controller, const QString& path,
                                              const QString& reason)
{
    AbstractCaptureController::grabberFailedWithFile(controller, path, reason);
    // A failure also ends the suspension, otherwise the tape could stay unsaved after it.
    resumeSaving();
}

void CaptureController::_saveCapturedClipsToTape()
{
    if (!_capturingVideoTape) {
        _capturedClips.clear();
        _reloadClipsRetainSelection();
        return;
    }
    // The tape is saved once on either path: resumeSaving saves as it lifts the suspension, and
    // save does so when there was none.
    if (m_savingSuspended)
        resumeSaving();
    else
        _capturingVideoTape->save();
    // The list is emptied before the clips are finished. Their observers are still registered in
    // the loop, and a change notice then reloads from the empty list instead of one that is being
    // worked through.
    const auto clips = std::exchange(_capturedClips, {});
    for (const auto& clip : clips) {
        QString error;
        _capturingVideoTape->finishAddingCapturedClip(clip, &error);
        _stopListeningForChangesForClip(clip);
    }
    _reloadClipsRetainSelection();
}

void CaptureController::_reloadClipsRetainSelection()
{
    if (!m_model)
        return;
    RQCapturedClipsTableView* table = m_clipOutlets.capturedClipsTV;
    // Replacing the clips would disturb a name being typed, so the table keeps its old rows until
    // a later reload.
    if (table->isEditingCell())
        return;
    // The selection is kept by row number, which works because new clips are appended. If rows 1
    // and 4 were selected and 3 clips remain, only row 1 is selected again.
    QList<int> rows;
    for (const QModelIndex& index : table->selectionModel()->selectedRows())
        rows << index.row();
    m_model->setClips(_capturedClips);
    for (const int row : rows)
        if (row < m_model->rowCount())
            table->selectionModel()->select(m_model->index(row, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

std::vector<std::shared_ptr<RQVideoClip>> CaptureController::_selectedClips() const
{
    std::vector<std::shared_ptr<RQVideoClip>> clips;
    if (!m_model)
        return clips;
    // Rows index straight into _capturedClips. The table may still show more rows than the list
    // holds, since a reload is skipped during editing, hence the bounds test.
    for (const QModelIndex& index : m_clipOutlets.capturedClipsTV->selectionModel()->selectedRows())
        if (index.row() < static_cast<int>(_capturedClips.size()))
            clips.push_back(_capturedClips[index.row()]);
    return clips;
}

std::vector<platform::ObjectPtr> CaptureController::objectsToInspect() const
{
    const auto clips = _selectedClips();
    return {clips.begin(), clips.end()};
}

void CaptureController::selectionChanged()
{
    _updateClipUI();
    if (RQInspectorController* inspector = RQInspectorController::existingSharedController())
        inspector->inspectObjects(objectsToInspect(), QStringLiteral("capturing"));
}

// Keyed by the clip's address, so listening to the same clip again replaces its token. An edit of
// a clip comes back through this notice and refreshes the table.
void CaptureController::_listenForChangesForClip(const std::shared_ptr<RQVideoClip>& clip)
{
    m_clipObservers[clip.get()] = platform::NotificationCenter::defaultCenter().addObserver(
        clip->didChangeNotificationName(),
        [this](const platform::Notification&) { _reloadClipsRetainSelection(); }, clip);
}

void CaptureController::_stopListeningForChangesForClip(const std::shared_ptr<RQVideoClip>& clip)
{
    m_clipObservers.erase(clip.get());
}

void CaptureController::_updateClipUI()
{
    if (!m_clipOutlets.clipSizeTF)
        return;
    const auto clips = _selectedClips();
    // Details are shown for exactly one selected clip; none or several blank the fields.
    if (clips.size() == 1) {
        m_clipOutlets.clipSizeTF->setText(RQVideoClipExporting::originalDVSizeString(*clips.front()));
        m_clipOutlets.dateRecordedTF->setText(RQVideoClipExporting::dateRecordedString(*clips.front()));
        return;
    }
    m_clipOutlets.clipImage->clear();
    m_clipOutlets.clipSizeTF->clear();
    m_clipOutlets.dateRecordedTF->clear();
}

void CaptureController::_preferencesChanged(const platform::Notification& notice)
{
    if (notice.value.toString() != PrefsKey::CaptureFolderPath)
        return;
    if (!_isImporting) {
        _updateCaptureFolder();
        return;
    }
    // Works as a marker that a change is waiting; the folder itself is read again later. If the
    // setting goes from A to B and back to A while recording into A, the marker still holds B, but
    // _updateCaptureFolder then reads A and changes nothing.
    if (Prefs::sharedPrefs().captureFolderPath() != captureFolder())
        _newCaptureFolder = Prefs::sharedPrefs().captureFolderPath();
}

void CaptureController::_updateCaptureFolder()
{
    _newCaptureFolder.clear();
    const QString folder = Prefs::sharedPrefs().captureFolderPath();
    if (folder == captureFolder())
        return;
    // The folder in the new place is created first. If that fails, the old folder and its
    // remaining paths stay in use.
    if (_capturingVideoTape && !CaptureHelper::sharedCaptureHelper().createCaptureFolderPathForVideoTape(
                                   *_capturingVideoTape, folder)) {
        RQLogger::appendln(QStringLiteral(
            "Did not switch capture folders because the capture folder could not be written to."));
        return;
    }
    // From here folder, paths and index change together: the old batch was made for the old
    // folder. The title is built from the folder, so updateTexts comes last.
    setCaptureFolder(folder);
    if (_capturingVideoTape)
        _captureClipPaths = CaptureHelper::sharedCaptureHelper().nextClipPathsForVideoTape(
            *_capturingVideoTape, PathsPerBatch, folder);
    _currentClipPathIndex = 0;
    updateTexts();
}
