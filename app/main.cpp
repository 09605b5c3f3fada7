#include "app/cliparea/RQClipAreaServices.h"
#include "app/import/ClipImportController.h"
#include "app/outline/RQSourceOutline.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/MainWindowController.h"
#include "app/shell/RQAppComponents.h"
#include "app/shell/RQSingleInstance.h"
#include "catalog/files/RQClipFileService.h"
#include "catalog/model/RQVideoClip.h"
#include "catalog/support/Prefs.h"
#include "media/RQClipMovies.h"
#include "media/RQDVMovieFileReader.h"
#include "media/RQMediaEnvironment.h"
#include "platform/Localization.h"
#ifdef RQ_HAVE_PANELS
#include "panels/RQPanelComponents.h"
#endif

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QTimer>
#include <QUrl>

extern "C" {
#include <libavutil/log.h>
}

namespace {

// The files named on the command line: paths, or file addresses as a desktop may hand them.
QStringList filesFromArguments(const QStringList& arguments)
{
    QStringList files;
    for (const QString& argument : arguments.mid(1)) {
        if (argument.startsWith(QLatin1Char('-')))
            continue;
        const QUrl url(argument);
        const QString path = url.isLocalFile() ? url.toLocalFile() : argument;
        files << QFileInfo(path).absoluteFilePath();
    }
    return files;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Reelquill"));
    QApplication::setApplicationVersion(QStringLiteral(REELQUILL_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("reelquill"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/images/ov_tape.png")));
    // Quitting goes through the delegate's termination rules only.
    QApplication::setQuitOnLastWindowClosed(false);
    platform::installTranslation();

    const QStringList files = filesFromArguments(QApplication::arguments());
    RQSingleInstance instance;
    if (instance.sendToRunningInstance(files))
        return 0;
    instance.listen();

    // The clips' files (images, previews, metadata files) and movies, the DV
    // reader the catalog uses for captured files, and the thumbnail sizes the
    // movie layer reads from the preferences.
    RQClipFileService::install();
    RQClipMovies::install();
    RQDVMovieFileReader::install();
    RQMediaEnvironment::setPreferredClipImageSize(
        [] { return Prefs::sharedPrefs().preferredClipImageSize(); });
    RQMediaEnvironment::setPreferredAnamorphicClipImageSize(
        [] { return Prefs::sharedPrefs().preferredAnamorphicClipImageSize(); });
    // Encoders and demuxers report problems to us; their statistics stay off the console.
    av_log_set_level(AV_LOG_ERROR);

    RQClipAreaServices::installComponents();
    RQClipAreaServices::shared().createRefMovieToDVClip = [](const std::shared_ptr<RQVideoClip>& clip) {
        return RQClipMovies::createRefMovieToDVClip(*clip);
    };

    RQAppComponents::shared().makeOutline =
        [](MainWindowController& controller) -> std::unique_ptr<RQOutline> {
        return std::make_unique<RQSourceOutline>(controller);
    };

    RQAppComponents::shared().importFilesIntoTape = &ClipImportController::importFilesIntoTape;
#ifdef RQ_HAVE_PANELS
    RQPanelComponents::install();
#endif

    AppDelegate delegate;
    QObject::connect(
        &instance, &RQSingleInstance::filesReceived, &delegate, [&delegate](const QStringList& paths) {
            if (MainWindowController* controller = MainWindowController::existingSharedController())
                controller->showWindow();
            delegate.openFiles(paths);
        });
    delegate.applicationWillFinishLaunching();
    delegate.openFiles(files);
    QTimer::singleShot(0, &delegate, [&delegate] {
        delegate.applicationDidFinishLaunching();
#ifdef RQ_HAVE_PANELS
        if (MainWindowController* controller = MainWindowController::existingSharedController())
            RQPanelComponents::installInMainWindow(*controller);
#endif
        if (MainWindowController* controller = MainWindowController::existingSharedController())
            QObject::connect(controller, &MainWindowController::mainWindowCloseRequested, &delegate,
                             [&delegate] { delegate.terminate(); });
    });
    return app.exec();
}
