#pragma once

#include "app/shell/RQVersionsFile.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>

// The update check: fetches the versions file "CurrentVersions.xml" from the
// product's web site on a worker thread of its own, compares the newest
// published version with the running one, and reports on the main thread
// through the alert service. An automatic check stays silent unless a newer
// version exists; a check by hand also reports that there is none, or that
// the site cannot be reached (also when the download failed).
//
// The versions file is read and compared by RQVersionsFile.
class RQUpdateChecker : public QObject {
    Q_OBJECT

public:
    // Keys of the result of a check that found a newer version.
    static constexpr const char* NewVersionNumberKey = RQVersionsFile::NewVersionNumberKey;
    static constexpr const char* NewVersionTypeKey = RQVersionsFile::NewVersionTypeKey;
    static constexpr const char* DownloadURLKey = RQVersionsFile::DownloadURLKey;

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
