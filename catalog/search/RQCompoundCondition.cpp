/*
 * Keeps an ordered list of shared conditions, edits it, copies it deeply and reads it from two
 * archive forms, while the rule for joining the entries is left to subclasses. Adding, inserting
 * and replacing refuse null, since copy calls each entry without a check.
 */
#include "catalog/search/RQCompoundCondition.h"

#include "catalog/legacy/RQGroupLegacyReading.h"
#include "catalog/search/RQBaseCondition.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/TypedStreamReader.h"

#include <algorithm>

namespace {
const QString kConditions = QStringLiteral("compound-condition-conditions");
}

bool RQCompoundCondition::clipMatches(const RQVideoClip&)
{
    // Without a joining rule there is nothing to decide by, so the plain compound matches no clip.
    return false;
}

void RQCompoundCondition::addToConditions(const RQSmartConditionPtr& condition)
{
    if (condition)
        m_conditions.push_back(condition);
}

void RQCompoundCondition::insertCondition(const RQSmartConditionPtr& condition, int index)
{
    if (!condition)
        return;
    // In a list of 3, index -1 becomes 0 and 9 becomes 3, which appends; the size itself is a
    // valid insert position.
    index = std::clamp(index, 0, int(m_conditions.size()));
    m_conditions.insert(m_conditions.begin() + index, condition);
}

void RQCompoundCondition::removeFromConditions(const RQSmartConditionPtr& condition)
{
    // Compares pointers, not contents: each occurrence of this very object goes, while an equal
    // but separate condition stays.
    m_conditions.erase(std::remove(m_conditions.begin(), m_conditions.end(), condition), m_conditions.end());
}

void RQCompoundCondition::replaceCondition(const RQSmartConditionPtr& old,
                                           const RQSmartConditionPtr& replacement)
{
    const auto it = std::find(m_conditions.begin(), m_conditions.end(), old);
    // A null replacement also leaves the list as it was. If the old condition is held twice, just
    // its first place changes.
    if (it == m_conditions.end() || !replacement)
        return;
    *it = replacement;
}

std::shared_ptr<RQCompoundCondition> RQCompoundCondition::newCompound() const
{
    return std::make_shared<RQCompoundCondition>();
}

std::shared_ptr<RQCompoundCondition> RQCompoundCondition::copy() const
{
    auto compound = newCompound();
    for (const auto& condition : m_conditions)
        compound->m_conditions.push_back(condition->copy());
    return compound;
}

QStringList RQCompoundCondition::archiveClassChain() const
{
    QStringList chain{archiveClassName()};
    // Keeps the plain compound from naming itself twice; an object archived as "RQAndCondition"
    // gives that name, then RQCompoundCondition, then NSObject.
    if (archiveClassName() != QLatin1String("RQCompoundCondition"))
        chain.append(QStringLiteral("RQCompoundCondition"));
    chain.append(QStringLiteral("NSObject"));
    return chain;
}

void RQCompoundCondition::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    coder.encodeObjects({m_conditions.begin(), m_conditions.end()}, kConditions);
}

void RQCompoundCondition::initWithCoder(platform::KeyedUnarchiver& coder)
{
    m_conditions.clear();
    for (const auto& object : coder.decodeObjects(kConditions)) {
        if (auto condition = std::dynamic_pointer_cast<RQSmartCondition>(object))
            m_conditions.push_back(std::move(condition));
        else // a condition this version cannot read matches nothing
            m_conditions.push_back(std::make_shared<RQBaseCondition>());
    }
}

void RQCompoundCondition::initWithLegacyValues(platform::TypedStreamReader& reader)
{
    m_conditions.clear();
    // A value that is not a list reads as an empty one. Items that yield no condition are skipped
    // here, so later ones move up.
    for (const QVariant& item : reader.decodeObject().toList()) {
        if (auto condition =
                std::dynamic_pointer_cast<RQSmartCondition>(RQGroupLegacyReading::objectFromValue(item)))
            m_conditions.push_back(std::move(condition));
    }
}
