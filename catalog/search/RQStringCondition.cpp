/*
 * Reads one property of a clip as text and tests it against the match text in the way the current
 * operator asks. The operator also decides whether the editor shows a text entry and whether the
 * description quotes the match text. Text from the editor or an archive goes through
 * setMatchValue, which turns null into an empty text.
 */
#include "catalog/search/RQStringCondition.h"

#include "catalog/search/RQClipProperty.h"
#include "catalog/search/RQConditionOperator.h"
#include "catalog/search/RQSearchCriteria.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/TypedStreamReader.h"

namespace {
const QString kMatchValue = QStringLiteral("string-condition-match-value");
using Op = RQConditionOperator;
} // namespace

RQStringCondition::RQStringCondition() : m_matchValue(QStringLiteral(""))
{
    setConditionOperator(Op::containsConditionOperator());
}

QStringList RQStringCondition::possibleConditionOperators() const
{
    return {Op::containsConditionOperator(),   Op::doesNotContainConditionOperator(),
            Op::startsWithConditionOperator(), Op::endsWithConditionOperator(),
            Op::isEqualToConditionOperator(),  Op::isEmptyConditionOperator(),
            Op::isNotEmptyConditionOperator()};
}

bool RQStringCondition::clipMatches(const RQVideoClip& clip)
{
    const RQClipProperty* property = propertyForMatching();
    if (!property)
        return false;
    const QVariant v = property->valueForClip(clip);
    // A clip without the property fails every operator except is empty. Does not contain is
    // therefore not the plain opposite of contains: a missing value fails both.
    const bool present = v.isValid();
    const QString text = present ? v.toString() : QString();
    const QString& x = m_matchValue;
    const QString op = conditionOperator();
    if (op == Op::containsConditionOperator())
        return present && RQSearchCriteria::containsIgnoringCase(text, x);
    // An empty match text occurs nowhere, so here it accepts each clip that has the property,
    // while contains accepts none.
    if (op == Op::doesNotContainConditionOperator())
        return present && !RQSearchCriteria::containsIgnoringCase(text, x);
    // Qt reports that every text starts and ends with an empty one, hence the extra test here and
    // in the next branch.
    if (op == Op::startsWithConditionOperator())
        return present && !x.isEmpty() && text.startsWith(x, Qt::CaseSensitive);
    if (op == Op::endsWithConditionOperator())
        return present && !x.isEmpty() && text.endsWith(x, Qt::CaseSensitive);
    if (op == Op::isEqualToConditionOperator())
        return present && text == x;
    if (op == Op::isEmptyConditionOperator())
        return !present || text.isEmpty();
    if (op == Op::isNotEmptyConditionOperator())
        return present && !text.isEmpty();
    return false;
}

int RQStringCondition::entryType() const
{
    const QString op = conditionOperator();
    return op == Op::isEmptyConditionOperator() || op == Op::isNotEmptyConditionOperator() ? NoEntry
                                                                                           : TextEntry;
}

QString RQStringCondition::userReadableDescription()
{
    const QString value = entryType() == NoEntry ? QString() : QStringLiteral("\"%1\"").arg(m_matchValue);
    // Both parts are filled in by one call, so a "%2" typed into the match text is not taken for a
    // placeholder.
    return QStringLiteral("%1 %2").arg(descriptionStart(), value);
}

void RQStringCondition::setConditionValue(const QVariant& value, int)
{
    // Values of other types are ignored and the old text stays. The index is unused, as there is
    // only one value.
    if (value.metaType() == QMetaType::fromType<QString>())
        setMatchValue(value.toString());
}

std::shared_ptr<RQBaseCondition> RQStringCondition::newCondition() const
{
    return std::make_shared<RQStringCondition>();
}

void RQStringCondition::copyValueTo(RQBaseCondition& copy) const
{
    // The cast is unchecked and relies on the copy coming from newCondition.
    static_cast<RQStringCondition&>(copy).m_matchValue = m_matchValue;
}

void RQStringCondition::encodeValueWithCoder(platform::KeyedArchiver& coder) const
{
    coder.encodeValue(m_matchValue, kMatchValue);
}

void RQStringCondition::initValueWithCoder(platform::KeyedUnarchiver& coder)
{
    setMatchValue(coder.decodeValue(kMatchValue).toString());
}

void RQStringCondition::initValueWithLegacyReader(platform::TypedStreamReader& reader)
{
    // The sequential form has no keys, so exactly one object must be read here to keep later reads
    // in step.
    setMatchValue(reader.decodeObject().toString());
}
