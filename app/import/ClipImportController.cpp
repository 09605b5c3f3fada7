/*
 * Takes an import from chosen paths to a finished run into one tape. The paths are sorted into a
 * folder, a list of files or an iMovie project; then the sheet opens, and its Import button hands
 * paths and options to an importer that runs on a detached thread. The importer reports through
 * listener calls, which answer from the shared cancel flag and queue their widget work on the main
 * thread. A last queued step closes the sheet and either shows the collected errors or releases
 * the controller. The tape must be set before startImporting.
 */
#include "app/import/ClipImportController.h"

#include "platform/Assert.h"

#include "app/import/ClipImportOpenPanel.h"
#include "app/import/ClipImportWindow.h"
#include "app/shell/MainWindowController.h"
#include "app/shell/RQWorkerRegistry.h"
#include "catalog/model/RQVideoSource.h"
#include "catalog/model/RQVideoTape.h"
#include "catalog/support/Prefs.h"
#include "catalog/support/RQLogger.h"
#include "media/RQClipImporter.h"
#include "platform/Localization.h"
#include "platform/PropertyList.h"
#include "widgets/RQAlertService.h"
#include "widgets/RQHelp.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>

#include <exception>
#include <thread>

namespace {

ClipImportController::OpenPanelRunner& openPanelRunner()
{
    static ClipImportController::OpenPanelRunner runner;
    return runner;
}

// What a project file shows within its first bytes; the property-list form
// is read whole only up to a size no project reaches, so a large movie
// chosen alone is never read into memory.
constexpr qint64 ProjectHeadBytes = 64 * 1024;
constexpr qint64 ProjectPropertyListMaxBytes = 16 * 1024 * 1024;

} // namespace

ClipImportController::OpenPanelRunner ClipImportController::setOpenPanelRunner(OpenPanelRunner runner)
{
    return std::exchange(openPanelRunner(), std::move(runner));
}

void ClipImportController::importFilesIntoTape(MainWindowController& mainWindowController,
                                               const std::shared_ptr<RQVideoTape>& tape,
                                               const QStringList& paths)
{
    auto* controller = create<ClipImportController>(mainWindowController);
    controller->setVideoSourceForImporting(tape);
    // A refused selection (folders among several items) starts nothing.
    if (!controller->setFilesToImport(paths)) {
        // startImporting is not reached on this path, so the controller is released here;
        // otherwise it would stay alive with nobody holding it.
        controller->releaseTopLevelResources();
        return;
    }
    controller->startImporting();
}

ClipImportController::ClipImportController(MainWindowController& mainWindowController)
    : m_mainWindowController(&mainWindowController)
{
}

// m_errorsWindow is a QPointer, so data() is null if the sheet has already gone with its parent,
// and deleting null does nothing.
ClipImportController::~ClipImportController()
{
    // The import sheet is the base's window, deleted by it.
    delete m_errorsWindow.data();
}

void ClipImportController::setVideoSourceForImporting(const std::shared_ptr<RQVideoSource>& tape)
{
    m_videoSourceForImporting = tape;
}

QWidget* ClipImportController::mainWindow() const
{
    return m_mainWindowController ? m_mainWindowController->mainWindow() : nullptr;
}

bool ClipImportController::isIMovieProjectFile(const QString& path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(ProjectHeadBytes);
    if (head.contains("iMovie Project File"))
        return true;
    const bool looksLikePropertyList = head.startsWith("bplist") || head.contains("<plist");
    if (!looksLikePropertyList || file.size() > ProjectPropertyListMaxBytes)
        return false;
    // The first read left the position after the head, so readAll returns just the rest: a 100 KB
    // property list is 64 KB of head plus 36 KB read here.
    const QVariant root = platform::PropertyList::read(head + file.readAll());
    return root.typeId() == QMetaType::QVariantMap && root.toMap().contains(QStringLiteral("videoClips"));
}

QString ClipImportController::iMovieProjectFileInFolder(const QString& folder)
{
    // A project is a folder (a package) holding its project file beside its
    // media; the file is small, the movies are not, so only small files are read.
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo& file : files) {
        // The size is tested first, so a file above 16,777,216 bytes is not even opened. Files are
        // visited in name order, the first match wins, and subfolders are not searched.
        if (file.size() <= ProjectPropertyListMaxBytes && isIMovieProjectFile(file.filePath()))
            return file.filePath();
    }
    return {};
}

// --- Choosing what to import

bool ClipImportController::setFilesToImport(const QStringList& paths)
{
    // Clearing first means that a refused selection leaves nothing chosen and that at most one of
    // the three kinds is set afterwards.
    cleanupIvars();
    // One folder among several items refuses the whole selection. An empty list passes the loop,
    // stores no paths and returns true, so callers need haveFilesToImport to know whether there is
    // anything to import.
    if (paths.size() != 1) {
        for (const QString& path : paths) {
            if (QFileInfo(path).isDir()) {
                RQAlert alert;
                alert.title = platform::tr("Selection error");
                alert.message = platform::tr(
                    "If you want to choose multiple items they all need to be files (not folders).");
                alert.buttons = {platform::tr("OK")};
                RQAlertService::shared().runAlert(alert);
                return false;
            }
        }
        setImportClipPaths(paths);
        return true;
    }
    const QString& path = paths.first();
    // A folder is searched for a project file before it counts as a plain folder; the other way
    // round, a project folder would never be recognised.
    if (const QString project = QFileInfo(path).isDir() ? iMovieProjectFileInFolder(path) : QString();
        !project.isEmpty())
        setIMovieProjectPath(project);
    else if (QFileInfo(path).isDir())
        setImportFolderPath(path);
    else if (isIMovieProjectFile(path))
        setIMovieProjectPath(path);
    else
        setImportClipPaths(paths);
    return true;
}

bool ClipImportController::haveFilesToImport() const
{
    return !m_importFolderPath.isEmpty() || !m_importClipPaths.isEmpty() || !m_iMovieProjectFile.isEmpty();
}

void ClipImportController::setImportFolderPath(const QString& path)
{
    m_importFolderPath = path;
}

void ClipImportController::setImportClipPaths(const QStringList& paths)
{
    m_importClipPaths = paths;
}

void ClipImportController::setIMovieProjectPath(const QString& path)
{
    m_iMovieProjectFile = path;
}

bool ClipImportController::isImportingIMovieProjectPath() const
{
    return !m_iMovieProjectFile.isEmpty();
}

void ClipImportController::cleanupIvars()
{
    m_importFolderPath.clear();
    m_importClipPaths.clear();
    m_iMovieProjectFile.clear();
}

QString ClipImportController::userImportInfoString() const
{
    if (!m_importFolderPath.isEmpty())
        return platform::tr("Will be importing clips from %@", {m_importFolderPath});
    if (!m_importClipPaths.isEmpty())
        return platform::tr("Will be importing clips from %@",
                            {QFileInfo(m_importClipPaths.first()).absolutePath()});
    if (isImportingIMovieProjectPath())
        return platform::tr("Will be importing clips from iMovie project located at %@",
                            {m_iMovieProjectFile});
    return {};
}

void ClipImportController::startImporting()
{
    if (!m_videoSourceForImporting) {
        qWarning().noquote() << QStringLiteral("CANNOT IMPORT WITHOUT VIDEO SOURCE");
        releaseTopLevelResources();
        return;
    }
    if (m_videoSourceForImporting->allClipsImported()) {
        RQAlert alert;
        alert.title = platform::tr("This tape has been marked as having all clips imported already.");
        alert.message =
            platform::tr("If this is not correct, use the inspector to inspect the tape and uncheck "
                         "the 'All clips Imported' checkbox in the bottom left corner of the window.");
        alert.buttons = {platform::tr("OK")};
        alert.style = RQAlert::Style::Informational;
        RQAlertService::shared().beginSheet(alert, mainWindow(), {});
        releaseTopLevelResources();
        return;
    }
    if (haveFilesToImport())
        displayImportWindow();
    else
        displayPanelToChooseFolderOrClips();
}

void ClipImportController::displayPanelToChooseFolderOrClips()
{
    const OpenPanelRunner& runner = openPanelRunner();
    // The panel may outlive the controller, so the callback holds a QPointer and does nothing once
    // the controller is gone.
    auto done = [self = QPointer<ClipImportController>(this)](const QStringList& paths) {
        if (self)
            self->openPanelDidEnd(paths);
    };
    if (runner)
        runner(mainWindow(), std::move(done));
    else
        ClipImportOpenPanel::beginSheet(mainWindow(), std::move(done));
}

void ClipImportController::openPanelDidEnd(const QStringList& paths)
{
    if (!paths.isEmpty() && setFilesToImport(paths) && haveFilesToImport())
        displayImportWindow();
    else
        releaseTopLevelResources();
}

// --- The import sheet

void ClipImportController::setOutlets(const Outlets& outlets)
{
    // m_outlets holds raw pointers, which dangle once a sheet is deleted. The two QPointers become
    // null then, which is why code that may run later tests them before touching an outlet.
    m_outlets = outlets;
    m_importWindow = outlets.importWindow;
    m_errorsWindow = outlets.errorsWindow;
}

void ClipImportController::displayImportWindow()
{
    if (!isWindowLoaded())
        loadNib();
    if (!m_importWindow || !m_errorsWindow) {
        RQLogger::appendln(QStringLiteral("ClipImportWindow.nib could not be loaded."));
        releaseTopLevelResources();
        return;
    }
    const Outlets& o = m_outlets;
    m_isCurrentlyImporting = false;
    o.importOrCloseButton->setText(platform::tr("Import"));
    o.importOrCloseButton->setEnabled(true);
    o.cancelButton->setEnabled(true);
    o.importFolderPathTF->setText(userImportInfoString());
    setStatus({});
    m_errorsText.clear();
    o.errorsTextView->clear();
    m_numClipsToImport = 0;
    m_currImportClipNumber = 0;
    // A range of 0 to 1 at value 0 shows an empty bar; 0 to 0 would make Qt show a busy indicator.
    // setNumberOfClipsToImport sets the real range.
    o.progressIndicator->setRange(0, 1);
    o.progressIndicator->setValue(0);
    o.progressIndicator->setVisible(true);

    const Prefs& prefs = Prefs::sharedPrefs();
    const bool project = isImportingIMovieProjectPath();
    o.compressClipsDuringImportingCB->setChecked(prefs.createsCompressedMoviesWhenImporting());
    // A project starts with detection off whatever the preference says, but the box is not
    // disabled, so the user can still turn it on.
    o.detectStartStopTimecodesCB->setChecked(!project && prefs.detectsDVStartStopsDuringImporting());
    o.useClipFilenamesForClipNamesCB->setChecked(prefs.usesClipFilenamesAsClipNames());
    o.importFromShelfCB->setChecked(false);
    o.importFromShelfCB->setEnabled(project);

    m_importWindow->open(); // window-modal on the main window
}

void ClipImportController::setStatus(const QString& text)
{
    if (!m_importWindow)
        return;
    m_outlets.statusField->setText(text);
    m_outlets.statusField->repaint();
}

void ClipImportController::endImportSheet(int returnCode)
{
    // The sheet may already be closed, for instance when Close was pressed after a cancel and the
    // run ends later.
    if (m_importWindow && m_importWindow->isVisible())
        m_importWindow->done(returnCode);
}

void ClipImportController::importOrCloseButtonClicked()
{
    if (!m_importWindow)
        return;
    const Outlets& o = m_outlets;
    // The button's label is the state: cancelButtonClicked changes it to "Close" and
    // displayImportWindow sets it back. The translated texts are compared, so the key "Import"
    // must stay the same in both places.
    if (o.importOrCloseButton->text() != platform::tr("Import")) {
        // "Close" after a cancel: the run has ended or ends by itself.
        endImportSheet(1);
        cleanupIvars();
        // While the worker is still winding down this does nothing, and cleanupAfterImporting
        // releases the controller instead.
        releaseTopLevelResources();
        return;
    }
    if (m_isCurrentlyImporting)
        return;
    m_errorsText.clear();
    o.errorsTextView->clear();
    setStatus(platform::tr("Importing.."));

    const auto importer = RQClipImporter::clipImporterForVideoSource(m_videoSourceForImporting);
    importer->setProgressListener(this);
    importer->setFolderPath(m_importFolderPath);
    importer->setClipPaths(m_importClipPaths);
    importer->setIMovieProjectPath(m_iMovieProjectFile);
    importer->setCreatesCompressedMoviesWhenImporting(o.compressClipsDuringImportingCB->checkState() ==
                                                      Qt::Checked);
    importer->setDetectStartStopTimecodes(o.detectStartStopTimecodesCB->checkState() == Qt::Checked);
    importer->setUseClipFilenamesForClipNames(o.useClipFilenamesForClipNamesCB->checkState() == Qt::Checked);
    importer->setImportFromiMovieShelf(o.importFromShelfCB->checkState() == Qt::Checked);

    o.importOrCloseButton->setEnabled(false);
    // Set before the thread starts: from here on releaseTopLevelResources refuses to delete the
    // controller that the worker uses.
    m_isCurrentlyImporting = true;
    // The flag is reset before the run is registered; done afterwards, it could erase a cancel
    // raised by quitting.
    setWasCancelled(false);
    m_numClipsToImport = 0;
    m_currImportClipNumber = 0;
    // Quitting raises the same flag as Cancel and waits for the worker.
    auto registration = RQWorkerRegistry::shared().add(QStringLiteral("clip import"), [flag = m_cancelFlag] {
        std::lock_guard lock(flag->lock);
        flag->wasCancelled = true;
    });
    // The init-capture copies the const local into a non-const one, and mutable lets the body
    // reset it. The thread is detached, so quitting waits on the registration, not on a join.
    std::thread([this, importer = importer, registration = std::move(registration)]() mutable {
        doImportingInThread(*importer);
        // The importer goes before anyone hears that the run ended, and the
        // worker is unregistered last: once quitting stops waiting, nothing
        // of the run is left to tear down.
        importer.reset();
        // The controller lives until this call has run: nothing else releases it during a run.
        onMainThread([this] { cleanupAfterImporting(); });
        registration.reset();
    }).detach();
}

void ClipImportController::doImportingInThread(RQClipImporter& importer)
{
    try {
        importer.importClips();
    } catch (const platform::AssertionFailure& failure) {
        // A broken contract ends the process rather than the run: going on
        // could write a damaged tape.
        qCritical().noquote() << QStringLiteral("Import stopped by an assertion failure: %1")
                                     .arg(QString::fromUtf8(failure.what()));
        // The thread function does not catch this, so it ends in std::terminate.
        throw;
    } catch (const std::exception& error) {
        // Other exceptions are logged and stop here, so the worker still queues
        // cleanupAfterImporting and unregisters itself.
        RQLogger::appendln(QStringLiteral("The import stopped: %1").arg(QString::fromUtf8(error.what())));
    }
}

void ClipImportController::cancelButtonClicked()
{
    if (!m_isCurrentlyImporting) {
        endImportSheet(0);
        cleanupIvars();
        releaseTopLevelResources();
        return;
    }
    // During a run this only raises the flag. The importer learns of it when a listener call
    // returns false, so the sheet stays open with a Close button until the run ends or the user
    // presses it.
    setWasCancelled(true);
    setStatus(platform::tr("Import cancelled"));
    if (!m_importWindow)
        return;
    m_outlets.progressIndicator->setValue(0);
    m_outlets.importOrCloseButton->setText(platform::tr("Close"));
    m_outlets.importOrCloseButton->setEnabled(true);
    m_outlets.cancelButton->setEnabled(false);
}

void ClipImportController::cleanupAfterImporting()
{
    // Must be cleared first, or releaseTopLevelResources below would return without doing
    // anything.
    m_isCurrentlyImporting = false;
    if (!wasCancelled())
        setStatus(platform::tr("Done importing"));
    if (m_mainWindowController)
        m_mainWindowController->updateClipView();
    endImportSheet(1);
    // This call was queued after the worker's last error, so m_errorsText is complete. With errors
    // to show, the controller stays alive until closeErrorsWindow releases it.
    if (m_errorsText.isEmpty() || !m_errorsWindow) {
        releaseTopLevelResources();
        return;
    }
    m_errorsWindow->open();
}

void ClipImportController::closeErrorsWindow()
{
    if (m_errorsWindow && m_errorsWindow->isVisible())
        m_errorsWindow->done(1);
    releaseTopLevelResources();
}

void ClipImportController::showHelp()
{
    RQHelp::displayImportHelpPage();
}

void ClipImportController::releaseTopLevelResources()
{
    // A run in progress still reports to this controller; its end releases it.
    if (m_released || m_isCurrentlyImporting)
        return;
    m_released = true;
    if (m_importWindow)
        m_importWindow->hide();
    if (m_errorsWindow)
        m_errorsWindow->hide();
    // Deletion waits for the event loop, because the call may come from a click on a button of one
    // of the controller's own sheets.
    deleteLater();
}

// --- Listener operations (worker thread)

void ClipImportController::onMainThread(std::function<void()> work)
{
    // Queued even when called from the main thread, which keeps the calls in order. Qt drops those
    // still pending when the controller is destroyed.
    QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

void ClipImportController::setNumberOfClipsToImport(int count)
{
    m_numClipsToImport = count;
    onMainThread([this, count] {
        if (m_importWindow)
            m_outlets.progressIndicator->setRange(0, count);
    });
}

bool ClipImportController::willImportClipAtPath(const QString& path)
{
    // Numbers start at 1: with a count of 3 the first clip gives "(1 of 3)" and the bar moves to 1
    // as that clip begins, so it is full when the third one starts.
    const int number = ++m_currImportClipNumber;
    const bool cancelled = wasCancelled();
    onMainThread([this] {
        if (m_importWindow)
            m_outlets.progressIndicator->setValue(m_outlets.progressIndicator->value() + 1);
    });
    if (cancelled)
        return false;
    const QString line =
        platform::tr("Importing %@ (%d of %d)", {QFileInfo(path).fileName(), QString::number(number),
                                                 QString::number(m_numClipsToImport)});
    onMainThread([this, line] {
        m_importLine = line;
        // Asked again on the main thread: Cancel may have been pressed after this call was queued,
        // and the line would then replace "Import cancelled".
        if (!wasCancelled())
            setStatus(line);
    });
    return true;
}

bool ClipImportController::willDetectStartStopsInClipAtPath(const QString& path)
{
    const QString line = platform::tr("Detecting DV Start/Stop for clip '%@'", {QFileInfo(path).fileName()});
    // m_importLine is left alone, so later compressing updates still build on the "Importing"
    // line.
    onMainThread([this, line] {
        if (!wasCancelled())
            setStatus(line);
    });
    return !wasCancelled();
}

bool ClipImportController::updateCompressingPercentDone(int percent)
{
    if (wasCancelled())
        return false;
    onMainThread([this, percent] {
        // m_importLine is read inside the queued call, after the one that stored the current
        // clip's line, so only the main thread touches it.
        if (!wasCancelled())
            setStatus(platform::tr("%@ - compressing %@%%", {m_importLine, QString::number(percent)}));
    });
    return true;
}

void ClipImportController::handleImportError(const QString& message)
{
    onMainThread([this, message] { addErrorToTextView(message); });
}

// The line break goes before each error but the first, so the text never ends in an empty line. It
// is collected even without the sheet.
void ClipImportController::addErrorToTextView(const QString& message)
{
    if (!m_errorsText.isEmpty())
        m_errorsText += QLatin1Char('\n');
    m_errorsText += QChar(0x2022) + QLatin1Char(' ') + message;
    if (m_errorsWindow)
        m_outlets.errorsTextView->setPlainText(m_errorsText);
}

// Both threads call this, hence the lock. The answer can be out of date as soon as it returns, so
// queued calls ask again.
bool ClipImportController::wasCancelled() const
{
    std::lock_guard lock(m_cancelFlag->lock);
    return m_cancelFlag->wasCancelled;
}

void ClipImportController::setWasCancelled(bool cancelled)
{
    std::lock_guard lock(m_cancelFlag->lock);
    m_cancelFlag->wasCancelled = cancelled;
}

bool ClipImportController::buildInterface()
{
    return buildClipImportWindow(*this);
}
