#pragma once

#include <QString>

namespace platform {

// Moves files and folders to the user's trash (the desktop's trash folder,
// with the information file that lets the file manager restore them).
class Trash {
public:
    // False, with *error, when the entry does not exist or cannot be moved;
    // *trashedPath receives where it went.
    static bool moveToTrash(const QString& path, QString* error = nullptr, QString* trashedPath = nullptr);
};

} // namespace platform
