#include "app/RQClipAreaServices.h"

#include "app/MainWindowController.h"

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
