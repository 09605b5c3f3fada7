/*
 * Moves DV frames from the camera to the preview, the sound and a clip file. prepare() sets up the
 * image and the optional first file, start() opens the stream, and a repeating idle run takes the
 * waiting frames and passes them to receiveFrame(), which shows, plays and writes them.
 * finishFile() gives a clip its final name for breaks, write failures, stopRecording() and stop().
 * The timecodes, the anamorphic flag and the last frame time are cleared between clips, after
 * fileInfo() has read them. Handler calls may stop the capture, so the idle run tests its state
 * again.
 */
#include "KQ/KQSequenceGrabber.h"

#include "KQ/DVDevice.h"
#include "KQ/KQDVFrameRules.h"
#include "KQ/KQFileSystem.h"
#include "KQ/KQSequenceGrabberHandler.h"
#include "catalog/support/RQLogger.h"
#include "media/RQDVFrameParser.h"
#include "platform/Assert.h"
#include "platform/UserDefaults.h"

#include <QTimer>

#include <span>

namespace {

const QString NoVideoSecondsKey = QStringLiteral("StopCaptureWhenNoVideoToCaptureTimeInSeconds");
const QString NoSoundKey = QStringLiteral("GrabberDontLoadAudioChannel");
constexpr int IdleIntervalMs = 1000 / 30;
// Names to try when the finished file's name has been taken meanwhile.
constexpr int MaxNameTries = 1000;

} // namespace

void KQSequenceGrabber::registerDefaults()
{
    platform::UserDefaults::standardUserDefaults().registerDefaults(
        {{NoVideoSecondsKey, QStringLiteral("8.0")}});
}

KQSequenceGrabber::KQSequenceGrabber(DVDevice& device, KQClock clock, KQFileSystem* fileSystem)
    : m_device(device), m_clock(std::move(clock)),
      m_writer(fileSystem ? *fileSystem : KQFileSystem::standard())
{
    // Must precede the read below, which otherwise has no value for an unset key.
    registerDefaults();
    m_seconds_before_capture_stops_no_video =
        platform::UserDefaults::standardUserDefaults().floatForKey(NoVideoSecondsKey);
}

KQSequenceGrabber::~KQSequenceGrabber()
{
    m_idle_timer.reset();
    stop();
}

void KQSequenceGrabber::prepare(QSize size, KQSequenceGrabberHandler* handler, const QString& path,
                                bool isRecording)
{
    RQ_PARAMETER_ASSERT(handler != nullptr);
    m_handler = handler;
    m_break_clips_on_dv_start_stop = m_handler->sequenceGrabberBreaksClipsOnDVStartStopDetection();
    // This forgets a file instead of finishing it, so a running clip has to be ended by stop()
    // first.
    m_writer.reset();
    m_last_sound_sample_type = KQDVFrameRules::NoSourcePack;
    m_plays_sound = !platform::UserDefaults::standardUserDefaults().boolForKey(NoSoundKey);
    // A failed file does not end the preparation: the grabber stays initialized with a preview
    // image, and the caller sees the failure in isRecording().
    if (isRecording && !openFile(path))
        failRecording(QString(), QStringLiteral("The captured clip could not be started."));
    if (size.width() <= 0 || size.height() <= 0)
        size = QSize(320, 240);
    m_gworld = QImage(size, QImage::Format_ARGB32);
    m_gworld.fill(Qt::black);
    m_initialized = true;
    // The handler gets a pointer to a member, valid as long as this grabber; stop() empties the
    // image behind it.
    m_handler->sequenceGrabberHasGWorld(&m_gworld);
    m_is_paused = false;
    m_is_grabbing = false;
}

bool KQSequenceGrabber::openFile(const QString& path)
{
    QString error;
    if (m_writer.open(path, &error))
        return true;
    RQLogger::appendln(error);
    m_handler->sequenceGrabberFailedWithFile(*this, QString(), error);
    return false;
}

void KQSequenceGrabber::failRecording(const QString& keptPath, const QString& reason)
{
    RQLogger::appendln(QStringLiteral("Recording ended: %1").arg(reason));
    m_writer.reset();
    clearRecord();
    Q_UNUSED(keptPath);
}

void KQSequenceGrabber::clearRecord()
{
    m_timecode_in.reset();
    m_timecode_out.reset();
    m_is_anamorphic.reset();
    // Without a time the no-video watchdog stays off until the next frame arrives.
    m_last_frame_capture_time.reset();
}

void KQSequenceGrabber::start()
{
    RQ_ASSERT(m_initialized, "m_sequence_grabber != NULL");
    if (!m_device.startStream()) {
        RQLogger::appendln(QStringLiteral("The camera's DV stream could not be started."));
        // m_is_grabbing is not set, so the caller can see the failure and try again.
        return;
    }
    m_is_paused = false;
    m_is_grabbing = true;
    m_last_frame_date.reset();
    clearRecord();
    armIdleTimer();
}

void KQSequenceGrabber::armIdleTimer()
{
    if (!m_usesIdleTimer)
        return;
    if (!m_idle_timer) {
        m_idle_timer = std::make_unique<QTimer>();
        // Each run arms the next one at its end, so slow runs do not pile up.
        m_idle_timer->setSingleShot(true);
        m_idle_timer->callOnTimeout([this] { captureIdle(); });
    }
    m_idle_timer->start(IdleIntervalMs);
}

void KQSequenceGrabber::pause()
{
    m_is_paused = true;
    // Still grabbing, so the idle runs go on emptying the stream while receiveFrame() drops the
    // frames.
    m_is_grabbing = true;
    m_sound.stop();
}

void KQSequenceGrabber::unpause()
{
    m_is_paused = false;
    m_is_grabbing = true;
    // The watchdog counts from the end of the pause, not from the last frame before it.
    if (m_last_frame_capture_time)
        m_last_frame_capture_time = m_clock();
}

void KQSequenceGrabber::drainStream()
{
    std::vector<QByteArray> frames;
    const bool ok = m_device.takeFrames(frames);
    for (const QByteArray& frame : frames)
        receiveFrame(frame);
    // Frames that came before the failure are used first, and one of them may already have led to
    // a stop.
    if (!ok && m_initialized) {
        RQLogger::appendln(QStringLiteral("The camera's DV stream failed; ending the capture."));
        stop();
        if (m_handler)
            m_handler->sequenceGrabberStreamFailed(*this);
    }
}

void KQSequenceGrabber::captureIdle()
{
    if (!m_initialized || !m_is_grabbing)
        return;
    drainStream();
    if (!m_initialized || !m_is_grabbing)
        return;
    // With 8 s allowed, 8000 ms since the last frame is still accepted and 8001 ms is not.
    if (!m_is_paused && m_last_frame_capture_time &&
        (m_clock() - *m_last_frame_capture_time) / 1000.0 > m_seconds_before_capture_stops_no_video)
        m_handler->sequenceGrabberNoLongerCapturingVideo(*this);
    // The handler may have stopped the capture just now; arming the timer would then keep it
    // running.
    if (m_initialized && m_is_grabbing)
        armIdleTimer();
}

void KQSequenceGrabber::receiveFrame(const QByteArray& frame)
{
    if (!KQDVFrameRules::isWholeFrame(frame)) {
        ++m_droppedFrames;
        return;
    }
    if (m_is_paused)
        return;
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(frame.constData()),
                                              static_cast<size_t>(frame.size()));
    // A frame without readable data counts as one with no date or timecode and is still written.
    const RQDVFrameInfo info =
        RQDVFrameParser::captureFrameInfo(bytes, frame.size() == RQDVFrameParser::NTSCFrameSize)
            .value_or(RQDVFrameInfo{});
    bool breakDue = false;
    if (m_break_clips_on_dv_start_stop) {
        breakDue = KQDVFrameRules::dateBreakDue(m_last_frame_date, info.date);
        // Stored even when missing, so a break needs dates in two successive frames.
        m_last_frame_date = info.date;
    }
    if (m_is_grabbing && m_handler->sequenceGrabberHandlerWantsNewFrame() &&
        m_decoder.decode(frame, m_gworld))
        m_handler->sequenceGrabberHasNewFrame();
    if (m_is_grabbing && m_plays_sound)
        m_sound.play(frame);

    if (isRecording()) {
        const int sampleType = KQDVFrameRules::sampleType(frame);
        if (KQDVFrameRules::soundBreakDue(m_last_sound_sample_type, sampleType)) {
            RQLogger::appendln(QStringLiteral("breaking clip because of sound sample type"));
            breakDue = true;
        }
        if (breakDue) {
            // The break comes before the write, so the frame that differs becomes the first of the
            // new file.
            const QString finished = finishFile();
            if (!finished.isEmpty())
                m_handler->sequenceGrabberFinishedWithFile(*this, finished, fileInfo());
            clearRecord();
            if (!openFile(m_handler->sequenceGrabberNewFile(*this, finished))) {
                failRecording(QString(), QStringLiteral("The next captured clip could not be started."));
                return;
            }
        }
        QString error;
        if (!m_writer.write(frame, &error)) {
            RQLogger::appendln(error);
            // The writer has cut the file back to whole frames, so it can be named like a finished
            // clip.
            const QString kept = finishFile();
            if (!kept.isEmpty())
                m_handler->sequenceGrabberFinishedWithFile(*this, kept, fileInfo());
            m_handler->sequenceGrabberFailedWithFile(*this, kept, error);
            failRecording(kept, error);
            return;
        }
        // A frame without a source pack stores NoSourcePack here, so the frame after it causes no
        // sound break.
        m_last_sound_sample_type = sampleType;
    }
    // Reached after the break and the write, so the first and last timecodes belong to the current
    // clip.
    if (info.timecode && !m_timecode_in)
        m_timecode_in = info.timecode;
    if (info.timecode)
        m_timecode_out = info.timecode;
    m_is_anamorphic = info.anamorphic;
    m_last_frame_capture_time = m_clock();
}

QVariantMap KQSequenceGrabber::fileInfo() const
{
    if (!m_timecode_in)
        return {};
    QVariantMap info{
        {QStringLiteral("timecode_in"), QVariant::fromValue(*m_timecode_in)},
        {QStringLiteral("timecode_out"), QVariant::fromValue(m_timecode_out.value_or(*m_timecode_in))}};
    if (m_is_anamorphic)
        info.insert(QStringLiteral("anamorphic"), *m_is_anamorphic);
    return info;
}

QString KQSequenceGrabber::finishFile()
{
    // A file that received no frame is no clip.
    m_writer.discardIfEmpty();
    if (!m_writer.hasFile())
        return {};
    QString error;
    KQDVFileWriter::Move move = m_writer.finish(&error);
    // Each round shows the handler the taken name and asks for another; an empty answer, a
    // different result or 1000 tries end it.
    for (int tries = 0; move == KQDVFileWriter::Move::NameTaken && tries < MaxNameTries; ++tries) {
        const QString next = m_handler->sequenceGrabberNewFile(*this, m_writer.finalPath());
        if (next.isEmpty())
            break;
        move = m_writer.moveTo(next, &error);
    }
    if (move == KQDVFileWriter::Move::Done) {
        // finalPath() returns a reference into the writer, so it is copied before reset().
        const QString path = m_writer.finalPath();
        m_writer.reset();
        return path;
    }
    if (move == KQDVFileWriter::Move::NameTaken)
        error = QStringLiteral("No free name was left for %1").arg(m_writer.temporaryFilePath());
    const QString kept = m_writer.temporaryFilePath();
    RQLogger::appendln(QStringLiteral("The captured frames stay in %1: %2").arg(kept, error));
    m_handler->sequenceGrabberFailedWithFile(*this, kept, error);
    m_writer.reset();
    // The failure is already reported; the empty path keeps callers from announcing a finished
    // clip.
    return {};
}

void KQSequenceGrabber::stopRecording()
{
    if (!m_writer.hasFile())
        return;
    const QString finished = finishFile();
    if (!finished.isEmpty())
        m_handler->sequenceGrabberFinishedWithFile(*this, finished, fileInfo());
    clearRecord();
}

void KQSequenceGrabber::stop()
{
    if (!m_initialized)
        return;
    if (m_idle_timer)
        m_idle_timer->stop();
    // Frames already received are written before the file is closed.
    if (m_is_grabbing && !m_is_paused && isRecording()) {
        std::vector<QByteArray> frames;
        m_device.takeFrames(frames);
        for (const QByteArray& frame : frames)
            receiveFrame(frame);
    }
    m_device.stopStream();
    m_sound.stop();
    const bool hadFile = m_writer.hasFile();
    const QString finished = finishFile();
    const QVariantMap info = hadFile && !finished.isEmpty() ? fileInfo() : QVariantMap();
    // Cleared before the handler is called, so a stop() from inside it returns at once.
    m_initialized = false;
    m_is_paused = false;
    m_is_grabbing = false;
    m_last_frame_date.reset();
    if (m_handler)
        m_handler->sequenceGrabberFinished(*this, finished, info);
    clearRecord();
    // Emptied last, because the handler may still copy the final picture.
    m_gworld = QImage();
}
