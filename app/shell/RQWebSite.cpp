/*
 * Builds the site's addresses from one base, either the compiled-in default or an address set at
 * run time. baseURL() and setBaseURL() share that override under a mutex, and the page functions
 * get their base through baseURL().
 */
#include "app/shell/RQWebSite.h"

#include <QMutex>
#include <QUrlQuery>

#ifndef RQ_WEB_SITE_URL
#define RQ_WEB_SITE_URL "https://reelquill.example/"
#endif
#ifndef RQ_SUPPORT_MAIL
#define RQ_SUPPORT_MAIL "support@reelquill.example"
#endif

namespace {

// Read by the update check's worker as well, hence the lock.
QMutex& siteMutex()
{
    static QMutex mutex;
    return mutex;
}

// Callers must hold siteMutex() for as long as they use the reference.
QUrl& overriddenURL()
{
    static QUrl url;
    return url;
}

// A base address always ends in "/", so pages resolve inside it.
QUrl withTrailingSlash(QUrl url)
{
    // Without the slash, "download.html" resolved against "/app" would give "/download.html"
    // rather than "/app/download.html".
    if (!url.path().endsWith(QLatin1Char('/')))
        url.setPath(url.path() + QLatin1Char('/'));
    return url;
}

} // namespace

QUrl RQWebSite::baseURL()
{
    QMutexLocker lock(&siteMutex());
    if (!overriddenURL().isEmpty())
        return overriddenURL();
    return withTrailingSlash(QUrl(QStringLiteral(RQ_WEB_SITE_URL)));
}

void RQWebSite::setBaseURL(const QUrl& url)
{
    QMutexLocker lock(&siteMutex());
    overriddenURL() = url.isEmpty() ? QUrl() : withTrailingSlash(url);
}

QUrl RQWebSite::pageURL(const QString& page)
{
    QUrl url = baseURL().resolved(QUrl(page));
    url.setQuery(QStringLiteral("within_app=yes"));
    return url;
}

QUrl RQWebSite::versionsFileURL()
{
    return baseURL().resolved(QUrl(QStringLiteral("CurrentVersions.xml")));
}

QString RQWebSite::supportMailAddress()
{
    return QStringLiteral(RQ_SUPPORT_MAIL);
}

QUrl RQWebSite::feedbackMailURL()
{
    // The subject is already percent-encoded; strict mode takes the text without repairing it.
    return QUrl(QStringLiteral("mailto:") + supportMailAddress() +
                    QStringLiteral("?subject=Reelquill%20Suggestion%20or%20Bug%20Report"),
                QUrl::StrictMode);
}
