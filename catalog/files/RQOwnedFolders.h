#pragma once

#include <QString>
#include <QStringList>

// The folders whose files the application deletes or moves: the catalog
// folder, the folders of its tapes, the capture folders (the current one and
// those used before) and the folders other parts made themselves and
// registered (the dragged reference movies folder, iMovie event folders).
// A path that came from a file (a clip's original movie in a tape archive, a
// name built from one, the quit-time deletion list) is deleted or moved only
// when it lies inside one of them, every symbolic link resolved; anything
// else is refused and logged, so a hostile archive cannot reach the rest of
// the disk. Main thread, or a worker holding the clip alone.
class RQOwnedFolders {
public:
    RQOwnedFolders() = delete;

    // The catalog folder, the capture folders and the registered ones, plus
    // `extraFolders` (the tape folders the caller knows).
    static QStringList folders(const QStringList& extraFolders = {});

    // Whether `path` lies strictly inside one of the folders (a file that
    // does not exist yet counts by its folder); a path with NUL never does.
    static bool contains(const QString& path, const QStringList& extraFolders = {});

    // contains(); else logs that the file was not deleted or moved (`what`
    // names the step: "delete", "move", "move to the trash") and answers false.
    static bool allows(const QString& what, const QString& path, const QStringList& extraFolders = {});

    // A folder the application made and may delete or move files in.
    static void addFolder(const QString& folder);
};
