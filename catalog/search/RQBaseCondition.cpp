/*
 * Holds what search conditions share: the info map that says which clip property is tested, and
 * the operator. The property is looked up from the info's key when matching needs it and then
 * remembered. Copying, archiving and reading handle these shared parts here and pass the compared
 * value to separate value methods. On its own the class matches no clip.
 */
#include "catalog/search/RQBaseCondition.h"

#include "catalog/search/RQClipProperty.h"
#include "catalog/search/RQConditionClasses.h"
#include "catalog/search/RQConditionKeyInfo.h"
#include "catalog/search/RQConditionOperator.h"
#include "catalog/support/RQLogger.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/TypedStreamReader.h"

namespace {
const QString kInfo = QStringLiteral("base-condition-info");
const QString kOperator = QStringLiteral("base-condition-operator");
const QString kKey = QStringLiteral("key");
const QString kDisplayKey = QStringLiteral("displayKey");
const QString kClassName = QStringLiteral("conditionClassName");
} // namespace

QVariantMap RQBaseCondition::conditionInfo()
{
    if (!m_hasConditionInfo) {
        const auto& table = RQConditionKeyInfo::conditionKeyInfo();
        // A condition without info takes the first table entry and keeps it from then on. With an
        // empty table nothing is stored, so the next call tries again.
        if (!table.isEmpty())
            storeConditionInfo(table.firstEntry());
    }
    return m_conditionInfo;
}

void RQBaseCondition::setConditionInfo(const QVariantMap& info)
{
    storeConditionInfo(info);
}

void RQBaseCondition::storeConditionInfo(const QVariantMap& info)
{
    m_conditionInfo = info;
    m_hasConditionInfo = true;
    // The remembered property came from the old key; kept, it would make matching go on testing
    // the former property.
    m_propertyResolved = false;
    m_property = nullptr;
}

QString RQBaseCondition::conditionKey()
{
    return conditionInfo().value(kKey).toString();
}

QString RQBaseCondition::conditionClass()
{
    const QString name = conditionInfo().value(kClassName).toString();
    // A class name that is not a known condition class is returned as an empty text.
    return RQConditionClasses::isConditionClass(name) ? name : QString();
}

bool RQBaseCondition::clipMatches(const RQVideoClip&)
{
    return false;
}

QString RQBaseCondition::userReadableDescription()
{
    return QStringLiteral("override userReadableDescription in your subclass");
}

QString RQBaseCondition::descriptionStart()
{
    return QStringLiteral("%1 %2").arg(
        conditionInfo().value(kDisplayKey).toString(),
        RQConditionOperator::stringDescriptionForConditionOperator(m_operator));
}

void RQBaseCondition::reportProblem(const QString& problem)
{
    // Matching may run over many clips, so one faulty condition writes one line and not one per
    // clip.
    if (m_problemReported)
        return;
    m_problemReported = true;
    RQLogger::appendln(QStringLiteral("%1 matches no clip: %2").arg(archiveClassName(), problem));
}

const RQClipProperty* RQBaseCondition::propertyForMatching()
{
    // Null is a remembered answer too: it means the lookup failed, and the caller has no property
    // to test.
    if (m_propertyResolved)
        return m_property;
    m_propertyResolved = true;
    const QString key = conditionKey();
    if (m_operator.isEmpty())
        reportProblem(QStringLiteral("it has no operator"));
    else if (key.isEmpty())
        reportProblem(QStringLiteral("it has no condition key"));
    else if (!(m_property = RQClipProperty::forKeyPath(key)))
        reportProblem(QStringLiteral("no clip property is named \"%1\"").arg(key));
    // Without an operator there is nothing to compare with, so the result is null even when the
    // key is good.
    if (m_operator.isEmpty())
        m_property = nullptr;
    return m_property;
}

std::shared_ptr<RQBaseCondition> RQBaseCondition::newCondition() const
{
    return std::make_shared<RQBaseCondition>();
}

RQSmartConditionPtr RQBaseCondition::copy() const
{
    // newCondition() decides the class of the copy. The resolved property is left out, so the copy
    // looks it up for itself.
    auto condition = newCondition();
    // Copying an unset map would mark it as set and keep the copy from taking the default entry.
    if (m_hasConditionInfo)
        condition->storeConditionInfo(m_conditionInfo);
    condition->m_operator = m_operator;
    copyValueTo(*condition);
    return condition;
}

QStringList RQBaseCondition::archiveClassChain() const
{
    QStringList chain{archiveClassName()};
    // Keeps the base name from appearing twice when the object is a plain RQBaseCondition.
    if (archiveClassName() != QLatin1String("RQBaseCondition"))
        chain.append(QStringLiteral("RQBaseCondition"));
    chain.append(QStringLiteral("NSObject"));
    return chain;
}

void RQBaseCondition::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    // Unset info is stored as an invalid value, not an empty map, so after reading it still counts
    // as unset.
    coder.encodeValue(m_hasConditionInfo ? QVariant(m_conditionInfo) : QVariant(), kInfo);
    coder.encodeValue(m_operator.isNull() ? QVariant() : QVariant(m_operator), kOperator);
    encodeValueWithCoder(coder);
}

void RQBaseCondition::initWithCoder(platform::KeyedUnarchiver& coder)
{
    const QVariant info = coder.decodeValue(kInfo);
    // A value of another type is passed over, which leaves the condition as if no info had been
    // stored.
    if (info.metaType() == QMetaType::fromType<QVariantMap>())
        storeConditionInfo(info.toMap());
    const QVariant name = coder.decodeValue(kOperator);
    if (name.metaType() == QMetaType::fromType<QString>())
        m_operator = name.toString();
    initValueWithCoder(coder);
}

void RQBaseCondition::initWithLegacyValues(platform::TypedStreamReader& reader)
{
    const QVariant info = reader.decodeObject();
    if (info.metaType() == QMetaType::fromType<QVariantMap>())
        storeConditionInfo(info.toMap());
    // The older form is a sequence without keys: info, operator, then value. Both objects are read
    // even when their type is wrong, so that the value is read from the right place.
    const QVariant name = reader.decodeObject();
    if (name.metaType() == QMetaType::fromType<QString>())
        m_operator = name.toString();
    initValueWithLegacyReader(reader);
}
