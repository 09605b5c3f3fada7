#pragma once

#include "catalog/model/RQVideoClipContainer.h"
#include "platform/Object.h"

#include <QString>

#include <functional>

class QWidget;

// What the clip area reaches outside itself: the main window's commands, the
// windows other parts open and the clip utilities. The entry function fills
// these at start-up (installDefaults() routes them to the shared main window
// controller); tests replace them. An empty one does nothing (or what its
// comment says). Main thread only.
struct RQClipAreaServices {
    static RQClipAreaServices& shared();
    // Routes the window operations and the context menu's commands to
    // MainWindowController::sharedController() and the reveals to the clip
    // utilities; the others stay as they are.
    static void installDefaults();

    // The movie viewer on the selected clips of the container (Return or a
    // double click in the clip browser).
    std::function<void(const RQVideoClipList& clips, const RQVideoClipContainerPtr& container)>
        openMovieViewer;
    // Selects a tape or group alone in the outline (a double click in the tape table).
    std::function<void(const platform::ObjectPtr& item)> selectItemInOutline;
    // Shows the clip's DV file / compressed preview in the file manager.
    std::function<void(const RQVideoClipPtr& clip)> revealDVClip;
    std::function<void(const RQVideoClipPtr& clip)> revealCompressedClip;
    // Makes the reference movie covering just the clip inside its DV file and
    // answers its path; empty when it cannot be made. Empty function: split
    // clips are left out of the dragged files.
    std::function<QString(const RQVideoClipPtr& clip)> createRefMovieToDVClip;
    // A command of the clip context menu that the main window handles, by its
    // action name ("openDVMovieViewerForClips:", "deleteCompressedClips:", ...).
    std::function<void(const QString& action, QWidget* sender)> performCommand;
    // Empty: QApplication::beep().
    std::function<void()> beep;
    // A console line (stderr when empty).
    std::function<void(const QString& line)> console;

    void doBeep() const;
    void writeConsole(const QString& line) const;
};
