/*
 * Fetches the published versions in the background and tells the user the outcome. Both kinds of
 * check start a detached worker that downloads and parses the file, then queues finishCheck() on
 * the application's thread, where versions are compared and alerts shown. The worker uses copies
 * of the settings and a QPointer that is followed only on that thread, so the checker may be
 * destroyed during a check. A check found cancelled after its fetch ends without an alert and
 * without checkFinished.
 */
#include "app/shell/RQUpdateChecker.h"

#include "app/shell/RQVersionsFile.h"

#include "app/shell/RQBuildInfo.h"
#include "app/shell/RQURLFetch.h"
#include "app/shell/RQWebSite.h"
#include "app/shell/RQWorkerRegistry.h"
#include "platform/Localization.h"
#include "widgets/RQAlertService.h"
#include "widgets/RQURLOpener.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QStringList>

#include <atomic>
#include <memory>
#include <thread>

// The address is taken once, here: a later RQWebSite::setBaseURL() does not reach a checker that
// already exists.
RQUpdateChecker::RQUpdateChecker(QObject* parent)
    : QObject(parent), m_currentVersion(QCoreApplication::applicationVersion()), m_buildType(rqBuildType()),
      m_versionsURL(RQWebSite::versionsFileURL())
{
}

RQUpdateChecker::~RQUpdateChecker() = default;

void RQUpdateChecker::setTimeouts(int connectMsecs, int totalMsecs)
{
    m_connectTimeoutMsecs = connectMsecs;
    m_totalTimeoutMsecs = totalMsecs;
}

void RQUpdateChecker::checkForNewerVersion()
{
    checkForUpdateIfConnectedAndDisplayNotConnectedAlert(true);
}

void RQUpdateChecker::checkForUpdateViaTimer()
{
    checkForUpdateIfConnectedAndDisplayNotConnectedAlert(false);
}

void RQUpdateChecker::checkForUpdateIfConnectedAndDisplayNotConnectedAlert(bool byHand)
{
    // The site counts as reachable when its host resolves and accepts a
    // connection within the connect time-out; the worker finds that out while
    // it fetches, so the main thread never waits for the network.
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    // Registered before the thread starts, so a quit that begins in between already counts this
    // check. The cancel function holds its own share of the flag.
    auto registration = RQWorkerRegistry::shared().add(QStringLiteral("update check"),
                                                       [cancelled] { cancelled->store(true); });
    RQURLFetch::Options options;
    options.connectTimeoutMsecs = m_connectTimeoutMsecs;
    options.totalTimeoutMsecs = m_totalTimeoutMsecs;
    // A bare pointer; the shared pointer captured by the worker keeps the flag alive for the whole
    // fetch.
    options.cancelled = cancelled.get();

    // The address and time-outs are copied, so the setters affect only checks started later.
    std::thread worker([self = QPointer<RQUpdateChecker>(this), url = m_versionsURL, options, cancelled,
                        byHand, registration = std::move(registration)]() mutable {
        const RQURLFetch::Result fetched = RQURLFetch::fetch(url, options);
        if (cancelled->load()) {
            registration.reset();
            return;
        }
        QVariant versionsFile;
        if (fetched.ok) {
            QString error;
            versionsFile = RQVersionsFile::read(fetched.data, &error);
            if (!versionsFile.isValid())
                qInfo("The versions file is not a property-list dictionary: %s", qUtf8Printable(error));
        } else {
            qInfo("Could not fetch the versions file: %s", qUtf8Printable(fetched.error));
        }
        // The variant stays invalid after a failed download and after unreadable contents alike,
        // so both reach finishCheck() as not fetched.
        const bool usable = versionsFile.typeId() == QMetaType::QVariantMap;
        // Posted to the application object because the checker may be gone by now; the QPointer is
        // tested when the call runs, on the thread that owns the checker.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self = std::move(self), byHand, usable, versionsFile] {
                if (self)
                    self->finishCheck(byHand, usable, versionsFile);
            },
            Qt::QueuedConnection);
        // Given up only after the report is queued, so that a registry count of zero means this
        // worker has nothing more to post.
        registration.reset();
    });
    // Nobody joins the thread; quitting waits for it through the registration instead.
    worker.detach();
}

// Chooses at most one alert. A newer version is shown for either kind of check, the other two
// outcomes only for a check by hand.
void RQUpdateChecker::finishCheck(bool byHand, bool fetched, const QVariant& versionsFile)
{
    if (!fetched) {
        if (byHand)
            tellUserSiteNotReachable();
    } else if (const auto result =
                   RQVersionsFile::newerVersion(versionsFile, m_currentVersion, m_buildType)) {
        tellUserNewVersionAvailable(*result);
    } else if (byHand) {
        tellUserNoNewVersionAvailable();
    }
    // Comes after runAlert() has returned with the user's answer, and is also emitted when nothing
    // was shown.
    emit checkFinished();
}

void RQUpdateChecker::tellUserNewVersionAvailable(const QVariantMap& result)
{
    const QString version = result.value(QString::fromLatin1(NewVersionNumberKey)).toString();
    RQAlert alert;
    alert.title = platform::tr("A newer version of Reelquill is available (v%@).", {version});
    alert.message =
        platform::tr("Click \"Goto Download Page\" to open the download page in your web browser.");
    alert.buttons = {platform::tr("Goto Download Page"), platform::tr("Later")};
    alert.style = RQAlert::Style::Informational;
    // Any answer other than the default button ends here without opening the page.
    if (RQAlertService::shared().runAlert(alert) == RQAlertService::DefaultButton)
        RQURLOpener::openURLOrExplain(QUrl(result.value(QString::fromLatin1(DownloadURLKey)).toString()));
}

void RQUpdateChecker::tellUserNoNewVersionAvailable()
{
    RQAlert alert;
    alert.title = platform::tr("There are no newer versions of Reelquill available.");
    alert.message =
        platform::tr("This can be enabled to check each time you start Reelquill (See Reelquill -> "
                     "Preferences in the menu).");
    alert.buttons = {platform::tr("OK")};
    alert.style = RQAlert::Style::Informational;
    RQAlertService::shared().runAlert(alert);
}

void RQUpdateChecker::tellUserSiteNotReachable()
{
    RQAlert alert;
    alert.title = platform::tr("Check for update failed.");
    alert.message = platform::tr("Please verify that you are connected to the internet and try again.");
    alert.buttons = {platform::tr("OK")};
    RQAlertService::shared().runAlert(alert);
}
