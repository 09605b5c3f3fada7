/*
 * Compresses a list of clips on a worker thread while a sheet shows progress, then lists failures
 * in a second sheet. The clips are set first, displayArchiveWindow() opens the sheet, and its
 * button starts the run. The run reports back through the listener methods, which post their work
 * to the main thread, so widgets are touched only there. m_isCurrentlyCompressing stays true from
 * the start until cleanUpAfterCompressing() has joined the worker, and it holds back the
 * controller's release. The controller serves one session and deletes itself at the end, so it
 * must be created with new.
 */
#include "panels/RQClipArchiveController.h"

#include "catalog/display/RQUserDisplayValues.h"
#include "catalog/files/RQClipFiles.h"
#include "catalog/model/RQVideoClip.h"
#include "catalog/support/Prefs.h"
#include "catalog/support/RQLogger.h"
#include "media/RQCompressionSettingManager.h"
#include "platform/Localization.h"
#include "widgets/RQAlertService.h"
#include "widgets/RQHelp.h"
#include "widgets/RQSheetDialog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSoundEffect>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>

namespace {

void playSound(const QString& path)
{
    // Our own chime when the chosen file is missing or not a WAV file.
    const bool own = !QFileInfo::exists(path) || !path.endsWith(QLatin1String(".wav"), Qt::CaseInsensitive);
    auto* effect = new QSoundEffect(QCoreApplication::instance());
    effect->setSource(own ? QUrl(QStringLiteral("qrc:/data/compress-done.wav")) : QUrl::fromLocalFile(path));
    // The signal fires at the start as well as at the end, so isPlaying() tells them apart, and
    // the effect is deleted only once the sound has stopped.
    QObject::connect(effect, &QSoundEffect::playingChanged, effect, [effect] {
        if (!effect->isPlaying())
            effect->deleteLater();
    });
    effect->play();
}
} // namespace

// Returns a reference, so a caller can put another player in place of playSound, or an empty
// function for silence; cleanUpAfterCompressing() checks for an empty one before calling.
std::function<void(const QString&)>& RQClipArchiveController::soundPlayer()
{
    static std::function<void(const QString&)> player = playSound;
    return player;
}

RQClipArchiveController::RQClipArchiveController(QWidget* mainWindow) : m_mainWindow(mainWindow) {}

RQClipArchiveController::~RQClipArchiveController()
{
    // Cancelling first lets the run end early. The worker uses this object, so it must be joined
    // before the windows and members go.
    if (m_run)
        m_run->cancel();
    joinWorker();
    delete m_window;
    delete m_errorsWindow;
}

void RQClipArchiveController::joinWorker()
{
    // The worker may wait for the main thread: serve it until it ends.
    while (m_worker.joinable() && m_isCurrentlyCompressing)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (m_worker.joinable())
        m_worker.join();
}

void RQClipArchiveController::takeVideoClipsFromClipContainers(const RQVideoClipContainerList& tapes)
{
    RQVideoClipList clips;
    for (const RQVideoClipContainerPtr& tape : tapes) {
        if (!tape)
            continue;
        const RQVideoClipList own = tape->allClips();
        clips.insert(clips.end(), own.begin(), own.end());
    }
    setVideoClipsToCompress(clips);
    // Must follow the call above, which sets the flag to true. The flag only picks the wording
    // shown when nothing is left to compress.
    m_gotClipsFromClipSelection = false;
}

// Keeps only clips that are not yet compressed and drops null entries, so the list can end up
// empty even when clips were passed in.
void RQClipArchiveController::setVideoClipsToCompress(const RQVideoClipList& clips)
{
    m_clipsThatNeedCompressing.clear();
    for (const RQVideoClipPtr& clip : clips) {
        if (clip && !RQClipFiles::hasClipBeenCompressed(*clip))
            m_clipsThatNeedCompressing.push_back(clip);
    }
    m_gotClipsFromClipSelection = true;
}

QString RQClipArchiveController::userArchiveInfoString() const
{
    // 64 bits, because video sizes soon pass 32: two clips of 3,000,000,000 bytes make
    // 6,000,000,000.
    qint64 bytes = 0;
    for (const RQVideoClipPtr& clip : m_clipsThatNeedCompressing)
        bytes += clip->sizeInBytes();
    return platform::fill(platform::tr("Found %d clips that need compressing. Total size of all clips is %@"),
                          {QString::number(m_clipsThatNeedCompressing.size()),
                           RQUserDisplayValues::userReadableStringForSizeInBytes(bytes)});
}

void RQClipArchiveController::displayArchiveWindow()
{
    // With nothing to compress no sheet is built, and the controller is released when the alert is
    // dismissed.
    if (m_clipsThatNeedCompressing.empty()) {
        const QString text =
            m_gotClipsFromClipSelection
                ? platform::tr("All the selected video clip(s) have already been compressed.")
                : platform::tr("All the video clips in the selected video tape(s) have already been "
                               "compressed.");
        RQAlert alert{text, QString(), {platform::tr("OK")}, RQAlert::Style::Informational};
        RQAlertService::shared().beginSheet(alert, m_mainWindow, [this](int) { releaseTopLevelResources(); });
        return;
    }
    // Has to come before the lines below, since it creates the widgets they reset.
    QDialog* sheet = archiveWindow();
    m_isCurrentlyCompressing = false;
    m_showingCompressing = false;
    m_archiveOrCloseButton->setText(platform::tr("Compress"));
    m_archiveOrCloseButton->setEnabled(true);
    m_cancelButton->setEnabled(true);
    m_statusField->clear();
    m_progressIndicator->setValue(0);
    m_infoTF->setText(userArchiveInfoString());
    setupCompressionQualityPopup();
    sheet->open();
}

QDialog* RQClipArchiveController::archiveWindow()
{
    if (!m_window)
        buildSheets();
    return m_window;
}

// Builds both sheets together, so the error list exists before the first failure can arrive.
// Closing a sheet by other means takes the same path as its button, through the callback given to
// the dialog.
void RQClipArchiveController::buildSheets()
{
    m_window = new RQSheetDialog(m_mainWindow, [this] { cancelButtonClicked(); });
    m_window->setObjectName(QStringLiteral("ClipArchiveWindow"));
    m_window->setWindowTitle(platform::tr("Compress"));
    m_infoTF = new QLabel(m_window);
    m_infoTF->setWordWrap(true);
    m_compressionQualityPopUp = new QComboBox(m_window);
    m_statusField = new QLabel(m_window);
    m_progressIndicator = new QProgressBar(m_window);
    m_progressIndicator->setRange(0, 100);
    m_helpButton = new QToolButton(m_window);
    m_helpButton->setText(QStringLiteral("?"));
    connect(m_helpButton, &QToolButton::clicked, this, &RQHelp::displayCompressHelpPage);
    m_cancelButton = new QPushButton(platform::tr("Cancel"), m_window);
    m_cancelButton->setAutoDefault(false);
    m_archiveOrCloseButton = new QPushButton(platform::tr("Compress"), m_window);
    m_archiveOrCloseButton->setDefault(true);
    auto* quality = new QHBoxLayout;
    quality->addWidget(new QLabel(platform::tr("Compression:"), m_window));
    quality->addWidget(m_compressionQualityPopUp, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_helpButton);
    buttons->addStretch(1);
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_archiveOrCloseButton);
    auto* layout = new QVBoxLayout(m_window);
    layout->addWidget(m_infoTF);
    layout->addLayout(quality);
    layout->addWidget(m_statusField);
    layout->addWidget(m_progressIndicator);
    layout->addLayout(buttons);
    connect(m_archiveOrCloseButton, &QPushButton::clicked, this,
            &RQClipArchiveController::archiveOrCloseButtonClicked);
    connect(m_cancelButton, &QPushButton::clicked, this, &RQClipArchiveController::cancelButtonClicked);

    m_errorsWindow = new RQSheetDialog(m_mainWindow, [this] { closeErrorsWindow(); });
    m_errorsWindow->setObjectName(QStringLiteral("ClipArchiveErrorsWindow"));
    m_errorsWindow->setWindowTitle(platform::tr("Compression Errors"));
    m_errorsTextView = new QPlainTextEdit(m_errorsWindow);
    m_errorsTextView->setReadOnly(true);
    auto* ok = new QPushButton(platform::tr("OK"), m_errorsWindow);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &RQClipArchiveController::closeErrorsWindow);
    auto* errorsLayout = new QVBoxLayout(m_errorsWindow);
    errorsLayout->addWidget(new QLabel(platform::tr("These clips could not be compressed:"), m_errorsWindow));
    errorsLayout->addWidget(m_errorsTextView);
    errorsLayout->addWidget(ok, 0, Qt::AlignRight);
}

void RQClipArchiveController::setupCompressionQualityPopup()
{
    auto& manager = RQCompressionSettingManager::sharedManager();
    const RQCompressionSettingPtr selected = manager.selectedCompressionSetting();
    m_compressionQualityPopUp->clear();
    // The popup's rows and m_settings share one order, because archiveOrCloseButtonClicked() uses
    // the row as an index into this list. If no entry matches the selected setting, Qt leaves the
    // first row current.
    m_settings = manager.compressionSettings();
    for (const RQCompressionSettingPtr& setting : m_settings) {
        m_compressionQualityPopUp->addItem(setting->name());
        if (setting == selected)
            m_compressionQualityPopUp->setCurrentIndex(m_compressionQualityPopUp->count() - 1);
    }
}

QString RQClipArchiveController::compressingStatusText(const QString& clipName, const QString& tapeName,
                                                       int number, int count)
{
    return platform::fill(platform::tr("Compressing %@ on tape '%@' (%d of %d)"),
                          {clipName, tapeName, QString::number(number), QString::number(count)});
}

// Limits how often the bar is updated: with 10 shown, 15 is skipped and 16 passes. A lower value
// passes at once, so the bar can fall back when the percentage starts over.
bool RQClipArchiveController::movesProgressBar(double shown, double percent)
{
    return percent > shown + 5.0 || percent < shown;
}

// One button with two roles, told apart by m_showingCompressing. It is disabled during a run and
// comes back as "Close" only after a cancel.
void RQClipArchiveController::archiveOrCloseButtonClicked()
{
    if (m_showingCompressing) {
        // "Close" after a cancel: the sheet goes now; a run still ending
        // releases the controller when it is done.
        endArchiveSheet(1);
        return;
    }
    const int index = m_compressionQualityPopUp->currentIndex();
    // An empty popup has index -1, which gives a null setting; the run then starts with null and
    // the stored selection stays as it was.
    const RQCompressionSettingPtr chosen =
        index >= 0 && size_t(index) < m_settings.size() ? m_settings[size_t(index)] : nullptr;
    if (chosen)
        RQCompressionSettingManager::sharedManager().setSelectedCompressionSetting(chosen);
    m_showingCompressing = true;
    m_archiveOrCloseButton->setEnabled(false);
    m_errorsText.clear();
    m_errorsTextView->clear();
    updateStatusFieldWithMessage(platform::tr("Compressing.."));
    m_shownPercent = 0;
    m_progressIndicator->setValue(0);
    // Set before the thread starts, so that a Cancel or a release from here on already sees a run
    // in progress.
    m_isCurrentlyCompressing = true;
    m_run = std::make_unique<RQClipCompressionRun>(m_clipsThatNeedCompressing, chosen,
                                                   static_cast<RQClipCompressionRun::Listener*>(this));
    doArchivingOfClips(chosen);
}

void RQClipArchiveController::doArchivingOfClips(const RQCompressionSettingPtr&)
{
    RQLogger::appendln(platform::fill(QStringLiteral("Started compressing clips at %@"),
                                      {QDateTime::currentDateTime().toString()}));
    // The worker uses this plain pointer while m_run keeps ownership, so m_run must not be
    // replaced or reset until the worker is joined.
    RQClipCompressionRun* run = m_run.get();
    emit compressionStarted();
    m_worker = std::thread([this, run] {
        run->run();
        // Queued, so the cleanup runs on the main thread; a thread cannot join itself. It is the
        // worker's last step, which keeps the join in the cleanup short.
        QMetaObject::invokeMethod(
            this, [this] { cleanUpAfterCompressing(); }, Qt::QueuedConnection);
    });
}

void RQClipArchiveController::willCompressClip(const QString& clipName, const QString& tapeName, int number,
                                               int count)
{
    // The text is made here and captured by value, so the queued call does not depend on the
    // caller's strings.
    const QString text = compressingStatusText(clipName, tapeName, number, count);
    QMetaObject::invokeMethod(
        this, [this, text] { updateStatusFieldWithMessage(text); }, Qt::QueuedConnection);
}

// Returns false once the run has been cancelled, true otherwise.
bool RQClipArchiveController::updatePercentDone(int percent)
{
    if (m_run && m_run->wasCancelled())
        return false;
    if (movesProgressBar(m_shownPercent, percent)) {
        // Stored at once rather than in the queued call, so the next report is compared with the
        // last value posted, even if the main thread has not drawn it yet.
        m_shownPercent = percent;
        QMetaObject::invokeMethod(
            this,
            [this, percent] {
                if (m_progressIndicator && m_isCurrentlyCompressing)
                    m_progressIndicator->setValue(percent);
            },
            Qt::QueuedConnection);
    }
    return true;
}

// Posted to the same object as the final cleanup and before it, so Qt delivers the errors first
// and m_errorsText is complete when the cleanup tests it.
void RQClipArchiveController::addError(const QString& text)
{
    QMetaObject::invokeMethod(
        this, [this, text] { addErrorToTextView(text); }, Qt::QueuedConnection);
}

void RQClipArchiveController::addErrorToTextView(const QString& text)
{
    m_errorsText = m_errorsText.isEmpty() ? text : m_errorsText + QStringLiteral("\n") + text;
    if (m_errorsTextView)
        m_errorsTextView->setPlainText(m_errorsText);
}

// Only asks the run to stop; the sheet is left unchanged, unlike in cancelButtonClicked(). Without
// a run it does nothing.
void RQClipArchiveController::cancelRun()
{
    if (RQClipCompressionRun* run = m_run.get())
        run->cancel();
}

// Before a run, this closes the sheet. During one, it only requests the stop and turns the other
// button into "Close"; the worker may go on for a while, and cleanUpAfterCompressing() still
// follows.
void RQClipArchiveController::cancelButtonClicked()
{
    if (!m_isCurrentlyCompressing) {
        endArchiveSheet(0);
        return;
    }
    if (m_run)
        m_run->cancel();
    updateStatusFieldWithMessage(platform::tr("Compressing cancelled"));
    m_progressIndicator->setValue(0);
    m_archiveOrCloseButton->setText(platform::tr("Close"));
    m_archiveOrCloseButton->setEnabled(true);
    m_cancelButton->setEnabled(false);
}

void RQClipArchiveController::cleanUpAfterCompressing()
{
    // After the join the worker no longer touches m_run or the clips, so the code below can use
    // them freely.
    if (m_worker.joinable())
        m_worker.join();
    // Has to be cleared before endArchiveSheet(), because releaseTopLevelResources() refuses to
    // act while it is set.
    m_isCurrentlyCompressing = false;
    emit compressionEnded();
    const bool cancelled = m_run && m_run->wasCancelled();
    RQLogger::appendln(platform::fill(
        QStringLiteral("Ended compressing clips at %@ (cancelled: %@)"),
        {QDateTime::currentDateTime().toString(), cancelled ? QStringLiteral("YES") : QStringLiteral("NO")}));
    if (!cancelled)
        updateStatusFieldWithMessage(platform::tr("Done compressing"));
    m_progressIndicator->setValue(100);
    // The worker's change notices stayed on its thread: announce them here.
    for (const RQVideoClipPtr& clip : m_clipsThatNeedCompressing)
        clip->didChange();
    if (!cancelled && Prefs::sharedPrefs().playsSoundWhenFinishedCompressing() && soundPlayer())
        soundPlayer()(Prefs::sharedPrefs().pathToSoundToPlayWhenFinishedCompressing());
    if (m_mainWindow && m_mainWindow->isMinimized())
        m_mainWindow->showNormal();
    // With no errors this also schedules the release. The members can still be read below, since
    // deleteLater() waits for the event loop.
    endArchiveSheet(1);
    if (m_errorsText.isEmpty())
        return;
    m_errorsTextView->setPlainText(m_errorsText);
    m_errorsWindow->open();
}

void RQClipArchiveController::endArchiveSheet(int code)
{
    // The sheet ends once, whichever of Close, Cancel and the run's end comes first.
    if (m_window && !m_sheetEnded) {
        // Set before hide() and done(), so a call that comes back here while they run does not end
        // the sheet twice.
        m_sheetEnded = true;
        m_window->hide();
        m_window->done(code);
    }
    // With errors to show, the release is left to closeErrorsWindow(). When Close is pressed
    // during a cancelled run, the call below returns without effect and the run's cleanup comes
    // here again.
    if (m_errorsText.isEmpty() || !m_errorsWindow || m_isCurrentlyCompressing)
        releaseTopLevelResources();
}

// Also the last step of a run with errors: it releases the controller even if the window is
// already hidden.
void RQClipArchiveController::closeErrorsWindow()
{
    if (m_errorsWindow && m_errorsWindow->isVisible()) {
        m_errorsWindow->hide();
        m_errorsWindow->done(1);
    }
    releaseTopLevelResources();
}

void RQClipArchiveController::releaseTopLevelResources()
{
    // Once only, and never while the worker still reports here.
    if (m_released || m_isCurrentlyCompressing)
        return;
    m_released = true;
    emit finished();
    // Deferred, because callers such as button slots and the cleanup are still running in this
    // object.
    deleteLater();
}

void RQClipArchiveController::updateStatusFieldWithMessage(const QString& text)
{
    if (m_statusField) {
        m_statusField->setText(text);
        // Paints at once instead of waiting for the event loop, so the message is visible even if
        // the main thread is busy next.
        m_statusField->repaint();
    }
}
