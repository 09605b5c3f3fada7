#pragma once

#include "media/RQAudioOutput.h"
#include "media/RQMovie.h"

#include <QImage>
#include <QObject>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class RQPlaybackAudio;
class RQPlaybackSource;

// Plays a movie: shows any of its frames exactly, steps, and plays at a rate
// from fast reverse to fast forward. The movie is a list of segments (a file,
// the movie's first frame in it, a frame count), as the segment movies of
// split clips and the combined movies of several clips are; playing goes on
// from one segment into the next without a gap. Frames count from 0 (frame i
// is the movie's sample i + 1).
//
// At normal speed forward the sound plays through the audio output and is the
// clock; at any other rate the sound is muted and the player keeps time by
// its clock (microseconds, a steady clock unless a test gives one). The timer
// only moves playback on; tick() does the same for tests, which need neither
// a display nor a sound device. Main thread.
class RQMoviePlayer : public QObject {
    Q_OBJECT

public:
    struct Segment {
        QString path;
        int firstFrame = 0;
        int frameCount = 0;
        friend bool operator==(const Segment&, const Segment&) = default;
    };

    explicit RQMoviePlayer(QObject* parent = nullptr);
    ~RQMoviePlayer() override;

    // The default is the system's output, made on the first play with sound.
    void setAudioOutput(std::unique_ptr<RQAudioOutput> output);
    void setClock(std::function<qint64()> microseconds);

    // Stops, and shows the movie's first frame; null: nothing.
    void setMovie(const RQMoviePtr& movie);
    RQMoviePtr movie() const { return m_movie; }
    const std::vector<Segment>& segments() const { return m_segments; }
    int frameCount() const { return m_movie ? m_movie->sampleCount() : 0; }
    int currentFrame() const { return m_current; }
    // The movie time of the shown frame's start; the movie's duration.
    qint64 currentTime() const;
    qint64 duration() const { return m_movie ? m_movie->duration() : 0; }

    // The picture of a frame at the file's size; null outside the movie or
    // when it cannot be decoded.
    QImage imageAtFrame(int frame);
    QImage currentImage() { return imageAtFrame(m_current); }

    // Clamped to the movie. Playing goes on from the new frame.
    void setCurrentFrame(int frame);
    void setCurrentTime(qint64 time);
    void step(int frames);
    void goToBeginning() { setCurrentFrame(0); }
    void goToEnd() { setCurrentFrame(frameCount() - 1); }

    float rate() const { return m_rate; }
    // A rate closer to 0 than a millionth stops.
    void setRate(float rate);
    bool isPlaying() const { return m_rate != 0.0f; }
    bool isPlayingSound() const { return m_soundPlaying; }
    // Pictures decoded so far from every file (pictures served from a cache
    // are not counted).
    int decodedPictureCount() const;

    // Moves playback on to where the clock says; the timer calls it.
    void tick();

signals:
    void frameChanged(int frame);
    void rateChanged(float rate);

private:
    struct Frame {
        int source = -1;
        qint64 sourceTime = 0;
        qint64 position = 0;
        int size = 0;
    };

    RQPlaybackSource* sourceFor(int index);
    RQPlaybackAudio* audioFor(const QString& path);
    void buildFrames();
    void restartClock();
    void startSound();
    void stopSound();
    void feedSound();
    bool startAudioSegment(int segment, int frame);
    qint64 now() const;
    void show(int frame);

    RQMoviePtr m_movie;
    std::vector<Frame> m_frames;
    std::vector<QString> m_paths;
    std::vector<Segment> m_segments;
    std::map<int, std::unique_ptr<RQPlaybackSource>> m_sources;
    std::map<QString, std::unique_ptr<RQPlaybackAudio>> m_audio;
    int m_current = 0;
    float m_rate = 0.0f;

    std::function<qint64()> m_clock;
    QTimer m_timer;
    qint64 m_startClock = 0;
    qint64 m_startTime = 0;

    std::unique_ptr<RQAudioOutput> m_output;
    bool m_soundPlaying = false;
    int m_audioSegment = -1;
    qint64 m_audioFramesLeft = 0;
};
