/*
 * Matches clips by testing a month number for equality or inequality with the stored one. Only the
 * number is stored and archived; names are made from it when needed, so a saved condition does not
 * depend on the language. The editor's choices pair each number with its name, and the number
 * comes back through setConditionValue.
 */
#include "catalog/search/RQMonthCondition.h"

#include "catalog/search/RQClipProperty.h"
#include "catalog/search/RQConditionOperator.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/TypedStreamReader.h"

#include <QLocale>

namespace {
const QString kMonth = QStringLiteral("month-condition-month");
using Op = RQConditionOperator;

// Names follow the application's default locale. A number outside 1 to 12, such as 0 or 13, gives
// an empty text.
QString monthName(int month)
{
    return month >= 1 && month <= 12 ? QLocale().monthName(month, QLocale::LongFormat) : QString();
}
} // namespace

RQMonthCondition::RQMonthCondition()
{
    setConditionOperator(Op::isEqualToConditionOperator());
}

QStringList RQMonthCondition::possibleConditionOperators() const
{
    return {Op::isEqualToConditionOperator(), Op::isNotEqualToConditionOperator()};
}

bool RQMonthCondition::clipMatches(const RQVideoClip& clip)
{
    const RQClipProperty* property = propertyForMatching();
    if (!property)
        return false;
    const QVariant v = property->valueForClip(clip);
    bool ok = false;
    // For an empty QVariant toInt is not called and ok stays false, so a missing value and one
    // that cannot be converted leave by the same exit. That exit also keeps is not equal to from
    // matching a clip without a month.
    const int month = v.isValid() ? v.toInt(&ok) : 0;
    if (!ok)
        return false;
    const QString op = conditionOperator();
    if (op == Op::isEqualToConditionOperator())
        return month == m_month;
    if (op == Op::isNotEqualToConditionOperator())
        return month != m_month;
    return false;
}

QString RQMonthCondition::userReadableDescription()
{
    return QStringLiteral("%1 \"%2\"").arg(descriptionStart(), monthName(m_month));
}

void RQMonthCondition::setConditionValue(const QVariant& value, int)
{
    const int id = value.metaType().id();
    // Text is refused, although QVariant could convert it; a value of a type not listed leaves the
    // month unchanged.
    if (id == QMetaType::Int || id == QMetaType::LongLong || id == QMetaType::Short ||
        id == QMetaType::UInt || id == QMetaType::Double)
        m_month = qint16(value.toInt());
}

QVariantList RQMonthCondition::possibleValues() const
{
    QVariantList values;
    for (int month = 1; month <= 12; ++month) {
        // The number goes in as an int, a type setConditionValue accepts, so a chosen value can be
        // handed back as it is.
        values.append(QVariantMap{{QStringLiteral("representedObject"), month},
                                  {QStringLiteral("displayKey"), monthName(month)}});
    }
    return values;
}

std::shared_ptr<RQBaseCondition> RQMonthCondition::newCondition() const
{
    return std::make_shared<RQMonthCondition>();
}

void RQMonthCondition::copyValueTo(RQBaseCondition& copy) const
{
    // Requires an RQMonthCondition, as newCondition makes it; the cast does not check.
    static_cast<RQMonthCondition&>(copy).m_month = m_month;
}

void RQMonthCondition::encodeValueWithCoder(platform::KeyedArchiver& coder) const
{
    coder.encodeInt32(m_month, kMonth);
}

void RQMonthCondition::initValueWithCoder(platform::KeyedUnarchiver& coder)
{
    // The keyed form is 32 bits wide, so the value is narrowed to the field's 16 bits.
    m_month = qint16(coder.decodeInt32(kMonth));
}

void RQMonthCondition::initValueWithLegacyReader(platform::TypedStreamReader& reader)
{
    // The older form holds 16 bits, so the read must use that width.
    m_month = reader.decodeInt16();
}
