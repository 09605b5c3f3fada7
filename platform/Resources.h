#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// Where the application's fixed resources are: compiled in through the Qt
// resource system, data files under ":/data", images under ":/images", strings
// under ":/strings". Tests may put a folder of their own in front.
class Resources {
public:
    // "<name>.<type>" (or just name when type is empty); empty when there is no such resource.
    static QString pathForResource(const QString& name, const QString& type);
    // Folders searched before the compiled-in resources; empty by default.
    static void setSearchPathOverride(const QStringList& folders);
};

} // namespace platform
