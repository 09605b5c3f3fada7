// Makes one preview movie from the command line, for the comparison script:
//   rq_preview_tool SOURCE DESTINATION_BASE [SETTING_NAME] [--anamorphic]
// DESTINATION_BASE gets the setting's extension; prints the path and the time taken.
#include "media/RQClipPreviewCreator.h"
#include "media/RQCompressionSettingManager.h"
#include "media/RQMovieCreationException.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Reelquill"));
    QStringList args = app.arguments().mid(1);
    bool anamorphic = args.removeAll(QStringLiteral("--anamorphic")) > 0;
    if (args.size() < 2) {
        std::fprintf(stderr,
                     "usage: rq_preview_tool SOURCE DESTINATION_BASE [SETTING_NAME] [--anamorphic]\n");
        return 2;
    }
    const QString name = args.value(2, QStringLiteral("Medium (H.264 15fps)"));
    RQCompressionSettingPtr setting;
    for (const auto& candidate : RQCompressionSettingManager::sharedManager().compressionSettings()) {
        if (candidate->name() == name)
            setting = candidate;
    }
    if (!setting) {
        std::fprintf(stderr, "no compression setting named %s\n", qPrintable(name));
        return 2;
    }
    RQClipPreviewCreator creator;
    creator.setCompressionSetting(setting);
    RQClipPreviewCreator::Request request;
    request.clipName = QStringLiteral("bench");
    request.sourcePath = args.at(0);
    request.anamorphic = anamorphic;
    request.previewBasePath = args.at(1);
    request.previewExtension = QStringLiteral("none");
    try {
        QElapsedTimer timer;
        timer.start();
        const auto result = creator.createCompressedMovie(request);
        std::printf("%s %.3f\n", qPrintable(result.path), timer.elapsed() / 1000.0);
    } catch (const RQMovieCreationException& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
