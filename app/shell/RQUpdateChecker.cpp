#include "app/shell/RQUpdateChecker.h"

#include "app/shell/RQBuildInfo.h"
#include "app/shell/RQURLFetch.h"
#include "app/shell/RQWebSite.h"
#include "app/shell/RQWorkerRegistry.h"
#include "platform/Localization.h"
#include "platform/PropertyList.h"
#include "widgets/RQAlertService.h"
#include "widgets/RQURLOpener.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QStringList>

#include <atomic>
#include <memory>
#include <thread>

namespace {

struct SplitVersion {
    QString base;
    QString beta; // from the last "b" on, "b" included; empty for a release
};

SplitVersion splitVersion(const QString& version)
{
    const qsizetype at = version.lastIndexOf(QLatin1Char('b'));
    if (at < 0)
        return {version, QString()};
    return {version.left(at), version.mid(at)};
}

bool isDigits(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

int sign(int value)
{
    return (value > 0) - (value < 0);
}

// Numbers of any length compare by value; anything else by its text.
int compareComponents(const QString& a, const QString& b)
{
    if (!isDigits(a) || !isDigits(b))
        return sign(QString::compare(a, b));
    auto significant = [](const QString& digits) {
        qsizetype first = 0;
        while (first + 1 < digits.size() && digits[first] == QLatin1Char('0'))
            ++first;
        return digits.mid(first);
    };
    const QString x = significant(a);
    const QString y = significant(b);
    if (x.size() != y.size())
        return x.size() < y.size() ? -1 : 1;
    return sign(QString::compare(x, y));
}

int compareBases(const QString& a, const QString& b)
{
    const QStringList x = a.split(QLatin1Char('.'));
    const QStringList y = b.split(QLatin1Char('.'));
    for (qsizetype i = 0; i < std::max(x.size(), y.size()); ++i) {
        const QString xi = i < x.size() ? x[i] : QStringLiteral("0");
        const QString yi = i < y.size() ? y[i] : QStringLiteral("0");
        if (const int order = compareComponents(xi, yi))
            return order;
    }
    return 0;
}

int compareBetas(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return int(!a.isEmpty()) - int(!b.isEmpty());
    return compareComponents(a.mid(1), b.mid(1));
}

// The text under key/"LatestVersion" when both are of the right type.
QString latestVersion(const QVariantMap& versions, const QString& key)
{
    const QVariant entry = versions.value(key);
    if (entry.typeId() != QMetaType::QVariantMap)
        return {};
    const QVariant version = entry.toMap().value(QStringLiteral("LatestVersion"));
    if (version.typeId() != QMetaType::QString)
        return {};
    return version.toString().trimmed();
}

QVariantMap makeResult(const QString& version, const QString& type, const QUrl& downloadURL)
{
    return {{QString::fromLatin1(RQUpdateChecker::NewVersionNumberKey), version},
            {QString::fromLatin1(RQUpdateChecker::NewVersionTypeKey), type},
            {QString::fromLatin1(RQUpdateChecker::DownloadURLKey), downloadURL.toString()}};
}

QVariantMap productionResult(const QString& release)
{
    qInfo("There was a newer production version available: %s", qUtf8Printable(release));
    return makeResult(release, QStringLiteral("Production"), RQWebSite::downloadPageURL());
}

} // namespace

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

int RQUpdateChecker::compareVersions(const QString& a, const QString& b)
{
    const SplitVersion x = splitVersion(a);
    const SplitVersion y = splitVersion(b);
    if (const int order = compareBases(x.base, y.base))
        return order;
    return compareBetas(x.beta, y.beta);
}

std::optional<QVariantMap> RQUpdateChecker::newerVersion(const QVariant& versionsFile,
                                                         const QString& currentVersion,
                                                         const QString& buildType)
{
    if (versionsFile.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap versions = versionsFile.toMap();
    const QString release = latestVersion(versions, QStringLiteral("Production"));

    if (buildType != QLatin1String("Beta")) {
        if (!release.isEmpty() && compareVersions(currentVersion, release) < 0)
            return productionResult(release);
        return std::nullopt;
    }

    // A beta build: a release of the same version or later supersedes it;
    // before that release only a later beta counts.
    const QString base = splitVersion(currentVersion).base;
    if (!release.isEmpty() && compareVersions(base, release) <= 0)
        return productionResult(release);
    const QString beta = latestVersion(versions, QStringLiteral("Beta"));
    if (!beta.isEmpty() && compareVersions(currentVersion, beta) < 0)
        return makeResult(beta, QStringLiteral("Beta"), RQWebSite::betaDownloadPageURL());
    return std::nullopt;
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
    auto registration = RQWorkerRegistry::shared().add(QStringLiteral("update check"),
                                                       [cancelled] { cancelled->store(true); });
    RQURLFetch::Options options;
    options.connectTimeoutMsecs = m_connectTimeoutMsecs;
    options.totalTimeoutMsecs = m_totalTimeoutMsecs;
    options.cancelled = cancelled.get();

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
            versionsFile = platform::PropertyList::read(fetched.data, &error);
            if (versionsFile.typeId() != QMetaType::QVariantMap)
                qInfo("The versions file is not a property-list dictionary: %s", qUtf8Printable(error));
        } else {
            qInfo("Could not fetch the versions file: %s", qUtf8Printable(fetched.error));
        }
        const bool usable = versionsFile.typeId() == QMetaType::QVariantMap;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self = std::move(self), byHand, usable, versionsFile] {
                if (self)
                    self->finishCheck(byHand, usable, versionsFile);
            },
            Qt::QueuedConnection);
        registration.reset();
    });
    worker.detach();
}

void RQUpdateChecker::finishCheck(bool byHand, bool fetched, const QVariant& versionsFile)
{
    if (!fetched) {
        if (byHand)
            tellUserSiteNotReachable();
    } else if (const auto result = newerVersion(versionsFile, m_currentVersion, m_buildType)) {
        tellUserNewVersionAvailable(*result);
    } else if (byHand) {
        tellUserNoNewVersionAvailable();
    }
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
