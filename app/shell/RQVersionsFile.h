#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// The versions file of the update check, "CurrentVersions.xml": a property
// list whose dictionary holds "Production" and "Beta", each a dictionary whose
// "LatestVersion" is a version text ("2.3", a beta "2.3b4"). Values of the
// wrong type count as absent; an absent version means no update. Pure
// functions, so the update check's reading can be tried apart from its
// windows and its network.
class RQVersionsFile {
public:
    // Keys of the result of a check that found a newer version.
    static constexpr const char* NewVersionNumberKey = "NewVersionNumber";
    static constexpr const char* NewVersionTypeKey = "NewVersionType";
    static constexpr const char* DownloadURLKey = "DownloadURL";

    // The downloaded bytes as a dictionary; an invalid value and *error when
    // they are not a property-list dictionary.
    static QVariant read(const QByteArray& data, QString* error = nullptr);

    // The result dictionary when the versions file offers a newer version than
    // the current one for this build type; nothing otherwise.
    static std::optional<QVariantMap> newerVersion(const QVariant& versionsFile,
                                                   const QString& currentVersion, const QString& buildType);
    // Orders version texts: the part before the last "b" compares component by
    // component (split at "."), numbers as numbers, a missing component as 0;
    // then the beta part, where no beta part orders first and beta numbers
    // compare as numbers. Negative, zero or positive.
    static int compareVersions(const QString& a, const QString& b);
};
