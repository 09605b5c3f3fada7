/*
 * Matches clips by ordering a numeric property against one stored 64-bit integer. Typed text comes
 * in through leadingInteger, while the entry's default and archived numbers go through isNumber
 * and, where needed, clampedInteger; input that gives no number becomes 0. Matching first reduces
 * the comparison to -1, 0 or 1, and the operator then picks from that. Setting the condition info
 * overwrites the number, so a number that is to be kept must be set afterwards.
 */
#include "catalog/search/RQIntegerCondition.h"

#include "catalog/search/RQClipProperty.h"
#include "catalog/search/RQConditionOperator.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/TypedStreamReader.h"

#include <limits>

namespace {
const QString kNumberValue = QStringLiteral("integer-condition-number-value");
using Op = RQConditionOperator;

// Goes by the stored type, so the text "12" is not a number here, while a boolean is, counting as
// 0 or 1.
bool isNumber(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// Casting a double that lies outside the qint64 range is undefined behaviour, so both ends are
// handled before the cast.
qint64 clampedInteger(double value)
{
    // Only NaN differs from itself. It would fail both range tests below and reach the cast.
    if (!(value == value))
        return 0;
    constexpr double lowest = double(std::numeric_limits<qint64>::min());
    // The largest qint64, 2^63 - 1, has no exact double and becomes 2^63. The test must therefore
    // be >=, because 2^63 itself no longer fits.
    constexpr double highest = double(std::numeric_limits<qint64>::max());
    return value <= lowest    ? std::numeric_limits<qint64>::min()
           : value >= highest ? std::numeric_limits<qint64>::max()
                              : qint64(value);
}
} // namespace

RQIntegerCondition::RQIntegerCondition()
{
    setConditionOperator(Op::isEqualToConditionOperator());
}

// Reads an optional sign and then ASCII digits up to the first other character: " -12abc" gives
// -12, "+7" gives 7, and "abc" or a lone "-" gives 0.
qint64 RQIntegerCondition::leadingInteger(const QString& text)
{
    constexpr qint64 highest = std::numeric_limits<qint64>::max();
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
        negative = t[i++] == QLatin1Char('-');
    qint64 value = 0;
    for (; i < t.size() && t[i] >= QLatin1Char('0') && t[i] <= QLatin1Char('9'); ++i) {
        const int digit = t[i].unicode() - '0';
        // Tested before multiplying, since signed overflow is undefined. After 922337203685477580
        // a digit 7 still fits, giving the highest value, but for 8 the limit is (highest - 8) /
        // 10 = 922337203685477579, so the loop ends. The negative end is -highest, one above the
        // lowest qint64.
        if (value > (highest - digit) / 10)
            return negative ? -highest : highest; // too many digits: the end of the range
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

void RQIntegerCondition::setConditionInfo(const QVariantMap& info)
{
    RQBaseCondition::setConditionInfo(info);
    const QVariant fallback = info.value(QStringLiteral("defaultValue"));
    // The number is reset even when the entry has no usable default, so nothing carries over from
    // the previous key.
    m_numberValue = isNumber(fallback) ? clampedInteger(fallback.toDouble()) : 0;
}

QStringList RQIntegerCondition::possibleConditionOperators() const
{
    return {Op::isEqualToConditionOperator(), Op::isLessThanConditionOperator(),
            Op::isGreaterThanConditionOperator()};
}

bool RQIntegerCondition::clipMatches(const RQVideoClip& clip)
{
    const RQClipProperty* property = propertyForMatching();
    if (!property)
        return false;
    const QVariant v = property->valueForClip(clip);
    // An empty QVariant has no numeric type, so a clip without the value leaves here, before the
    // operator is looked at.
    if (!isNumber(v))
        return false;
    const QString op = conditionOperator();
    // A double holds each integer exactly only up to 2^53: 9007199254740993 and 9007199254740992
    // would compare equal as reals, so integer types take the qint64 path.
    const bool integral = v.metaType().id() != QMetaType::Double && v.metaType().id() != QMetaType::Float;
    // Integers compare exactly; reals against the number as a real.
    const int order = integral ? (v.toLongLong() < m_numberValue   ? -1
                                  : v.toLongLong() > m_numberValue ? 1
                                                                   : 0)
                               : (v.toDouble() < double(m_numberValue)   ? -1
                                  : v.toDouble() > double(m_numberValue) ? 1
                                                                         : 0);
    if (op == Op::isEqualToConditionOperator())
        return order == 0;
    if (op == Op::isLessThanConditionOperator())
        return order < 0;
    if (op == Op::isGreaterThanConditionOperator())
        return order > 0;
    return false;
}

QString RQIntegerCondition::userReadableDescription()
{
    return QStringLiteral("%1 \"%2\"").arg(descriptionStart(), QString::number(m_numberValue));
}

void RQIntegerCondition::setConditionValue(const QVariant& value, int)
{
    // Only text is parsed. A QVariant of another type, even a number, sets 0; code that has a
    // number uses setNumberValue.
    m_numberValue = value.metaType() == QMetaType::fromType<QString>() ? leadingInteger(value.toString()) : 0;
}

std::shared_ptr<RQBaseCondition> RQIntegerCondition::newCondition() const
{
    return std::make_shared<RQIntegerCondition>();
}

void RQIntegerCondition::copyValueTo(RQBaseCondition& copy) const
{
    // The copy must be an RQIntegerCondition, as newCondition makes it; the cast does not check.
    static_cast<RQIntegerCondition&>(copy).m_numberValue = m_numberValue;
}

void RQIntegerCondition::encodeValueWithCoder(platform::KeyedArchiver& coder) const
{
    coder.encodeValue(m_numberValue, kNumberValue);
}

void RQIntegerCondition::initValueWithCoder(platform::KeyedUnarchiver& coder)
{
    const QVariant value = coder.decodeValue(kNumberValue);
    // A 64-bit integer, the type encodeValueWithCoder writes, is taken directly, because a detour
    // through double would round large values. Other numeric types are clamped.
    m_numberValue = value.metaType().id() == QMetaType::LongLong ? value.toLongLong()
                    : isNumber(value)                            ? clampedInteger(value.toDouble())
                                                                 : 0;
}

void RQIntegerCondition::initValueWithLegacyReader(platform::TypedStreamReader& reader)
{
    const QVariant value = reader.decodeObject();
    // Int is taken directly as well, since it fits qint64; reals are cut to their whole part and
    // clamped.
    m_numberValue = value.metaType().id() == QMetaType::LongLong || value.metaType().id() == QMetaType::Int
                        ? value.toLongLong()
                    : isNumber(value) ? clampedInteger(value.toDouble())
                                      : 0;
}
