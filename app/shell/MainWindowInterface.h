#pragma once

class MainWindowController;

// The "MainWindow" interface: builds the main window's widgets and menu bar
// and hands them to the controller's outlets. False when it could not.
bool buildMainWindowInterface(MainWindowController& owner);

class QMainWindow;
// The menu items of the commands that open other windows or act in the clip
// area (File, Edit, View and a Clip menu), once the outlets are set.
void addWindowCommandMenus(QMainWindow* window, MainWindowController& owner);
