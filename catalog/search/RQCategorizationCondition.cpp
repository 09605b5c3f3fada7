/*
 * Compares the number of a clip's categorization with the one stored here. The condition holds and
 * archives the bare number and looks up the categorization itself when a name or a value list is
 * wanted, so a number that no categorization has still survives copying and archiving.
 */
#include "catalog/search/RQCategorizationCondition.h"

#include "catalog/search/RQClipProperty.h"
#include "catalog/search/RQConditionOperator.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/TypedStreamReader.h"

namespace {
const QString kCategorization = QStringLiteral("categorization-condition-categorization");
using Op = RQConditionOperator;
} // namespace

RQCategorizationCondition::RQCategorizationCondition()
{
    setConditionOperator(Op::isEqualToConditionOperator());
    // With no categorizations to choose from, the number stays at its initial 0.
    const auto all = RQClipCategorization::possibleClipCategorizations();
    if (!all.empty())
        m_categorization = all.front().catValue();
}

std::optional<RQClipCategorization> RQCategorizationCondition::clipCategorization() const
{
    return RQClipCategorization::categorizationForCatValue(m_categorization);
}

void RQCategorizationCondition::setClipCategorization(const RQClipCategorization& categorization)
{
    m_categorization = categorization.catValue();
}

QStringList RQCategorizationCondition::possibleConditionOperators() const
{
    return {Op::isEqualToConditionOperator(), Op::isNotEqualToConditionOperator()};
}

bool RQCategorizationCondition::clipMatches(const RQVideoClip& clip)
{
    const RQClipProperty* property = propertyForMatching();
    if (!property)
        return false;
    const QVariant v = property->valueForClip(clip);
    // An absent value must not reach the comparison alone: toInt would turn it into 0 and match a
    // stored 0. As written, such a clip fails "is equal to" and passes "is not equal to".
    const bool same = v.isValid() && v.toInt() == m_categorization;
    const QString op = conditionOperator();
    if (op == Op::isEqualToConditionOperator())
        return same;
    if (op == Op::isNotEqualToConditionOperator())
        return !same;
    // Any other operator matches nothing instead of counting as "not equal".
    return false;
}

QString RQCategorizationCondition::userReadableDescription()
{
    const auto categorization = clipCategorization();
    return QStringLiteral("%1 %2").arg(descriptionStart(),
                                       categorization ? categorization->name() : QString());
}

QVariantList RQCategorizationCondition::conditionValues() const
{
    const auto categorization = clipCategorization();
    // fromValue keeps the qint16 type, which setConditionValue insists on when the value comes
    // back.
    return categorization ? QVariantList{QVariant::fromValue(categorization->catValue())} : QVariantList();
}

void RQCategorizationCondition::setConditionValue(const QVariant& value, int)
{
    // The type must be exactly qint16. An int QVariant holding 3 is ignored and the stored number
    // stays as it was.
    if (value.metaType() == QMetaType::fromType<qint16>())
        m_categorization = value.value<qint16>();
}

QVariantList RQCategorizationCondition::possibleValues() const
{
    QVariantList values;
    for (const auto& categorization : RQClipCategorization::possibleClipCategorizations()) {
        values.append(
            QVariantMap{{QStringLiteral("representedObject"), QVariant::fromValue(categorization.catValue())},
                        {QStringLiteral("displayKey"), categorization.name()}});
    }
    return values;
}

std::shared_ptr<RQBaseCondition> RQCategorizationCondition::newCondition() const
{
    return std::make_shared<RQCategorizationCondition>();
}

void RQCategorizationCondition::copyValueTo(RQBaseCondition& copy) const
{
    // The cast relies on the copy being of this class, as the object from newCondition is.
    static_cast<RQCategorizationCondition&>(copy).m_categorization = m_categorization;
}

void RQCategorizationCondition::encodeValueWithCoder(platform::KeyedArchiver& coder) const
{
    coder.encodeInt32(m_categorization, kCategorization);
}

void RQCategorizationCondition::initValueWithCoder(platform::KeyedUnarchiver& coder)
{
    // The encoder widened a qint16 to 32 bits, so narrowing gives back the same number, negative
    // ones included.
    m_categorization = qint16(coder.decodeInt32(kCategorization));
}

void RQCategorizationCondition::initValueWithLegacyReader(platform::TypedStreamReader& reader)
{
    // The older form has no keys, so the read order is the format: exactly one 16-bit value is
    // taken here, after the base values.
    m_categorization = reader.decodeInt16();
}
