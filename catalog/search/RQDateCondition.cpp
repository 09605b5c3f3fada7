/*
 * Matches clips by comparing a date property with one stored calendar date, which carries a format
 * beside its date and time. Values from the editor, the keyed archive and the older stream all go
 * through calendarDate, so the same two types are accepted on each route. An invalid date and time
 * stands for having no date: a failed read leaves it, encoding omits it, and the comparing
 * operators then match nothing.
 */
#include "catalog/search/RQDateCondition.h"

#include "catalog/display/RQUserDisplayValues.h"
#include "catalog/search/RQClipProperty.h"
#include "catalog/search/RQConditionOperator.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/TypedStreamReader.h"

namespace {
const QString kDate = QStringLiteral("date-condition-date");
const QString kDefaultFormat = QStringLiteral("%Y-%m-%d %H:%M:%S %z");
using Op = RQConditionOperator;

// A date value of either archived form; none for anything else.
std::optional<platform::CalendarDate> calendarDate(const QVariant& value)
{
    // The stored type is tested, not whether a conversion would work, so a text that looks like a
    // date is refused. A calendar date keeps its own format, while a plain QDateTime gets the
    // default one.
    if (value.metaType() == QMetaType::fromType<platform::CalendarDate>()) {
        const auto date = value.value<platform::CalendarDate>();
        if (date.dateTime.isValid())
            return date;
    } else if (value.metaType() == QMetaType::fromType<QDateTime>() && value.toDateTime().isValid()) {
        return platform::CalendarDate{value.toDateTime(), kDefaultFormat};
    }
    return std::nullopt;
}
} // namespace

RQDateCondition::RQDateCondition() : m_date{QDateTime::currentDateTime(), kDefaultFormat}
{
    setConditionOperator(Op::isEqualToConditionOperator());
}

QStringList RQDateCondition::possibleConditionOperators() const
{
    return {Op::isEqualToConditionOperator(), Op::isNotEqualToConditionOperator(),
            Op::isLessThanConditionOperator(), Op::isGreaterThanConditionOperator(),
            Op::isEmptyConditionOperator()};
}

bool RQDateCondition::clipMatches(const RQVideoClip& clip)
{
    const RQClipProperty* property = propertyForMatching();
    if (!property)
        return false;
    const QVariant value = property->valueForClip(clip);
    // A property value of another type counts as a missing date.
    const QDateTime v =
        value.metaType() == QMetaType::fromType<QDateTime>() ? value.toDateTime() : QDateTime();
    const QDateTime& x = m_date.dateTime;
    const QString op = conditionOperator();
    // Decided before the validity test below, because it needs no stored date and has to match
    // exactly when the clip's date is missing.
    if (op == Op::isEmptyConditionOperator())
        return !v.isValid();
    // Without this test, is not equal to would match a clip that has no date, since an invalid day
    // differs from a valid one.
    if (!v.isValid() || !x.isValid())
        return false;
    // Equality looks at the day and order at the instant, so two operators can match the same
    // clip: with 5 May 10:00 stored, a clip of 5 May 18:00 in the same zone is both equal and
    // greater.
    if (op == Op::isEqualToConditionOperator())
        return v.date() == x.date();
    if (op == Op::isNotEqualToConditionOperator())
        return v.date() != x.date();
    if (op == Op::isLessThanConditionOperator())
        return v < x;
    if (op == Op::isGreaterThanConditionOperator())
        return v > x;
    return false;
}

int RQDateCondition::entryType() const
{
    const QString op = conditionOperator();
    return op == Op::isEmptyConditionOperator() || op == Op::isNotEmptyConditionOperator() ? NoEntry
                                                                                           : DateEntry;
}

QString RQDateCondition::userReadableDescription()
{
    const QString value =
        entryType() == NoEntry
            ? QString()
            : QStringLiteral("\"%1\"").arg(RQUserDisplayValues::shortDateStringForDate(m_date.dateTime));
    // Both texts go in through one arg call, so a percent sign inside either is not taken for a
    // placeholder.
    return QStringLiteral("%1 %2").arg(descriptionStart(), value);
}

// A QVariant that holds an invalid date is still a valid QVariant, so it leaves the stored date as
// it was; an empty QVariant clears it.
void RQDateCondition::setConditionValue(const QVariant& value, int)
{
    if (const auto date = calendarDate(value))
        m_date = *date;
    else if (!value.isValid())
        m_date = platform::CalendarDate{QDateTime(), kDefaultFormat}; // no date: an unreadable entry
}

QVariantList RQDateCondition::conditionValues() const
{
    if (!m_date.dateTime.isValid())
        return {};
    return {QVariant::fromValue(m_date)};
}

std::shared_ptr<RQBaseCondition> RQDateCondition::newCondition() const
{
    return std::make_shared<RQDateCondition>();
}

void RQDateCondition::copyValueTo(RQBaseCondition& copy) const
{
    // The cast is unchecked: the copy must be an RQDateCondition, as newCondition makes it.
    static_cast<RQDateCondition&>(copy).m_date = m_date;
}

void RQDateCondition::encodeValueWithCoder(platform::KeyedArchiver& coder) const
{
    // Without a date the key is left out, which reads back as no date.
    if (m_date.dateTime.isValid())
        coder.encodeValue(QVariant::fromValue(m_date), kDate);
}

// A missing or damaged date leaves the condition without one: it then
// matches only through is empty.
void RQDateCondition::initValueWithCoder(platform::KeyedUnarchiver& coder)
{
    const auto date = calendarDate(coder.decodeValue(kDate));
    // The constructor has put the current time here, so a failed read must clear it; otherwise the
    // condition would silently test for today.
    m_date = date ? *date : platform::CalendarDate{QDateTime(), kDefaultFormat};
}

void RQDateCondition::initValueWithLegacyReader(platform::TypedStreamReader& reader)
{
    const auto date = calendarDate(reader.decodeObject());
    m_date = date ? *date : platform::CalendarDate{QDateTime(), kDefaultFormat};
}
