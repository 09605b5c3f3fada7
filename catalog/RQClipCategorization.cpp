#include "catalog/RQClipCategorization.h"

#include "catalog/RQValueListResource.h"

#include <QMutex>

int RQClipCategorization::compare(const RQClipCategorization& other) const
{
    return m_catValue < other.m_catValue ? -1 : (m_catValue > other.m_catValue ? 1 : 0);
}

std::vector<RQClipCategorization> RQClipCategorization::possibleClipCategorizations()
{
    static QMutex lock;
    static std::optional<std::vector<RQClipCategorization>> list;
    QMutexLocker locker(&lock);
    if (!list) {
        const auto entries = RQValueListResource::read(QStringLiteral("clipcategorizations"));
        if (!entries)
            return {};
        list.emplace();
        for (const auto& [value, name] : *entries)
            list->emplace_back(name, value);
    }
    return *list;
}

std::optional<RQClipCategorization> RQClipCategorization::categorizationForCatValue(qint16 value)
{
    for (const auto& categorization : possibleClipCategorizations())
        if (categorization.catValue() == value)
            return categorization;
    return std::nullopt;
}

QString RQClipCategorization::nameForCatValue(qint16 value)
{
    const auto categorization = categorizationForCatValue(value);
    return categorization ? categorization->name() : QString();
}
