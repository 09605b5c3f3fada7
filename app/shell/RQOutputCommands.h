#pragma once

class MainWindowController;

// The main window's commands that open the output windows (export, and the
// others as they come), each on the main window's selection.
class RQOutputCommands {
public:
    RQOutputCommands() = delete;

    // Export: the export sheet on the main window.
    static void exportSelection(MainWindowController& controller);
    // iMovie events: the one events window over all tapes.
    static void showIMovieEvents(MainWindowController& controller);
    // Burn Disc: the burn sheet on the main window, the selected tapes ticked.
    static void burnDisc(MainWindowController& controller);
    // Print: the print window for the one selected tape or group; nothing otherwise.
    static void printSelection(MainWindowController& controller);
};
