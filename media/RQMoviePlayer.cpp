#include "media/RQMoviePlayer.h"

#include "media/RQPlaybackAudio.h"
#include "media/RQPlaybackSource.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>

namespace {
constexpr int TimerInterval = 5; // ms; the frame shown follows the clock
constexpr float RateEpsilon = 1e-6f;

bool isNormalSpeed(float rate)
{
    return std::fabs(rate - 1.0f) < RateEpsilon;
}
} // namespace

RQMoviePlayer::RQMoviePlayer(QObject* parent) : QObject(parent)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(TimerInterval);
    connect(&m_timer, &QTimer::timeout, this, &RQMoviePlayer::tick);
}

RQMoviePlayer::~RQMoviePlayer()
{
    stopSound();
}

void RQMoviePlayer::setAudioOutput(std::unique_ptr<RQAudioOutput> output)
{
    stopSound();
    m_output = std::move(output);
}

void RQMoviePlayer::setClock(std::function<qint64()> microseconds)
{
    m_clock = std::move(microseconds);
}

qint64 RQMoviePlayer::now() const
{
    if (m_clock)
        return m_clock();
    static QElapsedTimer steady;
    if (!steady.isValid())
        steady.start();
    return steady.nsecsElapsed() / 1000;
}

void RQMoviePlayer::setMovie(const RQMoviePtr& movie)
{
    setRate(0.0f);
    m_movie = movie;
    m_sources.clear();
    m_audio.clear();
    m_current = 0;
    buildFrames();
    emit frameChanged(m_current);
}

void RQMoviePlayer::buildFrames()
{
    m_frames.clear();
    m_paths.clear();
    m_segments.clear();
    if (!m_movie)
        return;
    const int count = m_movie->sampleCount();
    m_frames.resize(size_t(count));
    double previousSeconds = 0;
    for (int i = 0; i < count; ++i) {
        const RQMovie::Sample* sample = m_movie->sample(i + 1);
        const QString path = m_movie->samplePath(i + 1);
        auto known = std::find(m_paths.begin(), m_paths.end(), path);
        if (known == m_paths.end())
            known = m_paths.insert(m_paths.end(), path);
        Frame& frame = m_frames[size_t(i)];
        frame.source = int(known - m_paths.begin());
        frame.sourceTime = sample->sourceTime;
        frame.position = sample->position;
        frame.size = sample->size;
        // A new segment where the file changes or the frames stop following
        // each other in it.
        const double frameSeconds = double(sample->duration) / double(m_movie->timeScale());
        RQPlaybackSource* source = sourceFor(i);
        const double seconds =
            source ? source->presentationSeconds(frame.sourceTime, frame.position, frame.size, frameSeconds)
                   : 0.0;
        const bool follows = !m_segments.empty() && m_frames[size_t(i - 1)].source == frame.source &&
                             std::fabs(seconds - previousSeconds - frameSeconds) < frameSeconds / 2;
        if (follows)
            ++m_segments.back().frameCount;
        else
            m_segments.push_back({path, i, 1});
        previousSeconds = seconds;
    }
}

RQPlaybackSource* RQMoviePlayer::sourceFor(int index)
{
    if (index < 0 || size_t(index) >= m_frames.size())
        return nullptr;
    const int source = m_frames[size_t(index)].source;
    auto found = m_sources.find(source);
    if (found == m_sources.end())
        found = m_sources.emplace(source, RQPlaybackSource::open(m_paths[size_t(source)])).first;
    return found->second.get();
}

RQPlaybackAudio* RQMoviePlayer::audioFor(const QString& path)
{
    auto found = m_audio.find(path);
    if (found == m_audio.end())
        found = m_audio.emplace(path, RQPlaybackAudio::open(path)).first;
    return found->second.get();
}

int RQMoviePlayer::decodedPictureCount() const
{
    int count = 0;
    for (const auto& [index, source] : m_sources)
        count += source ? source->decodedPictureCount() : 0;
    return count;
}

qint64 RQMoviePlayer::currentTime() const
{
    const RQMovie::Sample* sample = m_movie ? m_movie->sample(m_current + 1) : nullptr;
    return sample ? sample->time : 0;
}

QImage RQMoviePlayer::imageAtFrame(int frame)
{
    RQPlaybackSource* source = sourceFor(frame);
    if (!source)
        return {};
    const Frame& f = m_frames[size_t(frame)];
    return source->picture(f.sourceTime, f.position, f.size);
}

void RQMoviePlayer::show(int frame)
{
    frame = std::clamp(frame, 0, std::max(frameCount() - 1, 0));
    if (frame == m_current)
        return;
    m_current = frame;
    emit frameChanged(frame);
}

void RQMoviePlayer::setCurrentFrame(int frame)
{
    show(frame);
    if (isPlaying())
        restartClock();
}

void RQMoviePlayer::setCurrentTime(qint64 time)
{
    if (!m_movie || m_movie->sampleCount() == 0)
        return;
    const int sample = m_movie->sampleAtTime(std::max<qint64>(time, 0));
    setCurrentFrame(sample > 0 ? sample - 1 : frameCount() - 1);
}

void RQMoviePlayer::step(int frames)
{
    setCurrentFrame(m_current + frames);
}

void RQMoviePlayer::setRate(float rate)
{
    if (std::fabs(rate) < RateEpsilon || frameCount() == 0)
        rate = 0.0f;
    if (rate == m_rate)
        return;
    m_rate = rate;
    if (m_rate == 0.0f) {
        m_timer.stop();
        stopSound();
    } else {
        restartClock();
        m_timer.start();
    }
    emit rateChanged(m_rate);
}

void RQMoviePlayer::restartClock()
{
    stopSound();
    // Playing forward from the last frame (or back from the first) starts over.
    if (m_rate > 0 && m_current >= frameCount() - 1)
        show(0);
    else if (m_rate < 0 && m_current <= 0)
        show(frameCount() - 1);
    m_startTime = currentTime();
    m_startClock = now();
    if (isNormalSpeed(m_rate))
        startSound();
}

void RQMoviePlayer::tick()
{
    if (!isPlaying() || !m_movie)
        return;
    const qint64 scale = m_movie->timeScale();
    qint64 elapsed; // movie time since the start
    if (m_soundPlaying) {
        feedSound();
        elapsed = m_output->playedMicroseconds() * scale / 1000000;
    } else {
        elapsed = qint64(double(now() - m_startClock) * double(m_rate) * double(scale) / 1e6);
    }
    const qint64 time = m_startTime + elapsed;
    if (time >= duration()) {
        show(frameCount() - 1);
        setRate(0.0f);
    } else if (time < 0) {
        show(0);
        setRate(0.0f);
    } else {
        show(m_movie->sampleAtTime(time) - 1);
    }
}

void RQMoviePlayer::startSound()
{
    if (!m_output)
        m_output = RQAudioOutput::createDefault();
    const auto segment = std::find_if(m_segments.begin(), m_segments.end(), [this](const Segment& s) {
        return m_current >= s.firstFrame && m_current < s.firstFrame + s.frameCount;
    });
    if (segment == m_segments.end() || !m_output->start())
        return;
    m_soundPlaying = true;
    startAudioSegment(int(segment - m_segments.begin()), m_current);
    feedSound();
}

void RQMoviePlayer::stopSound()
{
    if (m_soundPlaying && m_output)
        m_output->stop();
    m_soundPlaying = false;
    m_audioSegment = -1;
}

bool RQMoviePlayer::startAudioSegment(int index, int frame)
{
    if (index < 0 || size_t(index) >= m_segments.size()) {
        m_audioSegment = -1;
        return false;
    }
    const Segment& segment = m_segments[size_t(index)];
    m_audioSegment = index;
    const RQMovie::Sample* first = m_movie->sample(frame + 1);
    const RQMovie::Sample* last = m_movie->sample(segment.firstFrame + segment.frameCount);
    const double scale = double(m_movie->timeScale());
    // The segment's sound is cut or padded to its pictures' length, so the
    // clock stays on the pictures across segments.
    m_audioFramesLeft =
        std::llround(double(last->time + last->duration - first->time) / scale * RQPlaybackAudio::SampleRate);
    if (RQPlaybackAudio* audio = audioFor(segment.path)) {
        const Frame& f = m_frames[size_t(frame)];
        RQPlaybackSource* source = sourceFor(frame);
        const double frameSeconds = double(first->duration) / scale;
        audio->seek(source ? source->presentationSeconds(f.sourceTime, f.position, f.size, frameSeconds) : 0);
    }
    return true;
}

void RQMoviePlayer::feedSound()
{
    constexpr int Chunk = 2048; // sample frames
    while (m_audioSegment >= 0 && m_output->bytesFree() >= Chunk * RQPlaybackAudio::BytesPerFrame) {
        if (m_audioFramesLeft <= 0) {
            const int next = m_audioSegment + 1;
            if (!startAudioSegment(
                    next, size_t(next) < m_segments.size() ? m_segments[size_t(next)].firstFrame : 0))
                return;
            continue;
        }
        const int wanted = int(std::min<qint64>(Chunk, m_audioFramesLeft));
        RQPlaybackAudio* audio = audioFor(m_segments[size_t(m_audioSegment)].path);
        QByteArray bytes = audio ? audio->read(wanted) : QByteArray();
        if (bytes.size() < wanted * RQPlaybackAudio::BytesPerFrame)
            bytes.append(QByteArray(wanted * RQPlaybackAudio::BytesPerFrame - bytes.size(), '\0'));
        m_output->write(bytes);
        m_audioFramesLeft -= wanted;
    }
}
