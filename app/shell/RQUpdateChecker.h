#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <optional>

// The update check: fetches the versions file "CurrentVersions.xml" from the
// product's web site on a worker thread of its own, compares the newest
// published version with the running one, and reports on the main thread
// through the alert service. An automatic check stays silent unless a newer
// version exists; a check by hand also reports that there is none, or that
// the site cannot be reached (also when the download failed).
//
// The versions file: a dictionary with "Production" and "Beta", each a
// dictionary whose "LatestVersion" is a version text ("2.3", a beta "2.3b4").
// Values of the wrong type count as absent; an absent version means no update.
class RQUpdateChecker : public QObject {
    Q_OBJECT

public:
    // Keys of the result of a check that found a newer version.
    static constexpr const char* NewVersionNumberKey = "NewVersionNumber";
    static constexpr const char* NewVersionTypeKey = "NewVersionType";
    static constexpr const char* DownloadURLKey = "DownloadURL";

    explicit RQUpdateChecker(QObject* parent = nullptr);
    ~RQUpdateChecker() override;

    // The menu command: a check by hand.
    void checkForNewerVersion();
    // The launch timer's check: an automatic one.
    void checkForUpdateViaTimer();
    void checkForUpdateIfConnectedAndDisplayNotConnectedAlert(bool byHand);

    // The running version (default: the application's version) and build type
    // ("Production", or "Beta" in a beta build).
    void setCurrentVersion(const QString& version) { m_currentVersion = version; }
    QString currentVersion() const { return m_currentVersion; }
    void setBuildType(const QString& buildType) { m_buildType = buildType; }
    // Address of the versions file (default: the web site's).
    void setVersionsFileURL(const QUrl& url) { m_versionsURL = url; }
    // Time allowed to resolve the host and connect, and for the whole download.
    void setTimeouts(int connectMsecs, int totalMsecs);

    // The result dictionary when the versions file offers a newer version than
    // the current one for this build type; nothing otherwise.
    static std::optional<QVariantMap> newerVersion(const QVariant& versionsFile,
                                                   const QString& currentVersion, const QString& buildType);
    // Orders version texts: the part before the last "b" compares component by
    // component (split at "."), numbers as numbers, a missing component as 0;
    // then the beta part, where no beta part orders first and beta numbers
    // compare as numbers. Negative, zero or positive.
    static int compareVersions(const QString& a, const QString& b);

    void tellUserNewVersionAvailable(const QVariantMap& result);
    void tellUserNoNewVersionAvailable();
    void tellUserSiteNotReachable();

signals:
    // Emitted on the main thread once a check has reported (or stayed silent).
    void checkFinished();

private:
    void finishCheck(bool byHand, bool fetched, const QVariant& versionsFile);

    QString m_currentVersion;
    QString m_buildType;
    QUrl m_versionsURL;
    int m_connectTimeoutMsecs = 10000;
    int m_totalTimeoutMsecs = 30000;
};
