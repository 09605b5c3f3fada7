#pragma once

#include "media/PreviewEncoder.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/rational.h>
#include <libavutil/samplefmt.h>
}

#include <memory>
#include <optional>

struct AVFrame;

// The output half of PreviewEncoder: the video and AAC encoders and the muxer
// of one movie file. Video frames come in as YUV 4:2:0 pictures of the chosen
// size, sound as interleaved or planar samples of the source's format, which
// the writer converts and cuts into the AAC encoder's frames. The AAC encoder
// runs on a thread of the writer's own; the calling thread does the rest.
class PreviewMovieWriter {
public:
    struct Video {
        QSize size;
        AVRational sampleAspectRatio{1, 1};
        AVRational frameRate{25, 1};
    };
    struct Audio {
        int sampleRate = 48000;
        AVChannelLayout layout{};
        AVSampleFormat format = AV_SAMPLE_FMT_S16;
    };

    PreviewMovieWriter();
    ~PreviewMovieWriter();
    PreviewMovieWriter(const PreviewMovieWriter&) = delete;
    PreviewMovieWriter& operator=(const PreviewMovieWriter&) = delete;

    // formatName: "mov" or "mp4". 0 or a negative FFmpeg error (detail says what failed).
    int open(const QString& path, const char* formatName, const PreviewEncoder::Options& options,
             const Video& video, const std::optional<Audio>& audio, QString* detail);
    // frame: a picture of the size given to open(); pts counts output frames.
    int writeVideo(AVFrame* frame, int64_t pts);
    // samples in the format given to open(); data as in AVFrame::extended_data.
    int writeAudio(const uint8_t* const* data, int sampleCount);
    // Drains the encoders, writes the trailer and closes the file.
    int finish();

private:
    struct State;
    int drain(bool video);
    int convertAudio(const uint8_t* const* data, int sampleCount);
    int encodeAudioFrame(int count);
    void audioLoop();

    std::unique_ptr<State> m_state;
};
