#pragma once

#include <QString>
#include <QStringList>

// Path and name helpers.
class ZRFileUtilities {
public:
    // A path on a removable volume without its mount root ("/media/ann/Disk/x"
    // reads "Disk/x"); any other path unchanged. Roots match whole path components.
    static QString userDisplayablePath(const QString& path);
    // Every "/" replaced by "-"; a null text stays null.
    static QString filesytemFriendlyName(const QString& name);

    // The folders under which removable volumes are mounted, each ending in "/";
    // by default "/media/<user>/" and "/run/media/<user>/" for the login name.
    static QStringList removableMountRoots();
    static void setRemovableMountRoots(const QStringList& roots);
};
