#pragma once

class MainWindowController;

// Fills the application shell's hooks with the sheets of this layer.
struct RQPanelComponents {
    static void install();

    // What the main window's commands do.
    static void newTape(MainWindowController& controller);
    // Does nothing unless a tape or a tape's clip group is selected.
    static void newGroup(MainWindowController& controller);
    // Does nothing without selected clips.
    static void changeDateRecorded(MainWindowController& controller);
    // The smart group editor on a new smart group, or on the selected one.
    static void newSmartGroup(MainWindowController& controller);
    static void editSmartGroup(MainWindowController& controller);
};
