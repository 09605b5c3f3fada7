#pragma once

#include <QString>
#include <QUrl>

// The product's web site and support mail address. The site's address is one
// setting: a build-time default (the CMake cache variable RQ_WEB_SITE_URL),
// replaceable at run time (tests point it at a local server).
class RQWebSite {
public:
    static QUrl baseURL();
    static void setBaseURL(const QUrl& url); // empty: the build-time default again

    // A page of the site with the query "within_app=yes"; the empty page is the front page.
    static QUrl pageURL(const QString& page);
    static QUrl frontPageURL() { return pageURL(QString()); }
    static QUrl downloadPageURL() { return pageURL(QStringLiteral("download.html")); }
    static QUrl betaDownloadPageURL() { return pageURL(QStringLiteral("betadownload.html")); }
    static QUrl supportPageURL() { return pageURL(QStringLiteral("support.html")); }
    // The versions file of the update check, "CurrentVersions.xml" at the site's root.
    static QUrl versionsFileURL();

    // The support address (CMake cache variable RQ_SUPPORT_MAIL).
    static QString supportMailAddress();
    // "mailto:" the support address with the subject of a suggestion or bug report.
    static QUrl feedbackMailURL();
};
