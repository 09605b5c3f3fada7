#pragma once

class RQWindowController;

// The "ClipImportWindow" interface for a ClipImportController: the import
// sheet and the errors sheet, both dialogs on the controller's main window,
// with their outlets and actions connected. False for another owner.
bool buildClipImportWindow(RQWindowController& owner);
