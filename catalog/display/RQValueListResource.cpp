/*
 * Turns a property-list dictionary of numbers written as text into a list of value and name pairs.
 * read finds and loads the file, then passes the dictionary to entriesFromPropertyList, which
 * drops unusable entries one by one instead of failing the list.
 */
#include "catalog/display/RQValueListResource.h"

#include "catalog/support/RQLogger.h"
#include "platform/PropertyList.h"
#include "platform/Resources.h"

#include <algorithm>

RQValueListResource::Entries RQValueListResource::entriesFromPropertyList(const QVariant& plist)
{
    Entries entries;
    const QVariantMap map = plist.toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        bool ok = false;
        const int value = it.key().trimmed().toInt(&ok);
        // The range is checked before the value is narrowed to qint16: without it the key "40000"
        // would wrap to -25536 and pass for another value.
        if (!ok || value < -32768 || value > 32767 || it.value().metaType().id() != QMetaType::QString)
            continue;
        entries.emplace_back(qint16(value), it.value().toString());
    }
    // The map runs through its keys as text, with "10" before "9", so number order has to be
    // restored here.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return entries;
}

std::optional<RQValueListResource::Entries> RQValueListResource::read(const QString& resourceName)
{
    const QString path = platform::Resources::pathForResource(resourceName, QStringLiteral("plist"));
    if (path.isEmpty()) {
        RQLogger::appendln(QStringLiteral("Did not find %1.plist in the app wrapper.").arg(resourceName));
        return std::nullopt;
    }
    QString error;
    const QVariant plist = platform::PropertyList::readFile(path, &error);
    if (plist.metaType().id() != QMetaType::QVariantMap) {
        RQLogger::appendln(QStringLiteral("Could not read %1.plist: %2").arg(resourceName, error));
        return std::nullopt;
    }
    return entriesFromPropertyList(plist);
}
