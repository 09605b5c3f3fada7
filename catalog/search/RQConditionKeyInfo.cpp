/*
 * Loads the table of testable clip properties into one shared object at its first use and answers
 * later questions from memory. Just dictionaries are let into the list, so the accessors can call
 * toMap on an entry without testing its type.
 */
#include "catalog/search/RQConditionKeyInfo.h"

#include "platform/PropertyList.h"
#include "platform/Resources.h"

#include <QDebug>

RQConditionKeyInfo& RQConditionKeyInfo::conditionKeyInfo()
{
    static RQConditionKeyInfo info;
    return info;
}

RQConditionKeyInfo::RQConditionKeyInfo()
{
    loadFromFile(
        platform::Resources::pathForResource(QStringLiteral("conditionkeys"), QStringLiteral("plist")));
}

void RQConditionKeyInfo::loadFromFile(const QString& path)
{
    m_conditionKeyArray.clear();
    const QVariant table = path.isEmpty() ? QVariant() : platform::PropertyList::readFile(path);
    // Anything but a list ends here, including the invalid value used for an empty path. The list
    // was cleared first, so a failed reload keeps no old entries.
    if (table.metaType() != QMetaType::fromType<QVariantList>()) {
        qWarning().noquote() << QStringLiteral("Did not find conditionkeys.plist in the app wrapper.");
        return;
    }
    for (const QVariant& entry : table.toList()) {
        if (entry.metaType() == QMetaType::fromType<QVariantMap>())
            m_conditionKeyArray.append(entry);
    }
}

QVariantMap RQConditionKeyInfo::firstEntry() const
{
    return m_conditionKeyArray.isEmpty() ? QVariantMap() : m_conditionKeyArray.first().toMap();
}

QVariantMap RQConditionKeyInfo::lastEntry() const
{
    return m_conditionKeyArray.isEmpty() ? QVariantMap() : m_conditionKeyArray.last().toMap();
}

QStringList RQConditionKeyInfo::displayKeyEntries() const
{
    QStringList names;
    // An entry without the field adds an empty string, which keeps positions in step with
    // conditionKeyArray and keyEntries.
    for (const QVariant& entry : m_conditionKeyArray)
        names.append(entry.toMap().value(QStringLiteral("displayKey")).toString());
    return names;
}

QStringList RQConditionKeyInfo::keyEntries() const
{
    QStringList keys;
    for (const QVariant& entry : m_conditionKeyArray)
        keys.append(entry.toMap().value(QStringLiteral("key")).toString());
    return keys;
}
