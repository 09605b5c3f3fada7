#include "media/RQMovie.h"

#include "media/RQDVFrameParser.h"
#include "media/RQMovieSource.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/mathematics.h>
}

namespace {
constexpr qint64 PALTimeScale = 25;
constexpr qint64 PALFrameDuration = 1;
constexpr qint64 NTSCTimeScale = 30000;
constexpr qint64 NTSCFrameDuration = 1001;

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// The DIF header block opens every raw DV frame: section type 0 in the top
// three bits of byte 0, and the 625/50 (PAL) flag in bit 7 of byte 3.
std::optional<RQDVSystem> rawDVSystem(QFile& file)
{
    char header[4];
    if (file.read(header, 4) != 4 || (header[0] & 0xE0) != 0)
        return std::nullopt;
    return (header[3] & 0x80) ? RQDVSystem::PAL : RQDVSystem::NTSC;
}
bool isRegularFile(const char* path)
{
    struct stat status;
    return ::stat(path, &status) == 0 && S_ISREG(status.st_mode);
}

using IoOpen = int (*)(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**);

IoOpen& defaultIoOpen()
{
    static IoOpen open = nullptr;
    return open;
}

int openRegularFileOnly(AVFormatContext* format, AVIOContext** pb, const char* url, int flags,
                        AVDictionary** options)
{
    const char* path = std::strncmp(url, "file:", 5) == 0 ? url + 5 : url;
    if (!defaultIoOpen() || std::strstr(url, "://") || !isRegularFile(path))
        return AVERROR(EACCES);
    return defaultIoOpen()(format, pb, url, flags, options);
}

} // namespace

struct RQMovie::TimecodeTrack {
    AVTimecode timecode{};
    AVRational rate{25, 1};
    qint64 startTime = 0; // movie time of the track's first timecode
};

RQMovie::~RQMovie() = default;

std::shared_ptr<RQMovie> RQMovie::create(qint64 timeScale)
{
    std::shared_ptr<RQMovie> movie(new RQMovie);
    movie->timeScale_ = std::max<qint64>(timeScale, 1);
    return movie;
}

std::shared_ptr<RQMovie> RQMovie::open(const QString& path, QString* error)
{
    return openFile(path, false, error);
}

std::shared_ptr<RQMovie> RQMovie::openReferenceMovie(const QString& path, QString* error)
{
    return openFile(path, true, error);
}

std::shared_ptr<RQMovie> RQMovie::openFile(const QString& path, bool followReferences, QString* error)
{
    // A FIFO or a device would block or never end.
    if (!isRegularFile(QFile::encodeName(path).constData())) {
        setError(error, QStringLiteral("%1: not a regular file").arg(path));
        return nullptr;
    }
    AVFormatContext* format = avformat_alloc_context();
    if (!format) {
        setError(error, QStringLiteral("%1: out of memory").arg(path));
        return nullptr;
    }
    AVDictionary* options = nullptr;
    if (followReferences) {
        // Our reference movies keep their samples in the original DV file,
        // named by an absolute path in the movie's data reference; only a
        // regular file is opened through it.
        av_dict_set(&options, "enable_drefs", "1", 0);
        av_dict_set(&options, "use_absolute_path", "1", 0);
        defaultIoOpen() = format->io_open;
        format->io_open = openRegularFileOnly;
    }
    const int result = avformat_open_input(&format, QFile::encodeName(path).constData(), nullptr, &options);
    av_dict_free(&options);
    if (result < 0) {
        setError(error, QStringLiteral("%1: %2").arg(path, RQMovieSource::errorText(result)));
        return nullptr;
    }
    auto source = std::make_shared<RQMovieSource>();
    source->path = path;
    source->format = format;
    std::shared_ptr<RQMovie> movie(new RQMovie);
    movie->path_ = path;
    const bool opened = std::strcmp(format->iformat->name, "dv") == 0 ? movie->readRawDV(source, error)
                                                                      : movie->readSampleIndex(source, error);
    if (!opened)
        return nullptr;
    movie->sources_.push_back(std::move(source));
    return movie;
}

bool RQMovie::readRawDV(const std::shared_ptr<RQMovieSource>& source, QString* error)
{
    // A raw DV file is its frames one after another, all of one size: frame n
    // needs no demuxer. A trailing partial frame is not a sample.
    avformat_close_input(&source->format);
    source->raw = true;
    source->codecId = AV_CODEC_ID_DVVIDEO;
    source->file.setFileName(source->path);
    if (!source->file.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("%1: %2").arg(source->path, source->file.errorString()));
        return false;
    }
    const auto system = rawDVSystem(source->file);
    const qint64 fileSize = source->file.size();
    const qint64 frameSize = system ? RQDVFrameParser::frameSize(*system) : 0;
    if (!system || fileSize < frameSize) {
        setError(error, QStringLiteral("%1: not a DV file").arg(source->path));
        return false;
    }
    source->map = source->file.map(0, fileSize);
    source->mapSize = source->map ? fileSize : 0;
    const bool pal = *system == RQDVSystem::PAL;
    timeScale_ = pal ? PALTimeScale : NTSCTimeScale;
    const qint64 frameDuration = pal ? PALFrameDuration : NTSCFrameDuration;
    const qint64 count = fileSize / frameSize;
    samples_.resize(count);
    for (qint64 i = 0; i < count; ++i) {
        Sample& sample = samples_[i];
        sample.time = i * frameDuration;
        sample.duration = frameDuration;
        sample.size = qint32(frameSize);
        sample.position = i * frameSize;
    }
    return true;
}

bool RQMovie::readSampleIndex(const std::shared_ptr<RQMovieSource>& source, QString* error)
{
    AVFormatContext* format = source->format;
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0) {
        setError(error, QStringLiteral("%1: no video track").arg(source->path));
        return false;
    }
    for (unsigned i = 0; i < format->nb_streams; ++i)
        format->streams[i]->discard = int(i) == index ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    AVStream* stream = format->streams[index];
    source->videoStream = index;
    source->codecId = stream->codecpar->codec_id;
    const int entries = avformat_index_get_entries_count(stream);
    for (int i = 0; i < entries; ++i) {
        const AVIndexEntry* entry = avformat_index_get_entry(stream, i);
        if (!(entry->flags & AVINDEX_DISCARD_FRAME))
            source->index.push_back({entry->timestamp, entry->pos, entry->size});
    }
    if (source->index.empty()) {
        setError(error, QStringLiteral("%1: the video track has no samples").arg(source->path));
        return false;
    }
    std::sort(source->index.begin(), source->index.end(),
              [](const auto& a, const auto& b) { return a.timestamp < b.timestamp; });
    // Stream time base num/den: movie time counts 1/den seconds.
    const qint64 num = std::max(stream->time_base.num, 1);
    timeScale_ = std::max(stream->time_base.den, 1);
    const qint64 first = source->index.front().timestamp;
    qint64 end = stream->duration != AV_NOPTS_VALUE ? first + stream->duration : AV_NOPTS_VALUE;
    samples_.resize(source->index.size());
    for (size_t i = 0; i < samples_.size(); ++i) {
        const qint64 ts = source->index[i].timestamp;
        qint64 next = i + 1 < samples_.size() ? source->index[i + 1].timestamp : end;
        if (next == AV_NOPTS_VALUE || next <= ts)
            next = i > 0 ? ts + (ts - source->index[i - 1].timestamp) : ts + 1;
        Sample& sample = samples_[i];
        sample.time = (ts - first) * num;
        sample.duration = (next - ts) * num;
        sample.size = source->index[i].size;
        sample.position = source->index[i].position;
        sample.sourceTime = ts;
    }
    readTimecodeTrack(format, stream);
    return true;
}

void RQMovie::readTimecodeTrack(AVFormatContext* format, AVStream* video)
{
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        AVStream* stream = format->streams[i];
        if (stream->codecpar->codec_tag != MKTAG('t', 'm', 'c', 'd'))
            continue;
        const AVDictionaryEntry* start = av_dict_get(stream->metadata, "timecode", nullptr, 0);
        if (!start)
            return;
        AVRational rate = stream->avg_frame_rate;
        if (rate.num <= 0 || rate.den <= 0)
            rate = video->avg_frame_rate;
        if (rate.num <= 0 || rate.den <= 0)
            rate = {25, 1};
        auto track = std::make_shared<TimecodeTrack>();
        if (av_timecode_init_from_string(&track->timecode, rate, start->value, nullptr) < 0)
            return;
        track->timecode.flags |= AV_TIMECODE_FLAG_24HOURSMAX;
        track->rate = rate;
        if (stream->start_time != AV_NOPTS_VALUE)
            track->startTime = av_rescale_q(stream->start_time, stream->time_base, {1, int(timeScale_)});
        timecodeTrack_ = std::move(track);
        return;
    }
}

bool RQMovie::isRawDV() const
{
    return sources_.size() == 1 && sources_.front()->raw;
}

qint64 RQMovie::duration() const
{
    return samples_.empty() ? 0 : samples_.back().time + samples_.back().duration;
}

float RQMovie::durationInSeconds() const
{
    return timeScale_ > 0 ? float(duration()) / float(timeScale_) : 0.0f;
}

const RQMovie::Sample* RQMovie::sample(int number) const
{
    if (number < 1 || number > sampleCount())
        return nullptr;
    return &samples_[number - 1];
}

QString RQMovie::samplePath(int number) const
{
    const Sample* found = sample(number);
    if (!found || found->source < 0 || found->source >= int(sources_.size()))
        return {};
    return sources_[found->source]->path;
}

int RQMovie::sampleAtTime(qint64 time) const
{
    if (samples_.empty() || time >= duration())
        return 0;
    const auto after = std::upper_bound(samples_.begin(), samples_.end(), time,
                                        [](qint64 t, const Sample& s) { return t < s.time; });
    return std::max(1, int(after - samples_.begin()));
}

qint64 RQMovie::dataSize(int first, int last) const
{
    first = std::max(first, 1);
    last = std::min(last, sampleCount() + 1);
    qint64 total = 0;
    for (int n = first; n < last; ++n)
        total += samples_[n - 1].size;
    return total;
}

int RQMovie::appendSegment(const RQMovie& source, qint64 start, qint64 duration)
{
    start = std::max<qint64>(start, 0);
    const qint64 end = start + std::max<qint64>(duration, 0);
    const bool holdsASample = std::any_of(source.samples_.begin(), source.samples_.end(),
                                          [&](const Sample& s) { return s.time >= start && s.time < end; });
    if (!holdsASample)
        return InvalidSegment;
    const qint64 at = this->duration();
    const auto rescale = [&](qint64 value) { return av_rescale(value, timeScale_, source.timeScale_); };
    std::vector<int> sourceIndex(source.sources_.size());
    for (size_t i = 0; i < source.sources_.size(); ++i) {
        const auto found = std::find(sources_.begin(), sources_.end(), source.sources_[i]);
        sourceIndex[i] = int(found - sources_.begin());
        if (found == sources_.end())
            sources_.push_back(source.sources_[i]);
    }
    for (const Sample& sample : source.samples_) {
        if (sample.time < start || sample.time >= end)
            continue;
        Sample copy = sample;
        copy.time = at + rescale(sample.time - start);
        copy.duration = std::max<qint64>(rescale(sample.duration), 1);
        copy.source = sourceIndex[sample.source];
        samples_.push_back(copy);
    }
    if (!timecodeTrack_ && source.timecodeTrack_) {
        auto track = std::make_shared<TimecodeTrack>(*source.timecodeTrack_);
        track->startTime = at + rescale(source.timecodeTrack_->startTime - start);
        timecodeTrack_ = std::move(track);
    }
    return 0;
}

std::shared_ptr<RQMovie> RQMovie::segment(qint64 start, qint64 duration) const
{
    auto movie = create(timeScale_);
    movie->appendSegment(*this, start, duration);
    return movie;
}

std::optional<RQTimecode> RQMovie::timecodeAtTime(qint64 time) const
{
    if (!timecodeTrack_ || time < timecodeTrack_->startTime)
        return std::nullopt;
    const TimecodeTrack& track = *timecodeTrack_;
    // Whole frames of the track's rate elapsed since its start, in integers.
    const qint64 elapsed = time - track.startTime;
    const qint64 frames = av_rescale_rnd(elapsed, track.rate.num, timeScale_ * track.rate.den, AV_ROUND_DOWN);
    char text[AV_TIMECODE_STR_SIZE];
    av_timecode_make_string(&track.timecode, text, int(frames % (qint64(1) << 30)));
    int h, m, s, f;
    char separator[2];
    if (std::sscanf(text, "%d:%d:%d%1[:;.]%d", &h, &m, &s, separator, &f) != 5)
        return std::nullopt;
    return RQTimecode(h, m, s, f);
}

std::optional<RQMovie::FrameBytes> RQMovie::frameBytes(int number, QString* error) const
{
    const Sample* found = sample(number);
    if (!found) {
        setError(error, QStringLiteral("no sample %1 (the movie has %2)").arg(number).arg(sampleCount()));
        return std::nullopt;
    }
    const std::shared_ptr<RQMovieSource>& source = sources_[found->source];
    return source->read(*found, error);
}

QImage RQMovie::imageAtSample(int number, QSize size) const
{
    const Sample* found = sample(number);
    if (!found)
        return {};
    const std::shared_ptr<RQMovieSource>& source = sources_[found->source];
    const auto bytes = source->read(*found, nullptr);
    if (!bytes)
        return {};
    return source->decode(bytes->bytes(), size);
}

QImage RQMovie::imageAtFrameNumber(int number, QSize size) const
{
    return imageAtSample(std::max(number, 1), size);
}

QImage RQMovie::imageAtTime(qint64 time, QSize size) const
{
    return imageAtSample(sampleAtTime(std::max<qint64>(time, 0)), size);
}

QImage RQMovie::firstFrameImage(QSize size) const
{
    return imageAtTime(1, size);
}

QImage RQMovie::imageAtCurrentTime(QSize size) const
{
    return imageAtTime(currentTime_, size);
}
