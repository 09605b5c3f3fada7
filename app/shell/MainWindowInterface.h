#pragma once

class MainWindowController;

// The "MainWindow" interface: builds the main window's widgets and menu bar
// and hands them to the controller's outlets. False when it could not.
bool buildMainWindowInterface(MainWindowController& owner);
