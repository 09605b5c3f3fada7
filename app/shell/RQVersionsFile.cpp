/*
 * Reads the list of published versions and decides whether one of them should replace the running
 * one. read() turns the bytes into a dictionary, and newerVersion() takes from it the texts that
 * matter for the build type. It orders them with compareVersions(), which splits each text into
 * base and beta part and compares the bases first. Nothing is kept between calls.
 */
#include "app/shell/RQVersionsFile.h"

#include "app/shell/RQWebSite.h"
#include "platform/PropertyList.h"

#include <QStringList>
#include <QUrl>

#include <algorithm>

namespace {

struct SplitVersion {
    QString base;
    QString beta; // from the last "b" on, "b" included; empty for a release
};

// "2.3b4" gives "2.3" and "b4"; "2.3" gives "2.3" and an empty beta part.
SplitVersion splitVersion(const QString& version)
{
    const qsizetype at = version.lastIndexOf(QLatin1Char('b'));
    if (at < 0)
        return {version, QString()};
    return {version.left(at), version.mid(at)};
}

// Accepts ASCII digits only. Empty text is no number, so the empty component in "2..1" is compared
// as text.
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

// QString::compare() promises only the sign of its result; this brings it to -1, 0 or 1.
int sign(int value)
{
    return (value > 0) - (value < 0);
}

// Numbers of any length compare by value; anything else by its text.
int compareComponents(const QString& a, const QString& b)
{
    if (!isDigits(a) || !isDigits(b))
        return sign(QString::compare(a, b));
    // Drops leading zeros but keeps the last digit: "007" becomes "7" and "000" becomes "0".
    auto significant = [](const QString& digits) {
        qsizetype first = 0;
        while (first + 1 < digits.size() && digits[first] == QLatin1Char('0'))
            ++first;
        return digits.mid(first);
    };
    const QString x = significant(a);
    const QString y = significant(b);
    // Without leading zeros the longer number is the larger, so "10" follows "9". Nothing is
    // converted to an integer, so long numbers cannot overflow.
    if (x.size() != y.size())
        return x.size() < y.size() ? -1 : 1;
    return sign(QString::compare(x, y));
}

int compareBases(const QString& a, const QString& b)
{
    const QStringList x = a.split(QLatin1Char('.'));
    const QStringList y = b.split(QLatin1Char('.'));
    // Runs to the longer of the two lists: "2.3" equals "2.3.0" and comes before "2.3.1".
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
    // For an empty part against "b4" this gives 0 - 1 = -1, and 0 when both are empty. A release
    // therefore orders before its own betas, which is why newerVersion() compares a beta build's
    // base with the release.
    if (a.isEmpty() || b.isEmpty())
        return int(!a.isEmpty()) - int(!b.isEmpty());
    return compareComponents(a.mid(1), b.mid(1));
}

// The text under key/"LatestVersion" when both are of the right type.
QString latestVersion(const QVariantMap& versions, const QString& key)
{
    // A missing key gives an invalid variant, which fails the type test below like any wrong type.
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
    return {{QString::fromLatin1(RQVersionsFile::NewVersionNumberKey), version},
            {QString::fromLatin1(RQVersionsFile::NewVersionTypeKey), type},
            {QString::fromLatin1(RQVersionsFile::DownloadURLKey), downloadURL.toString()}};
}

QVariantMap productionResult(const QString& release)
{
    qInfo("There was a newer production version available: %s", qUtf8Printable(release));
    return makeResult(release, QStringLiteral("Production"), RQWebSite::downloadPageURL());
}

} // namespace

QVariant RQVersionsFile::read(const QByteArray& data, QString* error)
{
    QVariant versionsFile = platform::PropertyList::read(data, error);
    if (versionsFile.typeId() != QMetaType::QVariantMap) {
        // Keeps the parser's own message; the text is filled in only when the data parsed but is
        // something other than a dictionary.
        if (error && error->isEmpty())
            *error = QStringLiteral("not a dictionary");
        return {};
    }
    return versionsFile;
}

int RQVersionsFile::compareVersions(const QString& a, const QString& b)
{
    const SplitVersion x = splitVersion(a);
    const SplitVersion y = splitVersion(b);
    if (const int order = compareBases(x.base, y.base))
        return order;
    return compareBetas(x.beta, y.beta);
}

std::optional<QVariantMap> RQVersionsFile::newerVersion(const QVariant& versionsFile,
                                                        const QString& currentVersion,
                                                        const QString& buildType)
{
    if (versionsFile.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap versions = versionsFile.toMap();
    const QString release = latestVersion(versions, QStringLiteral("Production"));

    // Any build type other than "Beta" takes this branch and never looks at the beta entry.
    if (buildType != QLatin1String("Beta")) {
        if (!release.isEmpty() && compareVersions(currentVersion, release) < 0)
            return productionResult(release);
        return std::nullopt;
    }

    // A beta build: a release of the same version or later supersedes it;
    // before that release only a later beta counts.
    const QString base = splitVersion(currentVersion).base;
    // Equality counts here: for 2.3b4 the base 2.3 equals release 2.3, so the release is offered.
    // With release 2.2 the comparison gives 1 and the beta entry decides, where 2.3b5 would be
    // offered.
    if (!release.isEmpty() && compareVersions(base, release) <= 0)
        return productionResult(release);
    const QString beta = latestVersion(versions, QStringLiteral("Beta"));
    if (!beta.isEmpty() && compareVersions(currentVersion, beta) < 0)
        return makeResult(beta, QStringLiteral("Beta"), RQWebSite::betaDownloadPageURL());
    return std::nullopt;
}
