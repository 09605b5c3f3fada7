/*
 * Decodes the sound of each DV frame, converts it to the output rate, scales it by the volume and
 * hands it to an output through a byte queue. play() runs these steps in order and opens the
 * output only when there is sound to play. The converter and queue last from frame to frame until
 * stop() clears them, after which the next play() starts afresh.
 */
#include "KQ/KQCaptureSound.h"

#include "KQ/KQDVAudioDecoder.h"
#include "catalog/support/RQLogger.h"
#include "media/RQAudioOutput.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

KQCaptureSound::OutputFactory& outputFactory()
{
    static KQCaptureSound::OutputFactory factory;
    return factory;
}

} // namespace

// Takes effect when the next output is opened; one already running stays in use until stop().
void KQCaptureSound::setOutputFactory(OutputFactory factory)
{
    outputFactory() = std::move(factory);
}

KQCaptureSound::KQCaptureSound() = default;

KQCaptureSound::~KQCaptureSound()
{
    stop();
}

void KQCaptureSound::setVolume(qint16 volume)
{
    m_volume = volume;
    // Negative volumes mute as well. Nothing needs restarting afterwards: once the volume is
    // positive, the next play() reopens the output.
    if (m_volume <= 0)
        stop();
}

void KQCaptureSound::stop()
{
    if (m_output)
        m_output->stop();
    m_output.reset();
    m_outputFailed = false;
    m_resampler.reset();
    m_inputRate = 0;
    m_queued.clear();
}

bool KQCaptureSound::ensureOutput()
{
    if (m_output)
        return true;
    if (m_outputFailed)
        return false;
    m_output = outputFactory() ? outputFactory()() : RQAudioOutput::createDefault();
    if (m_output && m_output->start())
        return true;
    m_output.reset();
    // Keeps play() from trying to open a missing output again for every frame.
    m_outputFailed = true; // until the sound is stopped and started again
    // Shared by all instances, so the message is logged once per process.
    static bool told = false;
    if (!told) {
        told = true;
        RQLogger::appendln(QStringLiteral("Capture plays no sound: no sound output is available."));
    }
    return false;
}

void KQCaptureSound::play(const QByteArray& frame)
{
    if (m_volume <= 0)
        return;
    const std::optional<KQDVAudioDecoder::Sound> sound = KQDVAudioDecoder::decode(frame);
    // ensureOutput() comes last so that silent frames open no output, and it must succeed before
    // feed(), which uses m_output unchecked.
    if (!sound || sound->samples.isEmpty() || !ensureOutput())
        return;
    QByteArray samples = toOutputRate(sound->sampleRate, sound->samples);
    applyVolume(samples);
    m_queued.append(samples);
    feed();
}

QByteArray KQCaptureSound::toOutputRate(int sampleRate, const QByteArray& samples)
{
    if (sampleRate != m_inputRate) {
        // A new rate starts afresh; what the old converter still held is dropped.
        m_resampler.reset();
        // Stored even if the setup below fails, so a failing rate is not tried again each frame;
        // its sound stays empty until the rate changes or stop() runs.
        m_inputRate = sampleRate;
        if (sampleRate != OutputRate) {
            SwrContext* raw = nullptr;
            AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
            if (swr_alloc_set_opts2(&raw, &stereo, AV_SAMPLE_FMT_S16, OutputRate, &stereo, AV_SAMPLE_FMT_S16,
                                    sampleRate, 0, nullptr) >= 0 &&
                swr_init(raw) >= 0)
                m_resampler.reset(raw);
            else
                swr_free(&raw);
        }
    }
    if (sampleRate == OutputRate)
        return samples;
    if (!m_resampler)
        return {};
    const int inFrames = int(samples.size() / BytesPerFrame);
    // An upper bound that includes samples still held in the converter; the buffer is cut to the
    // real count afterwards.
    const int outFrames = swr_get_out_samples(m_resampler.get(), inFrames);
    if (outFrames <= 0)
        return {};
    QByteArray converted(qsizetype(outFrames) * BytesPerFrame, Qt::Uninitialized);
    auto* out = reinterpret_cast<std::uint8_t*>(converted.data());
    const auto* in = reinterpret_cast<const std::uint8_t*>(samples.constData());
    const int made = swr_convert(m_resampler.get(), &out, outFrames, &in, inFrames);
    converted.truncate(qsizetype(std::max(made, 0)) * BytesPerFrame);
    return converted;
}

void KQCaptureSound::applyVolume(QByteArray& samples) const
{
    if (m_volume == 256)
        return;
    auto* values = reinterpret_cast<std::int16_t*>(samples.data());
    const qsizetype count = samples.size() / qsizetype(sizeof(std::int16_t));
    for (qsizetype i = 0; i < count; ++i) {
        // At volume 512 a sample of 20000 becomes 40000 and is clamped to 32767 instead of
        // wrapping to a negative value.
        const int scaled = int(values[i]) * m_volume / 256;
        values[i] = std::int16_t(std::clamp(scaled, int(std::numeric_limits<std::int16_t>::min()),
                                            int(std::numeric_limits<std::int16_t>::max())));
    }
}

void KQCaptureSound::feed()
{
    // Rounded down to whole stereo frames, 1023 free bytes to 1020, so left and right never swap.
    const qint64 free = std::max<qint64>(m_output->bytesFree(), 0) / BytesPerFrame * BytesPerFrame;
    const qint64 now = std::min<qint64>(free, m_queued.size());
    if (now > 0) {
        m_output->write(m_queued.left(now));
        m_queued.remove(0, now);
    }
    // The limit is 48000 bytes: with 50000 left waiting, the oldest 2000 go.
    if (m_queued.size() > MaxQueuedBytes) {
        const qint64 excess = m_queued.size() - MaxQueuedBytes;
        m_queued.remove(0, excess);
        m_droppedBytes += excess;
    }
}
