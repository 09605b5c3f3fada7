#include "ReelquillClipExtractor.h"

#include "ClipPropertyListReader.h"

#include <QDateTime>

#include <cmath>
#include <limits>
#include <optional>

using namespace KFileMetaData;

namespace {

const QString clipMimeType = QStringLiteral("application/x-reelquill-clip");

std::optional<QString> stringValue(const QVariantMap& clip, const QString& key)
{
    const auto it = clip.constFind(key);
    if (it == clip.cend() || it->userType() != QMetaType::QString)
        return std::nullopt;
    return it->toString();
}

// A real or an integer with a finite value.
std::optional<double> numberValue(const QVariantMap& clip, const QString& key)
{
    const auto it = clip.constFind(key);
    if (it == clip.cend())
        return std::nullopt;
    switch (it->userType()) {
    case QMetaType::Double:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        const double value = it->toDouble();
        return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// Whole seconds, as the Duration property holds them; values beyond an int
// are skipped rather than converted, which would be undefined.
std::optional<int> durationSeconds(double seconds)
{
    const double rounded = std::round(seconds);
    if (rounded < std::numeric_limits<int>::min() || rounded > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(rounded);
}

// The application stores the recording date at 32-bit float precision, so
// the value is read as a float and widened again, as written.
std::optional<QDateTime> recordingDate(double seconds)
{
    if (std::fabs(seconds) > std::numeric_limits<float>::max())
        return std::nullopt;
    const double widened = static_cast<float>(seconds);
    const double msecs = std::round(widened * 1000.0);
    if (std::fabs(msecs) > 9.0e18)
        return std::nullopt;
    QDateTime date = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(msecs), Qt::UTC);
    return date.isValid() ? std::optional<QDateTime>(date) : std::nullopt;
}

void addMetaData(const QVariantMap& clip, ExtractionResult* result)
{
    // A text that is present is reported even when empty: an empty tape
    // name, clip name or keyword text is what the clip holds.
    if (const auto tape = stringValue(clip, QStringLiteral("videoTapeName")))
        result->add(Property::Album, *tape);
    if (const auto name = stringValue(clip, QStringLiteral("name")))
        result->add(Property::Title, *name);
    if (const auto keywords = stringValue(clip, QStringLiteral("keywords"))) {
        for (const QString& keyword : keywords->split(QStringLiteral(", ")))
            result->add(Property::Keywords, keyword);
    }
    if (const auto description = stringValue(clip, QStringLiteral("description"));
        description && !description->isEmpty())
        result->add(Property::Description, *description);
    if (const auto duration = numberValue(clip, QStringLiteral("duration"))) {
        if (const auto seconds = durationSeconds(*duration))
            result->add(Property::Duration, *seconds);
    }
    if (const auto recorded = numberValue(clip, QStringLiteral("dateRecorded"))) {
        if (const auto date = recordingDate(*recorded))
            result->add(Property::CreationDate, *date);
    }
    result->add(Property::Generator, QStringLiteral("Reelquill"));
}

void addDisplayName(const QVariantMap& clip, ExtractionResult* result)
{
    const auto name = stringValue(clip, QStringLiteral("name"));
    if (!name)
        return;
    if (const auto tape = stringValue(clip, QStringLiteral("videoTapeName")))
        result->append(QStringLiteral("%1 (%2)-RQ").arg(*name, *tape));
    else
        result->append(QStringLiteral("%1 - RQ").arg(*name));
}

} // namespace

ReelquillClipExtractor::ReelquillClipExtractor(QObject* parent) : ExtractorPlugin(parent) {}

QStringList ReelquillClipExtractor::mimetypes() const
{
    return {clipMimeType};
}

void ReelquillClipExtractor::extract(ExtractionResult* result)
{
    const std::optional<QVariantMap> clip = ClipPropertyListReader::readDictionary(result->inputUrl());
    if (!clip)
        return;
    if (result->inputFlags() & ExtractionResult::ExtractMetaData)
        addMetaData(*clip, result);
    if (result->inputFlags() & ExtractionResult::ExtractPlainText)
        addDisplayName(*clip, result);
}
