#include "catalog/model/RQVideoClip.h"
#include "media/RQClipPreviewCreator.h"
#include "media/RQCompressionSettingManager.h"
#include "media/RQMovie.h"
#include "media/RQMovieCreationException.h"
#include "platform/FileCreationDate.h"
#include "tests/support/dv/DVFixture.h"
#include "tests/support/dv/DVWithSound.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <cmath>

namespace {

struct MovieFacts {
    QString format;
    QString videoCodec;
    QSize size;
    qint64 frames = 0;
    QString audioCodec;
    double audioSeconds = 0;
};

// What libavformat finds in a movie file, counting the video packets.
MovieFacts probe(const QString& path)
{
    MovieFacts facts;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return facts;
    avformat_find_stream_info(format, nullptr);
    facts.format = QString::fromLatin1(format->iformat->name);
    int video = -1;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVCodecParameters* p = format->streams[i]->codecpar;
        if (p->codec_type == AVMEDIA_TYPE_VIDEO) {
            video = int(i);
            facts.videoCodec = QString::fromLatin1(avcodec_get_name(p->codec_id));
            facts.size = QSize(p->width, p->height);
        } else if (p->codec_type == AVMEDIA_TYPE_AUDIO) {
            facts.audioCodec = QString::fromLatin1(avcodec_get_name(p->codec_id));
        }
    }
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(format, packet) >= 0) {
        facts.frames += packet->stream_index == video;
        if (packet->stream_index != video)
            facts.audioSeconds += packet->duration * av_q2d(format->streams[packet->stream_index]->time_base);
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&format);
    return facts;
}

class PreviewCreatorTest : public ::testing::Test {
protected:
    // A raw PAL DV file of 50 frames (two seconds).
    QString makeSource(bool widescreen)
    {
        const QString path = dir.filePath(widescreen ? "wide.dv" : "normal.dv");
        rqtest::DVFixture fixture;
        fixture.widescreen = widescreen;
        fixture.recordings.front().frames = 50;
        fixture.writeRaw(path);
        return path;
    }

    static RQCompressionSettingPtr preset(const QString& name)
    {
        for (const auto& setting : RQCompressionSettingManager::sharedManager().compressionSettings()) {
            if (setting->name() == name)
                return setting;
        }
        ADD_FAILURE() << "no preset " << name.toStdString();
        return nullptr;
    }

    RQClipPreviewCreator::Request request(const QString& source, bool widescreen) const
    {
        RQClipPreviewCreator::Request r;
        r.clipName = QStringLiteral("Beach");
        r.sourcePath = source;
        r.anamorphic = widescreen;
        r.previewBasePath = dir.filePath("Beach");
        return r;
    }

    std::string folder() const
    {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name).join(", ").toStdString();
    }

    QTemporaryDir dir;
};

TEST_F(PreviewCreatorTest, PreviewSizeCodecAndExtensionFollowTheSettingAndTheClipShape)
{
    struct Case {
        const char* setting;
        bool widescreen;
        const char* extension;
        const char* codec;
        QSize size;
    };
    const Case cases[] = {
        {"Medium (H.264 15fps)", false, "mov", "h264", {320, 240}},
        {"Medium (H.264 15fps)", true, "mov", "h264", {416, 234}},
        {"Medium (mp4)", false, "mov", "mpeg4", {320, 240}},
        {"H.264 up to 800x600", false, "mp4", "h264", {800, 600}},
        {"H.264 up to 800x600", true, "mp4", "h264", {800, 450}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.setting) + (c.widescreen ? " 16:9" : " 4:3"));
        const QString source = makeSource(c.widescreen);
        RQClipPreviewCreator creator;
        creator.setCompressionSetting(preset(QString::fromLatin1(c.setting)));
        QList<int> percents;
        creator.setProgressCallback([&percents](int percent) {
            percents << percent;
            return true;
        });
        const auto result = creator.createCompressedMovie(request(source, c.widescreen));
        EXPECT_TRUE(result.completed);
        EXPECT_EQ(result.extension, c.extension);
        EXPECT_EQ(result.path, dir.filePath(QStringLiteral("Beach.") + c.extension));
        const MovieFacts facts = probe(result.path);
        EXPECT_EQ(facts.videoCodec, c.codec);
        EXPECT_EQ(facts.size, c.size);
        ASSERT_FALSE(percents.isEmpty());
        EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
        EXPECT_EQ(percents.back(), 100);
        EXPECT_EQ(folder(),
                  "Beach." + std::string(c.extension) + ", " + QFileInfo(source).fileName().toStdString());
        QFile::remove(result.path);
        QFile::remove(source);
    }
}

TEST_F(PreviewCreatorTest, OnlyTheClipsSegmentIsEncodedAtTheSettingsRate)
{
    RQClipPreviewCreator creator;
    creator.setCompressionSetting(preset("Medium (H.264 15fps)"));
    auto r = request(makeSource(false), false);
    r.firstFrame = 10;
    r.frameCount = 20; // 0.8 s, 12 frames at 15 a second
    const auto result = creator.createCompressedMovie(r);
    EXPECT_EQ(probe(result.path).frames, 12);

    QFile::remove(result.path);
    r.firstFrame = 0;
    r.frameCount = -1; // the whole movie: 2 s
    EXPECT_EQ(probe(creator.createCompressedMovie(r).path).frames, 30);
}

TEST_F(PreviewCreatorTest, SoundOfTheSegmentBecomesAAC)
{
    rqtest::DVFixture fixture;
    fixture.recordings.front().frames = 50;
    const QString source = dir.filePath("sound.dv");
    rqtest::writeDVWithTone(fixture.frames(), source);
    RQClipPreviewCreator creator;
    creator.setCompressionSetting(preset("Medium (mp4)"));
    auto r = request(source, false);
    r.firstFrame = 10;
    r.frameCount = 20;
    const MovieFacts facts = probe(creator.createCompressedMovie(r).path);
    EXPECT_EQ(facts.audioCodec, "aac");
    EXPECT_EQ(facts.frames, 12);
    // 0.8 s of sound, give or take the encoder's last frame of 1024 samples.
    EXPECT_NEAR(facts.audioSeconds, 0.8, 0.03);
}

TEST_F(PreviewCreatorTest, CancellingLeavesNoPreviewAndNoTemporaryFile)
{
    const QString source = makeSource(true);
    for (const bool byFlag : {false, true}) {
        SCOPED_TRACE(byFlag ? "cancel flag" : "progress answer");
        RQClipPreviewCreator creator;
        creator.setCompressionSetting(preset("Medium (H.264 15fps)"));
        int last = -1;
        creator.setProgressCallback([&](int percent) {
            last = percent;
            if (percent >= 37 && byFlag)
                creator.cancel();
            return byFlag || percent < 37;
        });
        const auto result = creator.createCompressedMovie(request(source, true));
        EXPECT_FALSE(result.completed);
        EXPECT_GE(last, 37);
        EXPECT_LT(last, 45);
        EXPECT_EQ(folder(), "wide.dv");
    }

    // Nothing left behind counts as a preview, so the clip can be compressed again.
    RQClipPreviewCreator again;
    again.setCompressionSetting(preset("Medium (H.264 15fps)"));
    EXPECT_TRUE(again.createCompressedMovie(request(source, true)).completed);
}

// The reason of the exception the creation throws; empty when there is none.
QString failureOf(RQClipPreviewCreator& creator, const RQClipPreviewCreator::Request& request)
{
    try {
        creator.createCompressedMovie(request);
    } catch (const RQMovieCreationException& e) {
        return e.reason();
    }
    return {};
}

TEST_F(PreviewCreatorTest, FailuresRaiseASentenceForTheUserAndLeaveNothingBehind)
{
    const QString source = makeSource(false);
    RQClipPreviewCreator creator;
    creator.setCompressionSetting(preset("Medium (H.264 15fps)"));

    auto missing = request(dir.filePath("unmounted/clip.dv"), false);
    EXPECT_EQ(failureOf(creator, missing),
              "The original DV footage for the clip named 'Beach' is not currently available. If it is on an "
              "unmounted drive please connect it and try again");
    EXPECT_EQ(folder(), "normal.dv");

    QFile earlier(dir.filePath("Beach.mov"));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("x");
    earlier.close();
    EXPECT_EQ(failureOf(creator, request(source, false)),
              "The clip named 'Beach' has already been compressed.");
    QFile::remove(earlier.fileName());

    // The preview path is taken by a folder: the finished movie cannot be put there.
    ASSERT_TRUE(QDir(dir.path()).mkdir("Beach.mov"));
    EXPECT_TRUE(failureOf(creator, request(source, false))
                    .startsWith("Failed to create the compressed movie for clip named 'Beach' (err -"));
    EXPECT_EQ(folder(), "normal.dv");
    QDir(dir.path()).rmdir("Beach.mov");

    QFile junk(dir.filePath("junk.dv"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(5000, 'j'));
    junk.close();
    EXPECT_TRUE(failureOf(creator, request(junk.fileName(), false))
                    .startsWith("Failed to create the compressed movie"));
    EXPECT_EQ(folder(), "junk.dv, normal.dv");

    RQClipPreviewCreator withoutSetting;
    EXPECT_EQ(failureOf(withoutSetting, request(source, false)),
              "Unable to create the export component needed to compress video clips.");
}

TEST_F(PreviewCreatorTest, ClipRequestsTakeTheClipsSegmentFilesAndShape)
{
    const QString source = makeSource(true);
    const auto movie = RQMovie::open(source);
    ASSERT_TRUE(movie && movie->sampleCount() == 50);
    struct Case {
        const char* name;
        qint32 offsetInFrames;
        qint32 durationInFrames;
        qint64 offset;
        qint64 durationInMovieTime;
        qint64 firstFrame;
        qint64 frameCount;
    };
    const qint64 frame = movie->sample(1)->duration;
    const QDateTime created = platform::FileCreationDate::ofFile(source);
    const Case cases[] = {
        {"whole movie", -1, 0, 0, 0, 0, -1},
        {"frames: frame 12 is picture 10", 12, 20, 0, 0, 10, 20},
        {"frames: frame 1 starts at the first picture", 1, 5, 0, 0, 0, 5},
        {"frames win over movie time", 2, 0, 7 * frame, 3 * frame, 0, -1},
        {"movie time", -1, 0, 10 * frame, 20 * frame, 10, 20},
        {"movie time to the end", -1, 0, 30 * frame, 0, 30, -1},
    };
    for (const auto& c : cases) {
        auto clip = RQVideoClip::create();
        clip->setName("Beach/Sunset");
        clip->setAnamorphic(true);
        clip->setPathToOriginalClip(source);
        clip->setOriginalClipCreationDate(created);
        clip->setOffsetInFrames(c.offsetInFrames);
        clip->setDurationInFrames(c.durationInFrames);
        clip->setOffset(c.offset);
        clip->setDurationInMovieTime(c.durationInMovieTime);
        const auto r = RQClipPreviewCreator::requestForVideoClip(*clip, dir.path());
        EXPECT_EQ(r.firstFrame, c.firstFrame) << c.name;
        EXPECT_EQ(r.frameCount, c.frameCount) << c.name;
        EXPECT_EQ(r.clipName, "Beach/Sunset");
        EXPECT_TRUE(r.anamorphic);
        EXPECT_EQ(r.sourcePath, source);
        EXPECT_EQ(r.previewBasePath, dir.filePath("Beach-Sunset"));
        EXPECT_EQ(r.previewExtension, "mov");
    }

    // An original found in the tape folder wins over the stored path.
    auto moved = RQVideoClip::create();
    moved->setPathToOriginalClip("/Volumes/gone/wide.dv");
    moved->setOriginalClipCreationDate(created);
    moved->setFilesystemName("Beach 1");
    moved->setCompressedMovieExtension("mp4");
    const auto r = RQClipPreviewCreator::requestForVideoClip(*moved, dir.path());
    EXPECT_EQ(r.sourcePath, source);
    EXPECT_EQ(r.previewBasePath, dir.filePath("Beach 1"));
    EXPECT_EQ(r.previewExtension, "mp4");

    // Another file of the original's name is not the clip's footage: nothing
    // is compressed in its place.
    moved->setOriginalClipCreationDate(created.addSecs(-3600));
    const auto replaced = RQClipPreviewCreator::requestForVideoClip(*moved, dir.path());
    EXPECT_EQ(replaced.sourcePath, "");
    RQClipPreviewCreator creator;
    creator.setCompressionSetting(preset("Medium (H.264 15fps)"));
    EXPECT_THROW(creator.createCompressedMovie(replaced), RQMovieCreationException);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("Beach 1.mov")));
}

} // namespace
