/*
 * Maps key paths to getters that read one value from a clip as a QVariant. The table is built at
 * the first lookup and does not change afterwards, so a condition may keep the pointer it got from
 * forKeyPath. The helpers turn missing texts and dates into an invalid QVariant, letting callers
 * use isValid as the one test for presence.
 */
#include "catalog/search/RQClipProperty.h"

#include "catalog/model/RQClipCategorization.h"
#include "catalog/model/RQVideoClip.h"

#include <QHash>

namespace {

QVariant text(const QString& value)
{
    // Only a null string counts as absent; one that is empty but not null stays a valid value.
    return value.isNull() ? QVariant() : QVariant(value);
}

QVariant date(const QDateTime& value)
{
    // A QVariant made from an invalid QDateTime would itself report isValid, so the date has to be
    // tested before it is wrapped.
    return value.isValid() ? QVariant(value) : QVariant();
}

const QHash<QString, RQClipProperty>& registry()
{
    static const QHash<QString, RQClipProperty> properties = [] {
        const std::vector<RQClipProperty> list = {
            {QStringLiteral("name"), [](const RQVideoClip& c) { return text(c.name()); }},
            {QStringLiteral("clipDescription"),
             [](const RQVideoClip& c) { return text(c.clipDescription()); }},
            {QStringLiteral("dateRecorded"), [](const RQVideoClip& c) { return date(c.dateRecorded()); }},
            {QStringLiteral("dateImported"), [](const RQVideoClip& c) { return date(c.dateImported()); }},
            {QStringLiteral("dateRecordedYear"), [](const RQVideoClip& c) { return c.dateRecordedYear(); }},
            {QStringLiteral("dateRecordedMonth"), [](const RQVideoClip& c) { return c.dateRecordedMonth(); }},
            {QStringLiteral("dateImportedYear"), [](const RQVideoClip& c) { return c.dateImportedYear(); }},
            {QStringLiteral("dateImportedMonth"), [](const RQVideoClip& c) { return c.dateImportedMonth(); }},
            {QStringLiteral("durationInSeconds"),
             [](const RQVideoClip& c) { return QVariant(double(c.durationInSeconds())); }},
            {QStringLiteral("sizeInBytes"), [](const RQVideoClip& c) { return QVariant(c.sizeInBytes()); }},
            {QStringLiteral("clipType"), [](const RQVideoClip& c) { return QVariant(int(c.clipType())); }},
            {QStringLiteral("isAnamorphic"), [](const RQVideoClip& c) { return QVariant(c.isAnamorphic()); }},
            {QStringLiteral("wasCaptured"), [](const RQVideoClip& c) { return QVariant(c.wasCaptured()); }},
            {QStringLiteral("hasBeenSplit"), [](const RQVideoClip& c) { return QVariant(c.hasBeenSplit()); }},
            {QStringLiteral("dateCameFromDVFootage"),
             [](const RQVideoClip& c) { return QVariant(c.dateCameFromDVFootage()); }},
            {QStringLiteral("hasClipDescription"),
             [](const RQVideoClip& c) { return QVariant(c.hasClipDescription()); }},
            {QStringLiteral("categorization"),
             [](const RQVideoClip& c) {
                 const qint16 value = c.categorization();
                 // A number that no categorization has is treated as absent. If none has 7, a clip
                 // holding 7 is "not equal" even to a condition that stores 7.
                 return RQClipCategorization::categorizationForCatValue(value) ? QVariant(int(value))
                                                                               : QVariant();
             }},
            {QStringLiteral("keywords"), [](const RQVideoClip& c) { return text(c.keywordsForDisplay()); }},
        };
        QHash<QString, RQClipProperty> byPath;
        // The hash key is taken from the property itself, so the two cannot differ; a repeated
        // path would replace the earlier entry.
        for (const auto& property : list)
            byPath.insert(property.keyPath(), property);
        return byPath;
    }();
    return properties;
}

} // namespace

const RQClipProperty* RQClipProperty::forKeyPath(const QString& keyPath)
{
    const auto& all = registry();
    const auto it = all.constFind(keyPath);
    // The pointer leads into the static table, which keeps ownership.
    return it == all.constEnd() ? nullptr : &it.value();
}

QStringList RQClipProperty::allKeyPaths()
{
    QStringList paths = registry().keys();
    // QHash returns its keys in no fixed order, so sorting is what makes the list repeatable.
    paths.sort();
    return paths;
}
