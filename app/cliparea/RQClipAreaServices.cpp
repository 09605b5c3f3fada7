#include "app/cliparea/RQClipAreaServices.h"

#include "app/shell/MainWindowController.h"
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
    services.performCommand = [](const QString& action, QWidget*) {
        MainWindowController::sharedController().performCommand(action);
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
