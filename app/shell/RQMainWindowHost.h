#pragma once

#include <QVariantMap>

#include <memory>
#include <vector>

class QAction;
class QMainWindow;
class QString;
class RQVideoSource;

// What the application delegate asks of the main window (the shared
// MainWindowController implements it; tests give a fake).
class RQMainWindowHost {
public:
    virtual ~RQMainWindowHost() = default;

    virtual QMainWindow* mainWindow() const = 0;
    virtual void showWindow() = 0;
    // Both take the dictionary read from a clip metadata file.
    virtual bool clipForClipMetadataIsInCatalog(const QVariantMap& metadata) = 0;
    virtual void displayClipForClipMetadata(const QVariantMap& metadata) = 0;
    // The catalog's tapes that hold clips without a clip type.
    virtual std::vector<std::shared_ptr<RQVideoSource>> tapesWithClipsWithoutClipTypes() const = 0;
    virtual void toggleInspector() = 0;
    virtual void debugDumpSelectedClipInfo() = 0;
    // The delegate's menu item of that action follows the window's rule table
    // with the other commands (its actions are always enabled).
    virtual void registerCommand(const QString& action, QAction* item) {}
};
