/*
 * Steers a capture by polling: maintain() reads the camera's transport from m_avc and brings
 * m_grabber into line with it. Most user commands therefore only move the tape or set
 * m_is_importing, and the grabber follows on a later tick. Events run the other way: m_avc reports
 * connection and loss, which create and drop the grabber, and the grabber's callbacks are passed
 * to the delegate and the view. m_viewDetached records that the view shows its kept frame instead
 * of the grabber's picture.
 */
#include "KQ/KQGrabberController.h"

#include "KQ/DVDevice.h"
#include "KQ/KQAVController1394.h"
#include "KQ/KQGrabberControllerDelegate.h"
#include "KQ/KQGrabberDisplay.h"
#include "KQ/KQSequenceGrabber.h"
#include "platform/UserDefaults.h"

#include <QTimer>

namespace {

const QString StopWhenNoVideoKey = QStringLiteral("StopCaptureWhenNoVideoToCapture");
constexpr int TickMs = 50;

} // namespace

void KQGrabberController::registerDefaults()
{
    platform::UserDefaults::standardUserDefaults().registerDefaults(
        {{StopWhenNoVideoKey, QStringLiteral("YES")}});
}

KQGrabberController::KQGrabberController(std::shared_ptr<DVDevice> device, KQClock clock,
                                         KQFileSystem* fileSystem)
    : m_device(std::move(device)), m_clock(std::move(clock)), m_fileSystem(fileSystem)
{
    registerDefaults();
    m_avc = std::make_unique<KQAVController1394>(m_device);
    m_avc->setDelegate(this);
    if (m_avc->isConnected())
        makeGrabber();
}

KQGrabberController::~KQGrabberController()
{
    // The timer goes first so that no tick comes in between; stopping the grabber still calls the
    // delegate and the view, so both must be alive here or have been set to null.
    deactivate();
    if (m_grabber)
        m_grabber->stop();
    m_grabber.reset();
    m_avc->setDelegate(nullptr);
}

void KQGrabberController::makeGrabber()
{
    // Stopping the old grabber closes and reports its file before the object is replaced.
    if (m_grabber)
        m_grabber->stop();
    m_grabber = std::make_unique<KQSequenceGrabber>(*m_device, m_clock, m_fileSystem);
    m_grabber->setUsesIdleTimer(m_usesTimers);
    m_grabber->setCaptureVolume(m_captureVolume);
}

void KQGrabberController::setDelegate(KQGrabberControllerDelegate* delegate)
{
    m_delegate = delegate;
    // A delegate set after the camera was found still gets its connect call.
    if (m_delegate && m_avc->isConnected())
        m_delegate->avcConnected(*this);
}

bool KQGrabberController::isGrabbing() const
{
    return m_grabber && m_grabber->isGrabbing();
}

void KQGrabberController::play()
{
    if (m_avc->isPlaying())
        m_is_importing = false;
    m_avc->play();
}

void KQGrabberController::pause()
{
    const KQTransportButtons buttons = m_avc->transportButtons();
    if (!buttons.playing)
        return;
    // Pause is a toggle, and the grabber's own pause follows in maintain().
    if (buttons.paused)
        m_avc->play();
    else
        m_avc->playPause();
}

void KQGrabberController::stop()
{
    // Only the tape is stopped here; the tick that sees the stopped transport closes the file.
    m_avc->stop();
    m_is_importing = false;
}

void KQGrabberController::terminate()
{
    m_avc->stop();
    // No tick follows once the timer is gone, so the grabber is stopped directly.
    if (m_grabber && m_grabber->isInitialized())
        m_grabber->stop();
    m_is_importing = false;
    deactivate();
}

void KQGrabberController::record()
{
    if (!m_grabber)
        return;
    // Ends a running preview or clip; the grabber is then uninitialized, which makes the next tick
    // with a playing tape prepare it again with a file.
    m_grabber->stop();
    m_is_importing = true;
    m_capture_start_time = QDateTime::currentDateTime();
    if (!m_avc->isPlaying())
        m_avc->play();
}

void KQGrabberController::stopRecording()
{
    if (!m_grabber)
        return;
    m_is_importing = false;
    // Only the file is closed; the stream and the preview go on.
    m_grabber->stopRecording();
}

void KQGrabberController::beginRewind()
{
    // Refused while importing, because the grabber would write the fast-moving pictures into the
    // clip.
    if (m_avc->transportButtons().playing && !m_is_importing)
        m_avc->playReverseFast();
}

void KQGrabberController::beginForward()
{
    if (m_avc->transportButtons().playing && !m_is_importing)
        m_avc->playForwardFast();
}

void KQGrabberController::endRewind()
{
    // A tape that is not playing is wound; one in fast play returns to normal speed.
    if (!m_avc->isPlaying()) {
        m_avc->rewind();
        m_is_importing = false;
    } else {
        m_avc->play();
    }
}

void KQGrabberController::endForward()
{
    if (!m_avc->isPlaying()) {
        m_avc->fastForward();
        m_is_importing = false;
    } else {
        m_avc->play();
    }
}

void KQGrabberController::setUsesTimers(bool uses)
{
    m_usesTimers = uses;
    if (m_grabber)
        m_grabber->setUsesIdleTimer(uses);
    if (!uses)
        deactivate();
}

void KQGrabberController::activate()
{
    if (!m_usesTimers || isActive())
        return;
    m_maintainence_timer = std::make_unique<QTimer>();
    m_maintainence_timer->setInterval(TickMs);
    m_maintainence_timer->callOnTimeout([this] { maintain(); });
    m_maintainence_timer->start();
}

void KQGrabberController::deactivate()
{
    m_maintainence_timer.reset();
}

bool KQGrabberController::isActive() const
{
    return m_maintainence_timer != nullptr;
}

qint16 KQGrabberController::captureVolume() const
{
    return m_captureVolume;
}

void KQGrabberController::setCaptureVolume(qint16 volume)
{
    m_captureVolume = volume;
    if (m_grabber)
        m_grabber->setCaptureVolume(volume);
}

QSize KQGrabberController::previewSize() const
{
    return m_grabber_view ? m_grabber_view->previewSize() : QSize(320, 240);
}

void KQGrabberController::keepLastFrameAndDetach()
{
    if (!m_grabber_view)
        return;
    // The copy has to be taken before detaching, since the view then has no picture left to keep.
    m_grabber_view->cacheLastFrame();
    m_grabber_view->setGWorld(nullptr);
    m_viewDetached = true;
}

void KQGrabberController::maintain()
{
    KQGrabberState state;
    // Read before the grabber acts, so an import that ends in this tick is still reported as
    // running until the next.
    state.importing = m_is_importing;
    state.connected = m_avc->isConnected();
    unsigned hours = 0, minutes = 0, seconds = 0, frames = 0;
    m_avc->currentTimeHours(hours, minutes, seconds, frames);
    state.hours = hours;
    state.minutes = minutes;
    state.seconds = seconds;
    state.frames = frames;
    const KQTransportButtons buttons = m_avc->transportButtons();
    state.playing = buttons.playing;
    state.paused = buttons.paused;
    state.rewinding = buttons.rewinding;
    state.fastForwarding = buttons.fastForwarding;
    state.stopped = buttons.stopped;

    if (m_grabber) {
        if (buttons.playing) {
            if (!m_grabber->isInitialized()) {
                if (m_is_importing) {
                    const QString path =
                        m_delegate ? m_delegate->grabberNewFile(*this, QString()) : QString();
                    m_grabber->prepare(previewSize(), this, path, true);
                    if (!m_grabber->isRecording())
                        m_is_importing = false; // the first file could not be made; reported
                } else {
                    m_grabber->prepare(previewSize(), this, QString(), false);
                    m_grabber->start();
                }
            } else if (m_viewDetached && m_grabber_view) {
                m_grabber_view->setGWorld(&m_grabber->previewImage());
                m_viewDetached = false;
            }
            // If the stream would not start, the grabber is still not grabbing and this tries
            // again on the next tick.
            if (m_grabber && m_is_importing && !m_grabber->isGrabbing())
                m_grabber->start();
        }
        if (m_grabber && buttons.stopped && m_grabber->isInitialized()) {
            // Clearing the flag too makes the next play a preview instead of a new recording.
            m_grabber->stop();
            m_is_importing = false;
        }
        if (m_grabber && m_grabber->isGrabbing()) {
            if (buttons.paused && !m_grabber->isPaused())
                m_grabber->pause();
            else if (!buttons.paused && m_grabber->isPaused())
                m_grabber->unpause();
        }
        // A second round would cache with no picture attached and lose the kept frame, hence the
        // m_viewDetached test.
        if (!buttons.playing && (buttons.rewinding || buttons.fastForwarding) && !m_viewDetached)
            keepLastFrameAndDetach();
    }
    if (m_delegate)
        m_delegate->updateState(*this, state);
}

void KQGrabberController::avcDidConnect(KQAVController1394&)
{
    // The grabber comes first so that isConnected() is already true when the delegate is told.
    makeGrabber();
    if (m_delegate)
        m_delegate->avcConnected(*this);
}

void KQGrabberController::avcDidDisconnect(KQAVController1394&)
{
    // A lost camera ends the recording: otherwise a later play on the camera
    // would start one nobody asked for. The file written so far is reported.
    m_is_importing = false;
    // Detached while the grabber's image still exists; m_viewDetached then keeps
    // sequenceGrabberFinished() from caching again without a picture.
    keepLastFrameAndDetach();
    if (m_grabber)
        m_grabber->stop();
    m_grabber.reset();
    if (m_delegate)
        m_delegate->avcDisconnected(*this);
}

void KQGrabberController::sequenceGrabberHasGWorld(const QImage* gworld)
{
    if (m_grabber_view)
        m_grabber_view->setGWorld(gworld);
    m_viewDetached = false;
}

bool KQGrabberController::sequenceGrabberHandlerWantsNewFrame()
{
    // While the last picture waits to be painted, new ones are skipped, which spares their
    // decoding; writing to the file does not depend on this answer.
    return !m_grabber_view || (!m_viewDetached && !m_grabber_view->needsDisplay());
}

void KQGrabberController::sequenceGrabberHasNewFrame()
{
    if (m_grabber_view)
        m_grabber_view->setNeedsDisplay();
}

QString KQGrabberController::sequenceGrabberNewFile(KQSequenceGrabber&, const QString& path)
{
    return m_delegate ? m_delegate->grabberNewFile(*this, path) : QString();
}

void KQGrabberController::sequenceGrabberFinishedWithFile(KQSequenceGrabber&, const QString& path,
                                                          const QVariantMap& fileInfo)
{
    if (m_delegate)
        m_delegate->grabberFinishedWithFile(*this, path, fileInfo);
}

void KQGrabberController::sequenceGrabberFinished(KQSequenceGrabber&, const QString& path,
                                                  const QVariantMap& fileInfo)
{
    if (m_grabber_view && !m_viewDetached) {
        m_grabber_view->cacheLastFrame();
        m_grabber_view->setGWorld(nullptr);
    }
    m_viewDetached = false;
    if (m_delegate)
        m_delegate->grabberFinished(*this, path, fileInfo);
}

void KQGrabberController::sequenceGrabberNoLongerCapturingVideo(KQSequenceGrabber&)
{
    // Stopping the tape is enough, as a tick that sees it stopped ends the grabber.
    if (platform::UserDefaults::standardUserDefaults().boolForKey(StopWhenNoVideoKey))
        stop();
}

void KQGrabberController::sequenceGrabberFailedWithFile(KQSequenceGrabber&, const QString& path,
                                                        const QString& reason)
{
    m_is_importing = false;
    if (m_delegate)
        m_delegate->grabberFailedWithFile(*this, path, reason);
}

void KQGrabberController::sequenceGrabberStreamFailed(KQSequenceGrabber&)
{
    // The grabber has stopped itself by now; a tape left playing would have the next tick prepare
    // and start it again.
    m_avc->stop();
    m_is_importing = false;
}
