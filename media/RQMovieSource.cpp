#include "media/RQMovieSource.h"

#include <algorithm>
#include <cstring>

namespace {
void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// At most this many packets are read past a seek to find the sample asked for.
constexpr int PacketsPerSeek = 8;
} // namespace

RQMovieSource::~RQMovieSource()
{
    sws_freeContext(scaler_);
    av_frame_free(&picture_);
    avcodec_free_context(&decoder_);
    av_packet_free(&packet_);
    avformat_close_input(&format);
    if (map)
        file.unmap(map);
}

QString RQMovieSource::errorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_make_error_string(text, sizeof text, code);
    return QString::fromLocal8Bit(text);
}

std::optional<RQMovie::FrameBytes> RQMovieSource::read(const RQMovie::Sample& sample, QString* error)
{
    if (raw)
        return readRaw(sample, error);
    if (access_ == Access::Mapped)
        return readMapped(sample, error);
    auto bytes = readPacket(sample, error);
    if (bytes && access_ == Access::Undecided)
        chooseAccess(sample, *bytes);
    return bytes;
}

std::optional<RQMovie::FrameBytes> RQMovieSource::readMapped(const RQMovie::Sample& sample, QString* error)
{
    // Index positions come from the file: check them against the map.
    if (sample.position < 0 || sample.size < 0 || sample.position > mapSize - sample.size) {
        setError(error, QStringLiteral("%1: sample at %2 lies outside the file")
                            .arg(path, QString::number(sample.position)));
        return std::nullopt;
    }
    const std::span<const std::uint8_t> bytes(map + sample.position, size_t(sample.size));
    return RQMovie::FrameBytes(shared_from_this(), bytes);
}

void RQMovieSource::chooseAccess(const RQMovie::Sample& sample, const RQMovie::FrameBytes& read)
{
    access_ = Access::Demuxer;
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    mapSize = file.size();
    map = mapSize > 0 ? file.map(0, mapSize) : nullptr;
    const bool inThisFile = map && read.size() == sample.size && sample.position >= 0 &&
                            sample.position <= mapSize - sample.size &&
                            std::memcmp(map + sample.position, read.bytes().data(), size_t(sample.size)) == 0;
    if (inThisFile) {
        access_ = Access::Mapped;
        return;
    }
    if (map)
        file.unmap(map);
    map = nullptr;
    mapSize = 0;
    file.close();
}

std::optional<RQMovie::FrameBytes> RQMovieSource::readRaw(const RQMovie::Sample& sample, QString* error)
{
    if (map)
        return readMapped(sample, error);
    auto buffer = std::make_shared<QByteArray>();
    if (file.seek(sample.position))
        *buffer = file.read(sample.size);
    if (buffer->size() != sample.size) {
        setError(error, QStringLiteral("%1: cannot read %2 bytes at %3: %4")
                            .arg(path)
                            .arg(sample.size)
                            .arg(sample.position)
                            .arg(file.errorString()));
        return std::nullopt;
    }
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(buffer->constData()),
                                              size_t(buffer->size()));
    return RQMovie::FrameBytes(std::move(buffer), bytes);
}

std::optional<RQMovie::FrameBytes> RQMovieSource::readPacket(const RQMovie::Sample& sample, QString* error)
{
    const auto at = std::lower_bound(index.begin(), index.end(), sample.sourceTime,
                                     [](const IndexEntry& e, qint64 t) { return e.timestamp < t; });
    const size_t position = size_t(at - index.begin());
    if (!packet_)
        packet_ = av_packet_alloc();
    if (position != nextIndex_) {
        const int result = av_seek_frame(format, videoStream, sample.sourceTime, AVSEEK_FLAG_BACKWARD);
        if (result < 0) {
            nextIndex_ = size_t(-1);
            setError(error, QStringLiteral("%1: cannot seek: %2").arg(path, errorText(result)));
            return std::nullopt;
        }
    }
    nextIndex_ = size_t(-1);
    for (int tries = 0; tries < PacketsPerSeek;) {
        const int result = av_read_frame(format, packet_);
        if (result < 0) {
            setError(error, QStringLiteral("%1: cannot read a sample: %2").arg(path, errorText(result)));
            return std::nullopt;
        }
        if (packet_->stream_index != videoStream) {
            av_packet_unref(packet_);
            continue;
        }
        ++tries;
        const qint64 ts = packet_->dts != AV_NOPTS_VALUE ? packet_->dts : packet_->pts;
        if (ts < sample.sourceTime) {
            av_packet_unref(packet_);
            continue;
        }
        if (ts > sample.sourceTime)
            break;
        // The bytes stay in the packet, which the frame bytes keep alive.
        std::shared_ptr<AVPacket> owned(av_packet_alloc(), [](AVPacket* p) { av_packet_free(&p); });
        av_packet_move_ref(owned.get(), packet_);
        nextIndex_ = position + 1;
        const std::span<const std::uint8_t> bytes(owned->data, size_t(owned->size));
        return RQMovie::FrameBytes(std::move(owned), bytes);
    }
    av_packet_unref(packet_);
    setError(error,
             QStringLiteral("%1: the sample at %2 is missing").arg(path, QString::number(sample.sourceTime)));
    return std::nullopt;
}

bool RQMovieSource::openDecoder()
{
    if (decoder_)
        return true;
    const AVCodec* codec = avcodec_find_decoder(codecId);
    if (!codec)
        return false;
    decoder_ = avcodec_alloc_context3(codec);
    if (!decoder_)
        return false;
    if (format && videoStream >= 0)
        avcodec_parameters_to_context(decoder_, format->streams[videoStream]->codecpar);
    decoder_->thread_count = 1; // one packet in, its picture out
    if (avcodec_open2(decoder_, codec, nullptr) < 0) {
        avcodec_free_context(&decoder_);
        return false;
    }
    picture_ = av_frame_alloc();
    return picture_ != nullptr;
}

QImage RQMovieSource::decode(std::span<const std::uint8_t> bytes, QSize size)
{
    if (bytes.empty() || !openDecoder())
        return {};
    if (!packet_)
        packet_ = av_packet_alloc();
    // The decoder reads a little past the end of its input: copy into a padded packet.
    if (av_new_packet(packet_, int(bytes.size())) < 0)
        return {};
    std::memcpy(packet_->data, bytes.data(), bytes.size());
    int result = avcodec_send_packet(decoder_, packet_);
    av_packet_unref(packet_);
    if (result >= 0) {
        result = avcodec_receive_frame(decoder_, picture_);
        if (result == AVERROR(EAGAIN)) {
            avcodec_send_packet(decoder_, nullptr);
            result = avcodec_receive_frame(decoder_, picture_);
            avcodec_flush_buffers(decoder_);
        }
    }
    if (result < 0)
        return {};
    const int width = size.isEmpty() ? picture_->width : size.width();
    const int height = size.isEmpty() ? picture_->height : size.height();
    scaler_ =
        sws_getCachedContext(scaler_, picture_->width, picture_->height, AVPixelFormat(picture_->format),
                             width, height, AV_PIX_FMT_RGB32, SWS_BICUBIC, nullptr, nullptr, nullptr);
    QImage image(width, height, QImage::Format_RGB32);
    if (!scaler_ || image.isNull()) {
        av_frame_unref(picture_);
        return {};
    }
    std::uint8_t* planes[4] = {image.bits(), nullptr, nullptr, nullptr};
    int strides[4] = {int(image.bytesPerLine()), 0, 0, 0};
    sws_scale(scaler_, picture_->data, picture_->linesize, 0, picture_->height, planes, strides);
    av_frame_unref(picture_);
    return image;
}
