// Reference movies: FFmpeg follows their data reference to the DV file, and
// the frames (and DV audio) it reads are the segment's.
#include "media/RQReferenceMovieWriter.h"
#include "media/RQMovie.h"
#include "tests/support/dv/DVFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
}

using rqtest::DVFixture;
using rqtest::DVStandard;

namespace {

// The payloads are copies, so they outlive the demuxer they came from. The error is set only when
// the file cannot be opened. A file that opens but holds no packets gives empty lists and an empty
// error, which is why the tests check the counts as well.
struct Packets {
    std::vector<QByteArray> video;
    std::vector<QByteArray> audio;
    QString error;
};

// Every packet of the first video and audio streams, read by FFmpeg with no
// option but enable_drefs.
Packets readPackets(const QString& path)
{
    Packets packets;
    AVFormatContext* format = nullptr;
    AVDictionary* options = nullptr;
    // FFmpeg's QuickTime demuxer does not open external data references unless this option is on,
    // so without it a reference movie would yield no frames.
    av_dict_set(&options, "enable_drefs", "1", 0);
    const int opened = avformat_open_input(&format, QFile::encodeName(path).constData(), nullptr, &options);
    // The open call leaves the options it did not use in the dictionary, so it must be freed on
    // both outcomes, before the early return. A failed open has already freed the format context
    // itself.
    av_dict_free(&options);
    if (opened < 0) {
        packets.error = "cannot open " + path;
        return packets;
    }
    // The DV demuxer makes its audio streams as it meets the first audio.
    int video = -1;
    int audio = -1;
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(format, packet) >= 0) {
        // This byte array constructor copies the data, which av_packet_unref below gives back to
        // FFmpeg.
        const QByteArray data(reinterpret_cast<const char*>(packet->data), packet->size);
        const AVMediaType type = format->streams[packet->stream_index]->codecpar->codec_type;
        if (type == AVMEDIA_TYPE_VIDEO && video < 0)
            video = packet->stream_index;
        if (type == AVMEDIA_TYPE_AUDIO && audio < 0)
            audio = packet->stream_index;
        // Packets of further streams, such as a second audio stream, match neither index and are
        // dropped, so each list holds one stream in file order.
        if (packet->stream_index == video)
            packets.video.push_back(data);
        else if (packet->stream_index == audio)
            packets.audio.push_back(data);
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&format);
    return packets;
}

// 16-bit stereo 48 kHz audio in every frame: the source pack where readers
// look for it (first sequence, fourth audio block) and a pattern of the
// frame's own in the audio data of every block.
void addAudio(int frameIndex, QByteArray& frame, bool pal)
{
    const int sequences = pal ? 12 : 10;
    for (int sequence = 0; sequence < sequences; ++sequence) {
        for (int block = 0; block < 9; ++block) {
            // A sequence is 150 blocks of 80 bytes. Its audio blocks begin after six others and
            // then come every 16 blocks. Sequence 1, block 3 is therefore block 150 + 6 + 48 = 204
            // of the frame, at byte 16320.
            char* dif = frame.data() + (sequence * 150 + 6 + 16 * block) * 80;
            // The first 8 bytes of a block are its ID and pack, so the pattern starts after them.
            // The sum wraps at 256, and since 31 is odd, two frames get the same pattern only when
            // their indexes lie a multiple of 256 apart. Frame 4 begins with 4 * 31 + 8 = 132.
            for (int i = 8; i < 80; ++i)
                dif[i] = char(frameIndex * 31 + sequence * 7 + block * 3 + i);
            // The five bytes of the pack fill bytes 3 to 7, between the block's ID and its audio
            // data, so they do not disturb the pattern.
            if (sequence == 0 && block == 3)
                DVFixture::writePack(reinterpret_cast<std::uint8_t*>(dif + 3),
                                     {0x50, 0xD0, 0x00, std::uint8_t(pal ? 0x20 : 0x00), 0x00});
        }
    }
}

// One recording of the given length, with audio patched into every frame. The patch runs when a
// test writes the file, after this function has returned, so it holds its PAL flag by value.
DVFixture fixture(DVStandard standard, int frames)
{
    DVFixture f;
    f.standard = standard;
    f.recordings = {{frames, {}, {}}};
    f.patch = [pal = standard == DVStandard::PAL](int index, QByteArray& bytes) {
        addAudio(index, bytes, pal);
    };
    return f;
}

// The text in `what` becomes part of the test's name, so it must be unique and made of letters,
// digits or underscores.
struct Case {
    const char* what;
    DVStandard standard;
    bool quickTime;
};

class ReferenceMovie : public testing::TestWithParam<Case> {
protected:
    QTemporaryDir dir;
};

// The source and the reference lie in different folders, so a bare file name could not lead from
// one to the other. The expected packets come from a separate raw copy, which gives the QuickTime
// case the same yardstick as the raw ones.
TEST_P(ReferenceMovie, FFmpegReadsTheSegmentsFramesAndAudio)
{
    const Case c = GetParam();
    const DVFixture source = fixture(c.standard, 12);
    QDir().mkpath(dir.filePath("media"));
    QDir().mkpath(dir.filePath("refs/sub"));
    const QString dvPath = dir.filePath(c.quickTime ? "media/clip.mov" : "media/clip.dv");
    const QString rawPath = dir.filePath("media/raw.dv");
    source.writeRaw(rawPath);
    if (c.quickTime)
        source.writeQuickTime(dvPath);
    else
        source.writeRaw(dvPath);
    QString error;
    const auto movie = RQMovie::open(dvPath, &error);
    ASSERT_TRUE(movie) << error.toStdString();

    // Frames 4 to 8 of 12 (samples start at movie times 3..7 in frames).
    const qint64 frame = movie->sample(1)->duration;
    // The arguments are a start and a length, not an end: 3 and 5 frame durations give the five
    // frames 4 to 8.
    const auto segment = movie->segment(3 * frame, 5 * frame);
    ASSERT_EQ(segment->sampleCount(), 5);
    const QString refPath = dir.filePath("refs/sub/Beach");
    ASSERT_TRUE(RQReferenceMovieWriter::write(*segment, refPath, &error)) << error.toStdString();
    // A single DV frame is 120000 bytes (NTSC) or 144000 (PAL), so one embedded frame would
    // already break this limit.
    EXPECT_LT(QFileInfo(refPath).size(), 4096) << "the movie holds references, not frames";

    const Packets expected = readPackets(rawPath);
    ASSERT_EQ(expected.video.size(), 12u);
    ASSERT_EQ(expected.audio.size(), 12u) << "the fixture's frames carry audio";
    const Packets read = readPackets(refPath);
    ASSERT_TRUE(read.error.isEmpty()) << read.error.toStdString();
    ASSERT_EQ(read.video.size(), 5u);
    ASSERT_EQ(read.audio.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        // Packet lists count from 0 and frames from 1, so i = 0 compares with packet 3, which is
        // frame 4.
        EXPECT_EQ(read.video[i], expected.video[3 + i]) << "frame " << 4 + i;
        EXPECT_EQ(read.audio[i], expected.audio[3 + i]) << "audio of frame " << 4 + i;
    }

    // Our own movie reader follows it too.
    const auto reopened = RQMovie::openReferenceMovie(refPath, &error);
    ASSERT_TRUE(reopened) << error.toStdString();
    ASSERT_EQ(reopened->sampleCount(), 5);
    // frameBytes counts from 1: frame 5 of the reference is frame 8 of the source, packet 7 in the
    // expected list.
    const auto bytes = reopened->frameBytes(5);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(bytes->bytes().data()), bytes->size()),
              expected.video[7]);
}

INSTANTIATE_TEST_SUITE_P(Sources, ReferenceMovie,
                         testing::Values(Case{"PALRaw", DVStandard::PAL, false},
                                         Case{"NTSCRaw", DVStandard::NTSC, false},
                                         Case{"PALQuickTime", DVStandard::PAL, true}),
                         [](const testing::TestParamInfo<Case>& info) {
                             // Yields names such as
                             // Sources/ReferenceMovie.FFmpegReadsTheSegmentsFramesAndAudio/PALRaw.
                             return std::string(info.param.what);
                         });

TEST(ReferenceMovieWriter, RefusesWhatItCannotReferTo)
{
    QTemporaryDir dir;
    const DVFixture source = fixture(DVStandard::PAL, 4);
    const QString dvPath = dir.filePath("clip.dv");
    source.writeRaw(dvPath);
    QString error;
    const auto movie = RQMovie::open(dvPath, &error);
    ASSERT_TRUE(movie);
    // This write must succeed first: the second refusal below opens its result. It also shows that
    // the movie itself can be referred to, so the refusal of the folder is due to the path alone.
    ASSERT_TRUE(RQReferenceMovieWriter::write(*movie, dir.filePath("ref"), &error)) << error.toStdString();

    struct Refusal {
        const char* what;
        std::shared_ptr<RQMovie> movie;
        QString path;
    };
    const std::vector<Refusal> refusals = {
        {"an empty movie", RQMovie::create(25), dir.filePath("empty")},
        {"a reference movie, whose frames lie elsewhere", RQMovie::openReferenceMovie(dir.filePath("ref")),
         dir.filePath("ref2")},
        {"a folder in the movie's place", movie, dir.path()},
    };
    for (const auto& r : refusals) {
        ASSERT_TRUE(r.movie) << r.what;
        // Cleared so that a message left by the previous case cannot pass for this one's.
        error.clear();
        EXPECT_FALSE(RQReferenceMovieWriter::write(*r.movie, r.path, &error)) << r.what;
        EXPECT_FALSE(error.isEmpty()) << r.what;
    }
    // The refused write must not have replaced the folder with a file.
    EXPECT_TRUE(QFileInfo(dir.path()).isDir());

    // Dots inside names are names like any other; a ':' cannot be stored.
    QDir().mkpath(dir.filePath("My..Videos"));
    source.writeRaw(dir.filePath("My..Videos/Trip...dv"));
    const auto dotted = RQMovie::open(dir.filePath("My..Videos/Trip...dv"));
    ASSERT_TRUE(dotted);
    ASSERT_TRUE(RQReferenceMovieWriter::write(*dotted, dir.filePath("ref3"), &error)) << error.toStdString();
    const auto followed = RQMovie::openReferenceMovie(dir.filePath("ref3"), &error);
    ASSERT_TRUE(followed) << error.toStdString();
    EXPECT_EQ(followed->sampleCount(), 4);
    QDir().mkpath(dir.filePath("a:b"));
    source.writeRaw(dir.filePath("a:b/clip.dv"));
    const auto colon = RQMovie::open(dir.filePath("a:b/clip.dv"));
    ASSERT_TRUE(colon);
    EXPECT_FALSE(RQReferenceMovieWriter::write(*colon, dir.filePath("ref4"), &error));
}

} // namespace

namespace {

TEST(ReferenceMovieReading, OnlyOurOwnReferencesAreFollowedAndOnlyToRegularFiles)
{
    QTemporaryDir dir;
    const DVFixture source = fixture(DVStandard::PAL, 4);
    const QString dvPath = dir.filePath("clip.dv");
    source.writeRaw(dvPath);
    const auto movie = RQMovie::open(dvPath);
    ASSERT_TRUE(movie);
    const QString refPath = dir.filePath("dropped.mov");
    QString error;
    ASSERT_TRUE(RQReferenceMovieWriter::write(*movie, refPath, &error)) << error.toStdString();

    // A movie from outside whose data reference names another file: none of
    // that file's bytes come back as frames.
    QFile::remove(dvPath);
    QFile text(dvPath);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    // As long as the four PAL frames it replaces, so every frame position in the reference still
    // lies within the file and a short read cannot explain the missing frames.
    text.write(QByteArray(4 * 144000, 't'));
    text.close();
    // Refusing the movie outright is as good as opening it without frames; the test accepts both.
    if (const auto outside = RQMovie::open(refPath)) {
        for (int n = 1; n <= outside->sampleCount(); ++n)
            EXPECT_FALSE(outside->frameBytes(n)) << n;
    }
    // Our own reference movie to a FIFO: refused at once instead of blocking.
    QFile::remove(dvPath);
    // Opening a FIFO for reading normally waits for a writer. None ever comes here, so a plain
    // open would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dvPath).constData(), 0600), 0);
    const auto blocked = RQMovie::openReferenceMovie(refPath, &error);
    EXPECT_TRUE(!blocked || !blocked->frameBytes(1));
    EXPECT_FALSE(RQMovie::open(dvPath)); // nor is the FIFO itself opened
}

} // namespace
