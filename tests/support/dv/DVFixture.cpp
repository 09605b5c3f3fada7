/*
 * Builds DV frames from a description of recordings and saves them as raw DV or as a movie.
 * encodePictures() encodes one painted picture per recording; frames() copies that picture for
 * each frame, lets stamp() overwrite its pack slots and hands it to patch last. writeRaw(),
 * writeMovie() and frame() start from frames(), so each call encodes anew from the public fields
 * and nothing is cached. addSound() is a separate step for finished frames: it muxes them with a
 * tone and copies back just the audio blocks.
 */
#include "tests/support/dv/DVFixture.h"

#include "media/FFmpegHandles.h"

#include <QFile>

#include <cstring>
#include <memory>
#include <stdexcept>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
}

namespace rqtest {

namespace {
// A sequence is 150 blocks of 80 bytes, so a 144000-byte PAL frame has 12 sequences and a
// 120000-byte NTSC frame has 10. The pack offsets below rest on this layout.
constexpr int SequenceSize = 12000;
constexpr int BlockSize = 80;

// A code of 0 means there is no libav error to describe, and the message then holds only `what`.
[[noreturn]] void fail(const QString& what, int code = 0)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    if (code)
        av_make_error_string(text, sizeof text, code);
    throw std::runtime_error((what + QStringLiteral(" ") + QString::fromLocal8Bit(text)).toStdString());
}

// Puts the tens digit in the high nibble and the units in the low one, then ORs in the flags:
// bcd(47, 0x80) is 0x47 | 0x80 = 0xC7. The value must be 0 to 99, and the flags must avoid bits
// the tens digit can use, or the number could not be read back.
std::uint8_t bcd(int value, std::uint8_t flags)
{
    return std::uint8_t(((value / 10) << 4 | (value % 10)) | flags);
}

int sequences(DVStandard standard)
{
    return standard == DVStandard::PAL ? 12 : 10;
}

// The whole number that timecode counts by. NTSC pictures really run at 30000/1001, which
// frameRate() gives, so the two must not be swapped.
int framesPerSecond(DVStandard standard)
{
    return standard == DVStandard::PAL ? 25 : 30;
}

AVRational frameRate(DVStandard standard)
{
    return standard == DVStandard::PAL ? AVRational{25, 1} : AVRational{30000, 1001};
}

// Luma is a diagonal ramp from 16 to 215 that moves by 40 per recording, so it repeats after five.
// Chroma keeps such recordings apart: numbers 0 and 5 share their luma, but have chroma 128/128
// and 153/103.
void paintPicture(AVFrame* picture, int recording)
{
    const int shift = recording * 40;
    for (int y = 0; y < picture->height; ++y) {
        std::uint8_t* row = picture->data[0] + y * picture->linesize[0];
        for (int x = 0; x < picture->width; ++x)
            row[x] = std::uint8_t(16 + ((x + y + shift) % 200));
    }
    // 4:2:0 halves chroma both ways (360x288 for PAL), while 4:1:1 keeps the full height and
    // quarters the width (180x480 for NTSC).
    const int chromaHeight = picture->format == AV_PIX_FMT_YUV420P ? picture->height / 2 : picture->height;
    const int chromaWidth = picture->format == AV_PIX_FMT_YUV420P ? picture->width / 2 : picture->width / 4;
    for (int plane = 1; plane <= 2; ++plane) {
        for (int y = 0; y < chromaHeight; ++y)
            std::memset(picture->data[plane] + y * picture->linesize[plane],
                        128 + (plane == 1 ? 1 : -1) * (recording * 23 % 90), size_t(chromaWidth));
    }
}
} // namespace

int DVFixture::frameCount() const
{
    int count = 0;
    for (const DVRecording& recording : recordings)
        count += recording.frames;
    return count;
}

// The size before patch runs; a patch that resizes a frame is not reflected here.
int DVFixture::frameSize() const
{
    return standard == DVStandard::PAL ? 144000 : 120000;
}

// Returns the pictures in the order of `recordings`, so frames() can use the same index for both.
std::vector<QByteArray> DVFixture::encodePictures() const
{
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_DVVIDEO);
    if (!codec)
        fail(QStringLiteral("no DV encoder"));
    std::unique_ptr<AVCodecContext, ffmpeg::CodecContextFree> context(avcodec_alloc_context3(codec));
    const bool pal = standard == DVStandard::PAL;
    context->width = 720;
    context->height = pal ? 576 : 480;
    context->pix_fmt = pal ? AV_PIX_FMT_YUV420P : AV_PIX_FMT_YUV411P;
    context->time_base = av_inv_q(frameRate(standard));
    // Pixel shapes that give the intended display shape: for PAL 720 * 64/45 = 1024 across 576
    // lines is 16:9, and 720 * 16/15 = 768 is 4:3.
    context->sample_aspect_ratio = widescreen ? (pal ? AVRational{64, 45} : AVRational{32, 27})
                                              : (pal ? AVRational{16, 15} : AVRational{8, 9});
    if (const int result = avcodec_open2(context.get(), codec, nullptr); result < 0)
        fail(QStringLiteral("cannot open the DV encoder"), result);
    std::unique_ptr<AVFrame, ffmpeg::FrameFree> picture(av_frame_alloc());
    picture->format = context->pix_fmt;
    picture->width = context->width;
    picture->height = context->height;
    if (const int result = av_frame_get_buffer(picture.get(), 0); result < 0)
        fail(QStringLiteral("no picture buffer"), result);
    std::unique_ptr<AVPacket, ffmpeg::PacketFree> packet(av_packet_alloc());
    std::vector<QByteArray> pictures;
    for (size_t i = 0; i < recordings.size(); ++i) {
        paintPicture(picture.get(), int(i));
        picture->pts = qint64(i);
        // DV codes each picture on its own, so one packet is expected straight after each picture.
        // An encoder asking for more input would count as a failure here.
        int result = avcodec_send_frame(context.get(), picture.get());
        if (result >= 0)
            result = avcodec_receive_packet(context.get(), packet.get());
        if (result < 0)
            fail(QStringLiteral("cannot encode a DV frame"), result);
        // This constructor copies the bytes, which must happen before the packet's buffer is
        // released below.
        pictures.emplace_back(reinterpret_cast<const char*>(packet->data), packet->size);
        av_packet_unref(packet.get());
    }
    return pictures;
}

// Works out the values for frame `index` of its recording, then writes them over the slots in all
// sequences. A value the recording lacks is written as 0xFF bytes, so nothing the encoder left in
// those slots can pass for it.
void DVFixture::stamp(QByteArray& frame, const DVRecording& recording, int index) const
{
    std::optional<std::array<std::uint8_t, 5>> timecode, date, time;
    if (recording.timecode) {
        const int fps = framesPerSecond(standard);
        const DVTimecodeValue& t = *recording.timecode;
        // Turns the start into a frame count, adds the index and splits the sum again so that
        // carries work. In PAL, 00:00:59:24 with index 1 gives 1499 + 1 = 1500 frames, which is 60
        // seconds and 0 frames, hence 00:01:00:00. Hours wrap from 23 to 0.
        qint64 total = ((qint64(t.hours) * 60 + t.minutes) * 60 + t.seconds) * fps + t.frames + index;
        DVTimecodeValue value;
        value.frames = int(total % fps);
        total /= fps;
        value.seconds = int(total % 60);
        total /= 60;
        value.minutes = int(total % 60);
        value.hours = int(total / 60 % 24);
        timecode = timecodePack(value);
    }
    if (recording.start.isValid()) {
        const AVRational rate = frameRate(standard);
        // Whole seconds elapsed at the true rate, rounded down. For NTSC, index 29 gives 29029 /
        // 30000 = 0 and index 30 gives 30030 / 30000 = 1. Over long recordings this runs ahead of
        // the timecode: at index 30000 it is 1001 seconds against 1000 counted.
        const QDateTime at = recording.start.addSecs(qint64(index) * rate.den / rate.num);
        date = datePack(at.date().year() % 100, at.date().month(), at.date().day());
        time = timePack(at.time().hour(), at.time().minute(), at.time().second());
    }
    const std::array<std::uint8_t, 5> none{0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    const int count = sequences(standard);
    for (int sequence = 0; sequence < count; ++sequence) {
        for (int block = 1; block <= 2; ++block) {
            for (int i = 0; i < 6; ++i) {
                // `i` restarts in each block, so in the second half a block holds timecode in
                // slots 0 and 3, date in 1 and 4, and time in 2 and 5. With PAL the change comes
                // at sequence 6, with NTSC at 5.
                const int kind = sequence < count / 2 ? 0 : i % 3;
                const auto& pack = kind == 0 ? timecode : kind == 1 ? date : time;
                writePack(subcodePack(frame, sequence, block, i), pack.value_or(none));
            }
        }
        for (int block = 3; block <= 5; ++block) {
            // Slot base + 0 is deliberately not written, which keeps the encoder's source pack
            // there.
            for (int base : {0, 9}) {
                writePack(vauxPack(frame, sequence, block, base + 1), sourceControlPack(widescreen));
                writePack(vauxPack(frame, sequence, block, base + 2), date.value_or(none));
                writePack(vauxPack(frame, sequence, block, base + 3), time.value_or(none));
            }
        }
    }
}

// Frames come out in recording order. Patch runs after stamping, so its changes are final, and the
// frame is appended only afterwards, which makes result.size() the frame's number over the whole
// fixture.
std::vector<QByteArray> DVFixture::frames() const
{
    const std::vector<QByteArray> pictures = encodePictures();
    std::vector<QByteArray> result;
    result.reserve(size_t(frameCount()));
    for (size_t r = 0; r < recordings.size(); ++r) {
        for (int i = 0; i < recordings[r].frames; ++i) {
            QByteArray frame = pictures[r];
            // Assigning a QByteArray shares its buffer. Detaching gives this frame its own bytes,
            // so stamping leaves the encoded picture as it was for the next frame.
            frame.detach();
            stamp(frame, recordings[r], i);
            if (patch)
                patch(int(result.size()), frame);
            result.push_back(std::move(frame));
        }
    }
    return result;
}

// The index counts across all recordings. The whole fixture is built and patched for each call, so
// a loop over frames is cheaper with one call to frames(). A negative index or one past the end
// throws.
QByteArray DVFixture::frame(int index) const
{
    const auto all = frames();
    if (index < 0 || size_t(index) >= all.size())
        fail(QStringLiteral("no frame %1").arg(index));
    return all[size_t(index)];
}

void DVFixture::writeRaw(const QString& path) const
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fail(QStringLiteral("cannot write %1").arg(path));
    for (const QByteArray& frame : frames()) {
        if (file.write(frame) != frame.size())
            fail(QStringLiteral("cannot write %1").arg(path));
    }
}

void DVFixture::writeQuickTime(const QString& path) const
{
    writeMovie(path, "mov");
}

void DVFixture::writeMovie(const QString& path, const char* muxer) const
{
    const std::vector<QByteArray> all = frames();
    AVFormatContext* raw = nullptr;
    const QByteArray name = QFile::encodeName(path);
    if (const int result = avformat_alloc_output_context2(&raw, nullptr, muxer, name.constData()); result < 0)
        fail(QStringLiteral("no muxer %1").arg(QLatin1String(muxer)), result);
    // The deleter also runs when a later step throws. The file has to be closed while the context
    // still holds `pb`, which is null if opening never succeeded.
    std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> format(raw, [](AVFormatContext* f) {
        if (f->pb)
            avio_closep(&f->pb);
        avformat_free_context(f);
    });
    AVStream* stream = avformat_new_stream(format.get(), nullptr);
    const bool pal = standard == DVStandard::PAL;
    stream->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
    stream->codecpar->codec_id = AV_CODEC_ID_DVVIDEO;
    stream->codecpar->width = 720;
    stream->codecpar->height = pal ? 576 : 480;
    stream->codecpar->format = pal ? AV_PIX_FMT_YUV420P : AV_PIX_FMT_YUV411P;
    // Only a request: writing the header may replace it with a time base the muxer prefers, so
    // packet times are rescaled further down.
    stream->time_base = av_inv_q(frameRate(standard));
    stream->avg_frame_rate = frameRate(standard);
    // Has to be set before the header is written, as the muxer reads it there. Just the first
    // recording's start goes into the container; the later ones show up only in the packs. Colons
    // throughout mark the timecode as non-drop.
    if (!recordings.empty() && recordings.front().timecode) {
        const DVTimecodeValue& t = *recordings.front().timecode;
        const QString text = QStringLiteral("%1:%2:%3:%4")
                                 .arg(t.hours, 2, 10, QLatin1Char('0'))
                                 .arg(t.minutes, 2, 10, QLatin1Char('0'))
                                 .arg(t.seconds, 2, 10, QLatin1Char('0'))
                                 .arg(t.frames, 2, 10, QLatin1Char('0'));
        av_dict_set(&format->metadata, "timecode", text.toLatin1().constData(), 0);
    }
    if (const int result = avio_open(&format->pb, name.constData(), AVIO_FLAG_WRITE); result < 0)
        fail(QStringLiteral("cannot write %1").arg(path), result);
    if (const int result = avformat_write_header(format.get(), nullptr); result < 0)
        fail(QStringLiteral("cannot start %1").arg(path), result);
    std::unique_ptr<AVPacket, ffmpeg::PacketFree> packet(av_packet_alloc());
    for (size_t i = 0; i < all.size(); ++i) {
        if (av_new_packet(packet.get(), int(all[i].size())) < 0)
            fail(QStringLiteral("no packet"));
        std::memcpy(packet->data, all[i].constData(), size_t(all[i].size()));
        packet->stream_index = stream->index;
        // Converts a frame number to the time base the muxer settled on. If that were 1/12800 for
        // PAL, frame 2 would get 2 * 512 = 1024.
        packet->pts = packet->dts = av_rescale_q(qint64(i), av_inv_q(frameRate(standard)), stream->time_base);
        packet->duration = av_rescale_q(1, av_inv_q(frameRate(standard)), stream->time_base);
        // DV frames do not depend on each other, so each one is a valid point to seek to.
        packet->flags |= AV_PKT_FLAG_KEY;
        if (const int result = av_write_frame(format.get(), packet.get()); result < 0)
            fail(QStringLiteral("cannot write a sample to %1").arg(path), result);
    }
    if (const int result = av_write_trailer(format.get()); result < 0)
        fail(QStringLiteral("cannot finish %1").arg(path), result);
}

namespace {

// Write callback for the in-memory muxer: `opaque` is the QByteArray given to
// avio_alloc_context(), and returning `size` reports all bytes as taken.
int collect(void* opaque, std::uint8_t* data, int size)
{
    static_cast<QByteArray*>(opaque)->append(reinterpret_cast<const char*>(data), size);
    return size;
}

} // namespace

// The standard is read from the first frame: 144000 bytes means PAL, anything else is handled as
// NTSC. All frames must have the first one's size, since the copy at the end uses it for offsets
// into both buffers. An empty list is left alone.
void DVFixture::addSound(std::vector<QByteArray>& frames, int sampleRate,
                         const std::function<std::int16_t(qint64, int)>& tone)
{
    if (frames.empty())
        return;
    const bool pal = frames.front().size() == 144000;
    const AVRational rate = pal ? AVRational{25, 1} : AVRational{30000, 1001};
    AVFormatContext* raw = nullptr;
    if (const int result = avformat_alloc_output_context2(&raw, nullptr, "dv", nullptr); result < 0)
        fail(QStringLiteral("no DV muxer"), result);
    // Declared before `format` so that it outlives the I/O context, which keeps a pointer to it.
    QByteArray out;
    std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> format(raw, [](AVFormatContext* f) {
        if (f->pb)
            avio_context_free(&f->pb);
        avformat_free_context(f);
    });
    constexpr int BufferSize = 65536;
    auto* buffer = static_cast<unsigned char*>(av_malloc(BufferSize));
    format->pb = avio_alloc_context(buffer, BufferSize, 1, &out, nullptr, collect, nullptr);
    // Tells libavformat that `pb` is supplied by the caller, which is why the deleter above frees
    // it.
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    AVStream* video = avformat_new_stream(format.get(), nullptr);
    video->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
    video->codecpar->codec_id = AV_CODEC_ID_DVVIDEO;
    video->codecpar->width = 720;
    video->codecpar->height = pal ? 576 : 480;
    video->codecpar->format = pal ? AV_PIX_FMT_YUV420P : AV_PIX_FMT_YUV411P;
    video->time_base = av_inv_q(rate);
    AVStream* audio = avformat_new_stream(format.get(), nullptr);
    audio->codecpar->codec_type = AVMEDIA_TYPE_AUDIO;
    audio->codecpar->codec_id = AV_CODEC_ID_PCM_S16LE;
    audio->codecpar->sample_rate = sampleRate;
    audio->codecpar->ch_layout = AV_CHANNEL_LAYOUT_STEREO;
    audio->time_base = AVRational{1, sampleRate};
    if (const int result = avformat_write_header(format.get(), nullptr); result < 0)
        fail(QStringLiteral("cannot start a DV stream with sound"), result);
    std::unique_ptr<AVPacket, ffmpeg::PacketFree> packet(av_packet_alloc());
    qint64 sample = 0;
    // One frame's worth of sound ahead of each picture, and some to spare at
    // the end, so the muxer can finish every frame.
    for (size_t i = 0; i <= frames.size(); ++i) {
        // The end of this batch is computed from the start of the stream, so rounding never adds
        // up. PAL at 48000 Hz gets 3840 samples first and 1920 after that. NTSC needs 1601.6 a
        // frame, so the ends are 3203, 4805 and 6406, and the batches 3203, 1602 and 1601.
        const qint64 until = av_rescale_q(qint64(i + 2), av_inv_q(rate), AVRational{1, sampleRate});
        const int count = int(until - sample);
        // Two channels of two bytes each make 4 bytes per sample.
        if (av_new_packet(packet.get(), count * 4) < 0)
            fail(QStringLiteral("no packet"));
        auto* pcm = reinterpret_cast<std::int16_t*>(packet->data);
        for (int n = 0; n < count; ++n)
            for (int c = 0; c < 2; ++c)
                pcm[2 * n + c] = tone(sample + n, c);
        packet->stream_index = audio->index;
        packet->pts = packet->dts = sample;
        packet->duration = count;
        sample = until;
        if (const int result = av_write_frame(format.get(), packet.get()); result < 0)
            fail(QStringLiteral("cannot mux sound"), result);
        // The extra last round carries sound only; there is no picture left to go with it.
        if (i == frames.size())
            break;
        if (av_new_packet(packet.get(), int(frames[i].size())) < 0)
            fail(QStringLiteral("no packet"));
        std::memcpy(packet->data, frames[i].constData(), size_t(frames[i].size()));
        packet->stream_index = video->index;
        packet->pts = packet->dts = qint64(i);
        packet->duration = 1;
        if (const int result = av_write_frame(format.get(), packet.get()); result < 0)
            fail(QStringLiteral("cannot mux a DV frame"), result);
    }
    av_write_trailer(format.get());
    // Output still in the 64 KB buffer reaches `out` only through this flush, so it must come
    // before the size is checked.
    avio_flush(format->pb);
    const int size = int(frames.front().size());
    // Guards the copy below, which would otherwise read past the end of `out`.
    if (out.size() < qsizetype(frames.size()) * size)
        fail(QStringLiteral("the DV muxer made %1 bytes for %2 frames").arg(out.size()).arg(frames.size()));
    for (size_t i = 0; i < frames.size(); ++i) {
        for (int sequence = 0; sequence < size / SequenceSize; ++sequence)
            for (int j = 0; j < 9; ++j) {
                // Six blocks of header, subcode and VAUX open a sequence; then come nine groups of
                // one audio block and 15 video blocks, 6 + 9 * 16 = 150. The audio blocks are
                // therefore 6, 22, 38 up to 134, the first at byte 480.
                const int at = sequence * SequenceSize + (6 + 16 * j) * BlockSize;
                std::memcpy(frames[i].data() + at, out.constData() + qsizetype(i) * size + at, BlockSize);
            }
    }
}

// Block is 1 or 2 and index 0 to 5. A 3-byte block ID comes first, and each 8-byte slot is 3 ID
// bytes followed by the 5-byte pack, hence the 6. Block 1, index 2 of sequence 0 is at 80 + 6 + 16
// = 102. Nothing is range-checked, and the pointer is good only until the frame's buffer is
// resized or replaced.
std::uint8_t* DVFixture::subcodePack(QByteArray& frame, int sequence, int block, int index)
{
    return reinterpret_cast<std::uint8_t*>(frame.data()) + sequence * SequenceSize + block * BlockSize + 6 +
           8 * index;
}

// Block is 3 to 5 and index 0 to 14. The packs follow the 3-byte block ID without gaps, so block
// 3, index 1 of sequence 0 is at 240 + 3 + 5 = 248.
std::uint8_t* DVFixture::vauxPack(QByteArray& frame, int sequence, int block, int index)
{
    return reinterpret_cast<std::uint8_t*>(frame.data()) + sequence * SequenceSize + block * BlockSize + 3 +
           5 * index;
}

void DVFixture::writePack(std::uint8_t* at, const std::array<std::uint8_t, 5>& pack)
{
    std::memcpy(at, pack.data(), pack.size());
}

// Flag bits that cameras set around the BCD digits are set here too, so a
// reader that ignores the masks reads wrong values.
std::array<std::uint8_t, 5> DVFixture::timecodePack(const DVTimecodeValue& t)
{
    // The smallest unit comes first: 01:02:03:04 becomes 13 C4 83 82 C1 in hex.
    return {0x13, bcd(t.frames, 0xC0), bcd(t.seconds, 0x80), bcd(t.minutes, 0x80), bcd(t.hours, 0xC0)};
}

std::array<std::uint8_t, 5> DVFixture::datePack(int twoDigitYear, int month, int day)
{
    // The year gets no flags because a tens digit up to 9 needs the whole high nibble. 24 December
    // of year 99 becomes 62 FF E4 F2 99 in hex.
    return {0x62, 0xFF, bcd(day, 0xC0), bcd(month, 0xE0), bcd(twoDigitYear, 0)};
}

std::array<std::uint8_t, 5> DVFixture::timePack(int hour, int minute, int second)
{
    // Seconds come first here too: 13:45:30 becomes 63 FF B0 C5 D3 in hex.
    return {0x63, 0xFF, bcd(second, 0x80), bcd(minute, 0x80), bcd(hour, 0xC0)};
}

std::array<std::uint8_t, 5> DVFixture::sourceControlPack(bool widescreen)
{
    return {0x61, 0x3F, std::uint8_t(widescreen ? 0xCA : 0xC8), 0xFC, 0xFF};
}

// Takes the number of sequences from the frame's size, so it works for both standards and skips an
// incomplete last sequence. It looks at all 15 VAUX slots, so packs the encoder wrote are found as
// well as stamped ones. Packs in the audio blocks are not touched.
void DVFixture::removePacks(QByteArray& frame, std::uint8_t id)
{
    const int count = frame.size() / SequenceSize;
    const std::array<std::uint8_t, 5> none{0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    for (int sequence = 0; sequence < count; ++sequence) {
        for (int block = 1; block <= 2; ++block)
            for (int i = 0; i < 6; ++i)
                if (std::uint8_t* pack = subcodePack(frame, sequence, block, i); pack[0] == id)
                    writePack(pack, none);
        for (int block = 3; block <= 5; ++block)
            for (int i = 0; i < 15; ++i)
                if (std::uint8_t* pack = vauxPack(frame, sequence, block, i); pack[0] == id)
                    writePack(pack, none);
    }
}

// Overwrites only the 5 pack bytes of each slot; the ID bytes in front of the subcode packs stay
// as they were. The encoder's source packs go too.
void DVFixture::clearAllPacks(QByteArray& frame)
{
    const int count = frame.size() / SequenceSize;
    for (int sequence = 0; sequence < count; ++sequence) {
        for (int block = 1; block <= 2; ++block)
            for (int i = 0; i < 6; ++i)
                writePack(subcodePack(frame, sequence, block, i), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
        for (int block = 3; block <= 5; ++block)
            for (int i = 0; i < 15; ++i)
                writePack(vauxPack(frame, sequence, block, i), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    }
}

void DVFixture::setSubcodeInvalid(QByteArray& frame, int sequence, bool invalid)
{
    // Byte 7 lies in the header block that opens the sequence, for example byte 24007 for sequence
    // 2. Only the top bit changes, and only for this sequence, so marking a whole frame takes one
    // call per sequence.
    char& flags = frame[sequence * SequenceSize + 7];
    flags = char(invalid ? (flags | 0x80) : (flags & 0x7F));
}

} // namespace rqtest
