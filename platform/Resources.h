#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// Where the application's fixed resources are: compiled in through the Qt
// resource system, data files under ":/data", images under ":/images", strings
// under ":/strings", presets under ":/presets", help pages under ":/help".
class Resources {
public:
    // "<name>.<type>" (or just name when type is empty) in the first folder that
    // holds it; empty when there is no such resource.
    static QString pathForResource(const QString& name, const QString& type);
    // Folders searched in place of the compiled-in ones (tests use this to feed
    // their own files or to hide a resource); an empty list restores the default.
    static void setSearchPathOverride(const QStringList& folders);
    static QStringList searchPaths();
};

} // namespace platform
