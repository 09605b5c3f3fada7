#include "app/shell/RQApplicationAssembly.h"

#include "app/cliparea/RQClipAreaServices.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/MainWindowController.h"
#include "catalog/files/RQClipFileService.h"
#include "catalog/model/RQVideoClip.h"
#include "catalog/support/Prefs.h"
#include "media/RQClipMovies.h"
#include "media/RQDVMovieFileReader.h"
#include "media/RQMediaEnvironment.h"
#include "panels/inspector/RQInspectorController.h"

extern "C" {
#include <libavutil/log.h>
}

void RQApplicationAssembly::installServices()
{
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

    // The inspector's edits go to the main window's undo manager.
    RQInspectorController::setUndoManagerSource([]() -> std::shared_ptr<platform::UndoManager> {
        MainWindowController* main = MainWindowController::existingSharedController();
        return main ? main->undoManager() : nullptr;
    });
    RQClipAreaServices::installDefaults();
    RQClipAreaServices::shared().createRefMovieToDVClip = [](const std::shared_ptr<RQVideoClip>& clip) {
        return RQClipMovies::createRefMovieToDVClip(*clip);
    };
}

RQApplicationAssembly::RQApplicationAssembly()
{
    installServices();
    m_delegate = std::make_unique<AppDelegate>([this]() -> RQMainWindowHost& { return mainWindow(); });
}

RQApplicationAssembly::~RQApplicationAssembly()
{
    m_delegate.reset();
    if (MainWindowController::existingSharedController() == m_mainWindow.get())
        MainWindowController::setSharedController(nullptr);
    m_mainWindow.reset();
}

MainWindowController& RQApplicationAssembly::mainWindow()
{
    if (!m_mainWindow) {
        // Known as the shared controller before its start-up runs, so a
        // dialog of the start-up finds it.
        m_mainWindow = std::make_unique<MainWindowController>();
        MainWindowController::setSharedController(m_mainWindow.get());
        m_mainWindow->init();
    }
    return *m_mainWindow;
}

void RQApplicationAssembly::finishLaunching(const QStringList& files)
{
    m_delegate->applicationWillFinishLaunching();
    m_delegate->openFiles(files);
    m_delegate->applicationDidFinishLaunching();
    if (m_mainWindow)
        QObject::connect(m_mainWindow.get(), &MainWindowController::mainWindowCloseRequested,
                         m_delegate.get(), [this] { m_delegate->terminate(); });
}
