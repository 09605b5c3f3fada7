#pragma once

#include <QString>

#include <functional>

namespace platform {

// The desktop's file manager, reached the way a desktop application reaches
// it: "show this file" goes to the file manager over the session bus
// (org.freedesktop.FileManager1.ShowItems, which opens the enclosing folder
// with the file selected); without such a service the enclosing folder is
// opened with the desktop's opener (xdg-open). The work goes through one
// replaceable function so tests can see what would be shown. Main thread.
class Workspace {
public:
    // rootPath is the folder the window should start from where the file
    // manager supports it; the freedesktop interface has no such argument, so
    // it only reaches a replaced handler.
    using SelectHandler = std::function<bool(const QString& path, const QString& rootPath)>;

    // False when the file does not exist or nothing could show it.
    static bool selectFile(const QString& path, const QString& rootPath);
    // Installs a handler (empty: the desktop again); returns the previous one.
    static SelectHandler setSelectHandler(SelectHandler handler);

private:
    static bool showWithDesktop(const QString& path);
};

} // namespace platform
