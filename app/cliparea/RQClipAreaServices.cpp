#include "app/cliparea/RQClipAreaServices.h"

#include "app/cliparea/MultiVideoClipViewController.h"
#include "app/cliparea/RQClipContainerClipViewController.h"
#include "app/cliparea/RQMessageClipViewController.h"
#include "app/cliparea/RQMovieViewerClipViewController.h"
#include "app/cliparea/RQVideoTapeClipViewController.h"
#include "app/shell/MainWindowController.h"
#include "app/shell/RQAppComponents.h"
#include "catalog/model/RQVideoClip.h"
#include "catalog/model/RQVideoClipUtilities.h"

#include <QApplication>

#include <cstdio>

RQClipAreaServices& RQClipAreaServices::shared()
{
    static RQClipAreaServices services;
    return services;
}

void RQClipAreaServices::installDefaults()
{
    RQClipAreaServices& services = shared();
    services.openMovieViewer = [](const RQVideoClipList& clips, const RQVideoClipContainerPtr& container) {
        MainWindowController::sharedController().openMovieViewerForVideoClips(clips, container);
    };
    services.selectItemInOutline = [](const platform::ObjectPtr& item) {
        MainWindowController::sharedController().selectItemInOutline(item);
    };
    services.revealDVClip = [](const RQVideoClipPtr& clip) {
        RQVideoClipUtilities::revealDVClipInFinder(*clip);
    };
    services.revealCompressedClip = [](const RQVideoClipPtr& clip) {
        RQVideoClipUtilities::revealCompressedClipInFinder(*clip);
    };
}

void RQClipAreaServices::installComponents()
{
    installDefaults();
    auto& components = RQAppComponents::shared();
    auto previous = components.makeClipAreaControllers;
    components.makeClipAreaControllers = [previous] {
        RQClipAreaControllers made = previous ? previous() : RQClipAreaControllers();
        made.multiContainer = std::make_unique<MultiVideoClipViewController>();
        made.videoTapes = std::make_unique<RQVideoTapeClipViewController>();
        made.clipContainers = std::make_unique<RQClipContainerClipViewController>();
        made.message = std::make_unique<RQMessageClipViewController>();
        auto viewer = std::make_unique<RQMovieViewerClipViewController>();
        viewer->closeHandler = [](const RQVideoClipList& clips, const RQVideoClipContainerPtr& container) {
            MainWindowController::sharedController().closeMovieViewerAndSelectClips(clips, container);
        };
        made.movieViewer = std::move(viewer);
        return made;
    };
}

void RQClipAreaServices::doBeep() const
{
    if (beep)
        beep();
    else
        QApplication::beep();
}

void RQClipAreaServices::writeConsole(const QString& line) const
{
    if (console)
        console(line);
    else
        std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
}
