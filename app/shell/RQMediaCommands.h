#pragma once

class MainWindowController;

// The main window's commands that bring footage in and make previews, each
// on the main window's selection.
class RQMediaCommands {
public:
    RQMediaCommands() = delete;

    // Import: the open panel and the import sheet into the selected tape (or
    // the tape of the selected clip group); a locked tape gets its alert.
    static void importClips(MainWindowController& controller);
    // Compress: the Compress sheet on the selected clips or containers.
    static void compressClips(MainWindowController& controller);
};
