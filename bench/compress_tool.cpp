// Makes the previews of every DV file of a folder through the Compress
// sheet's worker, clip after clip, with one compression setting, and prints
// the time it took (what compress_vs_ffmpeg.sh compares).
//   rq_compress_tool FOLDER [SETTING_NAME]
// Works in a temporary home: no real catalog or setting is touched.
#include "catalog/files/RQClipFileService.h"
#include "catalog/model/RQVideoClip.h"
#include "media/RQClipCompressionRun.h"
#include "media/RQClipMovies.h"
#include "media/RQCompressionSettingManager.h"
#include "platform/FileCreationDate.h"
#include "tests/catalog/CatalogFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QStandardPaths>

#include <cstdio>

extern "C" {
#include <libavutil/log.h>
}

namespace {
struct Listener : RQClipCompressionRun::Listener {
    void willCompressClip(const QString&, const QString&, int, int) override {}
    bool updatePercentDone(int) override { return true; }
    void addError(const QString& text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
};
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Reelquill"));
    QStandardPaths::setTestModeEnabled(true);
    av_log_set_level(AV_LOG_ERROR);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: rq_compress_tool FOLDER [SETTING_NAME]\n");
        return 2;
    }
    const QString name = args.value(1, QStringLiteral("Medium (H.264 15fps)"));
    RQCompressionSettingPtr setting;
    for (const auto& candidate : RQCompressionSettingManager::sharedManager().compressionSettings())
        if (candidate->name() == name)
            setting = candidate;
    if (!setting) {
        std::fprintf(stderr, "no compression setting named %s\n", qPrintable(name));
        return 2;
    }
    RQClipFileService::install();
    RQClipMovies::install();
    rqtest::CatalogFixture catalog;
    catalog.open();
    auto tape = catalog.addTape(QStringLiteral("Bench"), 0);
    RQVideoClipList clips;
    const QDir folder(args.at(0));
    for (const QString& file : folder.entryList({QStringLiteral("*.dv")}, QDir::Files, QDir::Name)) {
        auto clip = RQVideoClip::create();
        clip->setName(QFileInfo(file).completeBaseName());
        clip->setFilesystemName(clip->name());
        clip->setPathToOriginalClip(folder.filePath(file));
        clip->setOriginalClipCreationDate(platform::FileCreationDate::ofFile(folder.filePath(file), false));
        tape->addToClips(clip);
        clips.push_back(clip);
    }
    Listener listener;
    RQClipCompressionRun run(clips, setting, &listener);
    QElapsedTimer timer;
    timer.start();
    run.run();
    std::printf("%d previews %.3f\n", int(run.compressedClips().size()), timer.elapsed() / 1000.0);
    return run.compressedClips().size() == clips.size() ? 0 : 1;
}
