/*
 * Matches clips by one keyword, which is held as an id and looked up through the handler whenever
 * it is needed, so no keyword object is cached here. The handler must be set before the lookup can
 * work; without it, a stored id can still be compared with the clip's own ids. No id and an id
 * that is not found are separate states: the first falls back to the first root keyword, the
 * second is kept as it is.
 */
#include "catalog/search/RQKeywordCondition.h"

#include "catalog/keywords/RQKeywordHandler.h"
#include "catalog/model/RQVideoClip.h"
#include "catalog/search/RQConditionKeyInfo.h"
#include "catalog/search/RQConditionOperator.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/Localization.h"
#include "platform/TypedStreamReader.h"

namespace {
const QString kKeywordId = QStringLiteral("keyword-condition-keyword-id");
using Op = RQConditionOperator;
} // namespace

RQKeywordCondition::RQKeywordCondition()
{
    setConditionOperator(Op::containsConditionOperator());
}

RQKeyword::Ptr RQKeywordCondition::keyword() const
{
    if (!m_keywordHandler)
        return nullptr;
    // A stored id rules out the fallback, so a keyword that is not found gives null and never the
    // first root.
    if (!m_keywordId.isEmpty())
        return m_keywordHandler->findKeywordForUniqueId(m_keywordId);
    const auto& roots = m_keywordHandler->rootKeywords();
    return roots.empty() ? nullptr : roots.front();
}

void RQKeywordCondition::setKeyword(const RQKeyword::Ptr& keyword)
{
    // Null leaves the stored id alone, so this method cannot take a condition back to having no
    // id.
    if (!keyword)
        return;
    const QString id = keyword->globallyUniqueId();
    if (id != m_keywordId)
        m_keywordId = id;
}

QVariantMap RQKeywordCondition::conditionInfo()
{
    // The entry is chosen on the first request and stored, so later calls find it set. With an
    // empty table nothing is stored.
    if (!hasConditionInfo()) {
        const auto& table = RQConditionKeyInfo::conditionKeyInfo();
        if (!table.isEmpty())
            storeConditionInfo(table.lastEntry());
    }
    return RQBaseCondition::conditionInfo();
}

QStringList RQKeywordCondition::possibleConditionOperators() const
{
    return {Op::containsConditionOperator(), Op::doesNotContainConditionOperator()};
}

bool RQKeywordCondition::clipMatches(const RQVideoClip& clip)
{
    // The key is required, though the clip is asked about keywords directly.
    const QString op = conditionOperator();
    if (op.isEmpty() || conditionKey().isEmpty()) {
        reportProblem(op.isEmpty() ? QStringLiteral("it has no operator")
                                   : QStringLiteral("it has no condition key"));
        return false;
    }
    // A keyword that is found also matches through its descendants, an id that is not found
    // matches only itself, and with neither the method returns before the operator is tested.
    // Otherwise does not contain would match every clip.
    bool carries = false;
    if (const auto k = keyword())
        carries = clip.hasKeywordOrMatchesParent(k);
    else if (!m_keywordId.isEmpty())
        carries = clip.keywordIds().contains(m_keywordId); // a deleted keyword: its own id only
    else
        return false; // nothing to stand for
    if (op == Op::containsConditionOperator())
        return carries;
    if (op == Op::doesNotContainConditionOperator())
        return !carries;
    return false;
}

QString RQKeywordCondition::userReadableDescription()
{
    const auto k = keyword();
    // The deleted text stands for any null keyword, so it also appears when no handler is set or
    // the handler has no root keywords.
    return QStringLiteral("%1 %2").arg(descriptionStart(), k ? k->name() : platform::tr("(deleted keyword)"));
}

QVariantList RQKeywordCondition::conditionValues() const
{
    const auto k = keyword();
    // Wrapped as platform::ObjectPtr, the exact type setConditionValue tests for; possibleValues
    // has to use the same wrapping.
    return k ? QVariantList{QVariant::fromValue(platform::ObjectPtr(k))} : QVariantList();
}

void RQKeywordCondition::setConditionValue(const QVariant& value, int)
{
    if (value.metaType() != QMetaType::fromType<platform::ObjectPtr>())
        return;
    const auto k = std::dynamic_pointer_cast<RQKeyword>(value.value<platform::ObjectPtr>());
    // Compared with the keyword in effect, not with the id: choosing the first root again on a
    // condition without an id stores nothing, so it goes on following the first root.
    if (k && k != keyword())
        setKeyword(k);
}

QVariantList RQKeywordCondition::possibleValues() const
{
    QVariantList values;
    if (!m_keywordHandler)
        return values;
    for (const auto& k : m_keywordHandler->flattenedKeywords()) {
        // The depth comes from walking up the parents; a keyword with two ancestors is indented by
        // four blanks.
        int ancestors = 0;
        for (auto p = k->parent(); p; p = p->parent())
            ++ancestors;
        values.append(QVariantMap{
            {QStringLiteral("representedObject"), QVariant::fromValue(platform::ObjectPtr(k))},
            {QStringLiteral("displayKey"), QString(2 * ancestors, QLatin1Char(' ')) + k->name()}});
    }
    return values;
}

std::shared_ptr<RQBaseCondition> RQKeywordCondition::newCondition() const
{
    return std::make_shared<RQKeywordCondition>();
}

void RQKeywordCondition::copyValueTo(RQBaseCondition& copy) const
{
    auto& other = static_cast<RQKeywordCondition&>(copy);
    other.m_keywordId = m_keywordId;
    // The handler is shared with the copy, so both look up their keyword in the same place.
    other.m_keywordHandler = m_keywordHandler;
}

void RQKeywordCondition::encodeValueWithCoder(platform::KeyedArchiver& coder) const
{
    // Without an id an empty value is written, not an empty text.
    coder.encodeValue(m_keywordId.isEmpty() ? QVariant() : QVariant(m_keywordId), kKeywordId);
}

void RQKeywordCondition::initValueWithCoder(platform::KeyedUnarchiver& coder)
{
    // A value with no text form gives an empty id, which means the first root keyword. The handler
    // has to be set again after decoding.
    m_keywordId = coder.decodeValue(kKeywordId).toString();
}

void RQKeywordCondition::initValueWithLegacyReader(platform::TypedStreamReader& reader)
{
    m_keywordId = reader.decodeObject().toString();
}
