/*
 * Runs a one-shot export of clips behind a modal sheet. displayExportWindow builds and fills the
 * sheet, the first press of the Export button starts a worker thread, and that worker handles the
 * clips in list order. Status texts, percentages, errors and the final clean-up travel back as
 * queued calls, so the widgets are changed on the main thread. The cancel flag is the state both
 * threads use while the run lasts, and a mutex guards it. Once the run is over, Close ends the
 * sheet and schedules the controller's deletion.
 */
#include "panels/RQClipExportController.h"

#include "catalog/display/RQUserDisplayValues.h"
#include "catalog/model/RQVideoClip.h"
#include "catalog/support/RQLogger.h"
#include "media/RQMovieCreationException.h"
#include "platform/Assert.h"
#include "platform/Localization.h"
#include "widgets/RQSheetDialog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

RQClipExportController::RQClipExportController(QWidget* mainWindow) : m_mainWindow(mainWindow) {}

// Raising the cancel flag stops the worker before its next clip or at its next percent report. The
// clean-up is a queued call to this object, so events must be processed here for
// m_isCurrentlyExporting to turn false. A std::thread that is still joinable when destroyed ends
// the process, hence the join before the members go.
RQClipExportController::~RQClipExportController()
{
    setWasCancelled(true);
    // The worker may wait for the main thread: serve it until it ends.
    while (m_worker.joinable() && m_isCurrentlyExporting)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (m_worker.joinable())
        m_worker.join();
    delete m_window;
}

// The total is summed in 64 bits, so clips of several gigabytes do not overflow it. Two clips of
// 1,500,000 and 500,000 bytes give a count of 2 and a total of 2,000,000 bytes, which is then
// turned into readable text.
QString RQClipExportController::userExportInfoString() const
{
    qint64 bytes = 0;
    for (const RQVideoClipPtr& clip : m_clipsThatNeedExporting)
        bytes += clip->sizeInBytes();
    return platform::fill(
        platform::tr("%d clips will be exported. Total size of all clips before exporting is %@"),
        {QString::number(m_clipsThatNeedExporting.size()),
         RQUserDisplayValues::userReadableStringForSizeInBytes(bytes)});
}

// Builds the sheet on the first call and returns the same one afterwards. The accessors for the
// label, bar and buttons return null until this has run.
QDialog* RQClipExportController::exportWindow()
{
    if (!m_window)
        buildSheet();
    return m_window;
}

void RQClipExportController::buildSheet()
{
    // The handler given to the sheet leads to cancelButtonClicked, so it follows the same two
    // cases as the Cancel button.
    m_window = new RQSheetDialog(m_mainWindow, [this] { cancelButtonClicked(); });
    m_window->setObjectName(QStringLiteral("ClipExportWindow"));
    m_window->setWindowTitle(platform::tr("Export"));
    m_infoTF = new QLabel(m_window);
    m_infoTF->setWordWrap(true);
    m_statusField = new QLabel(m_window);
    m_progressIndicator = new QProgressBar(m_window);
    m_progressIndicator->setRange(0, 100);
    m_errorsTextView = new QPlainTextEdit(m_window);
    m_errorsTextView->setReadOnly(true);
    m_cancelButton = new QPushButton(platform::tr("Cancel"), m_window);
    // Push buttons in a dialog are auto-default, so without this Enter would press Cancel whenever
    // it has the focus.
    m_cancelButton->setAutoDefault(false);
    m_exportOrCloseButton = new QPushButton(platform::tr("Export"), m_window);
    m_exportOrCloseButton->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_exportOrCloseButton);
    auto* layout = new QVBoxLayout(m_window);
    layout->addWidget(m_infoTF);
    layout->addWidget(m_statusField);
    layout->addWidget(m_progressIndicator);
    layout->addWidget(m_errorsTextView);
    layout->addLayout(buttons);
    connect(m_exportOrCloseButton, &QPushButton::clicked, this,
            &RQClipExportController::exportOrCloseButtonClicked);
    connect(m_cancelButton, &QPushButton::clicked, this, &RQClipExportController::cancelButtonClicked);
}

void RQClipExportController::displayExportWindow()
{
    if (m_clipsThatNeedExporting.empty())
        return;
    // This must come first: the widgets set below exist only after the sheet has been built.
    QDialog* sheet = exportWindow();
    m_exportOrCloseButton->setText(platform::tr("Export"));
    m_cancelButton->setEnabled(true);
    m_statusField->clear();
    m_progressIndicator->setValue(0);
    m_infoTF->setText(userExportInfoString());
    sheet->open();
}

void RQClipExportController::exportOrCloseButtonClicked()
{
    // m_started is never reset, so a controller exports at most once. Any later press counts as
    // Close, and it does nothing while the run is still going.
    if (m_exportOrCloseButton->text() != platform::tr("Export") || m_started) {
        if (!m_isCurrentlyExporting)
            endSheet(1);
        return;
    }
    m_started = true;
    m_errorsText.clear();
    m_errorsTextView->clear();
    setStatus(platform::tr("Exporting.."));
    m_exportOrCloseButton->setEnabled(false);
    // Both flags are set before the thread exists, because the worker reads the cancel flag as
    // soon as it enters its loop.
    m_isCurrentlyExporting = true;
    setWasCancelled(false);
    m_worker = std::thread([this] { doExportingOfClips(); });
}

// Runs on the worker. Errors of one clip are turned into text and posted to the sheet, so the loop
// goes on with the next clip. The clip list is read here without a lock; endSheet empties it only
// when no run is active.
void RQClipExportController::doExportingOfClips()
{
    RQClipExporter exporter;
    exporter.setCompressionSetting(m_setting);
    exporter.setDelegate([this](int percent) { return updatePercentDone(percent); });
    RQLogger::appendln(platform::fill(QStringLiteral("Started compressing clips at %@"),
                                      {QDateTime::currentDateTime().toString()}));
    const int count = int(m_clipsThatNeedExporting.size());
    // Cancelling is checked before each clip. The number shown is i + 1, so with five clips i = 2
    // reads "3 of 5".
    for (int i = 0; i < count && !wasCancelled(); ++i) {
        const RQVideoClipPtr clip = m_clipsThatNeedExporting[size_t(i)];
        const QString text = platform::fill(platform::tr("Exporting %@ (%d of %d)"),
                                            {clip->name(), QString::number(i + 1), QString::number(count)});
        // The text is captured by value because the call runs later on the main thread, when this
        // loop may already be at another clip.
        QMetaObject::invokeMethod(
            this, [this, text] { setStatus(text); }, Qt::QueuedConnection);
        QString error;
        try {
            exporter.createCompressedMovieForVideoClip(clip);
        } catch (const RQMovieCreationException& failure) {
            error = failure.reason();
        } catch (const platform::AssertionFailure& failure) {
            // A broken contract ends the process, not just this clip.
            qCritical().noquote() << QStringLiteral("Export stopped by an assertion failure: %1")
                                         .arg(QString::fromUtf8(failure.what()));
            throw;
        } catch (const std::exception& failure) {
            // Nothing leaves the worker: the clip is reported and the run goes on.
            error = QStringLiteral("The clip named '%1' could not be exported: %2")
                        .arg(clip->name(), QString::fromUtf8(failure.what()));
        } catch (...) {
            error = QStringLiteral("The clip named '%1' could not be exported.").arg(clip->name());
        }
        if (!error.isEmpty())
            QMetaObject::invokeMethod(
                this, [this, error] { addErrorToTextView(error); }, Qt::QueuedConnection);
    }
    // Posted last from this thread, so it arrives after the status and error calls queued above,
    // and its closing text is not replaced by a clip's status.
    QMetaObject::invokeMethod(
        this, [this] { cleanUpAfterExporting(); }, Qt::QueuedConnection);
}

// Given to the exporter as its delegate. The result false reports that the run was cancelled, and
// no percentage is posted then.
bool RQClipExportController::updatePercentDone(int percent)
{
    if (wasCancelled())
        return false;
    QMetaObject::invokeMethod(
        this, [this, percent] { m_progressIndicator->setValue(percent); }, Qt::QueuedConnection);
    return true;
}

// Runs on the main thread as the worker's last queued call. The join is short, since posting this
// call was the worker's final step. It comes before m_isCurrentlyExporting is cleared, so a false
// flag means that no worker is left.
void RQClipExportController::cleanUpAfterExporting()
{
    if (m_worker.joinable())
        m_worker.join();
    m_isCurrentlyExporting = false;
    const bool cancelled = wasCancelled();
    RQLogger::appendln(platform::fill(
        QStringLiteral("Ended exporting clips at %@ (cancelled: %@)"),
        {QDateTime::currentDateTime().toString(), cancelled ? QStringLiteral("YES") : QStringLiteral("NO")}));
    if (!cancelled)
        setStatus(platform::tr("Done exporting"));
    m_exportOrCloseButton->setText(platform::tr("Close"));
    m_exportOrCloseButton->setEnabled(true);
    m_cancelButton->setEnabled(false);
    emit exportingEnded();
    if (m_ended) // closed during the run's end
        endSheet(1);
}

// Without a run this closes the sheet with code 0. During a run it only raises the flag and
// updates the display; the sheet stays open and the worker's clean-up follows later.
void RQClipExportController::cancelButtonClicked()
{
    if (!m_isCurrentlyExporting) {
        endSheet(0);
        return;
    }
    setWasCancelled(true);
    setStatus(platform::tr("Exporting cancelled"));
    m_progressIndicator->setValue(0);
}

void RQClipExportController::addErrorToTextView(const QString& text)
{
    // Errors are kept one per line in the order they arrive: "a" followed by "b" gives "a", a line
    // break and "b", with no empty first line.
    m_errorsText = m_errorsText.isEmpty() ? text : m_errorsText + QStringLiteral("\n") + text;
    m_errorsTextView->setPlainText(m_errorsText);
}

void RQClipExportController::setStatus(const QString& text)
{
    m_statusField->setText(text);
}

bool RQClipExportController::wasCancelled() const
{
    std::lock_guard lock(m_wasCancelledLock);
    return m_wasCancelled;
}

void RQClipExportController::setWasCancelled(bool cancelled)
{
    std::lock_guard lock(m_wasCancelledLock);
    m_wasCancelled = cancelled;
}

// Ends the sheet once and refuses while a run is active. m_released is set before the window is
// closed, so a nested call returns early. The clips are cleared after finished() is emitted, so
// slots called directly can still read them, and deleteLater keeps this object alive until control
// is back in the event loop.
void RQClipExportController::endSheet(int code)
{
    m_ended = true;
    if (m_isCurrentlyExporting || m_released)
        return; // the run's end closes it; the sheet ends once
    m_released = true;
    if (m_window && m_window->isVisible()) {
        m_window->hide();
        m_window->done(code);
    }
    emit finished();
    deleteLater();
    m_clipsThatNeedExporting.clear();
}
