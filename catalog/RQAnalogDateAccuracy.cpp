#include "catalog/RQAnalogDateAccuracy.h"

#include "catalog/RQValueListResource.h"

#include <QMutex>

int RQAnalogDateAccuracy::compare(const RQAnalogDateAccuracy& other) const
{
    return m_accuracyValue < other.m_accuracyValue ? -1 : (m_accuracyValue > other.m_accuracyValue ? 1 : 0);
}

std::vector<RQAnalogDateAccuracy> RQAnalogDateAccuracy::possibleDateAccuracies()
{
    static QMutex lock;
    static std::optional<std::vector<RQAnalogDateAccuracy>> list;
    QMutexLocker locker(&lock);
    if (!list) {
        const auto entries = RQValueListResource::read(QStringLiteral("dateaccuracies"));
        if (!entries)
            return {};
        list.emplace();
        for (const auto& [value, name] : *entries)
            list->emplace_back(name, value);
    }
    return *list;
}

std::optional<RQAnalogDateAccuracy> RQAnalogDateAccuracy::dateAccuracyForValue(qint16 value)
{
    for (const auto& accuracy : possibleDateAccuracies())
        if (accuracy.accuracyValue() == value)
            return accuracy;
    return std::nullopt;
}

QString RQAnalogDateAccuracy::nameForAccuracyValue(qint16 value)
{
    const auto accuracy = dateAccuracyForValue(value);
    return accuracy ? accuracy->name() : QString();
}
