// The archive forms of RQSmartClipGroup.
#include "catalog/search/RQSmartClipGroup.h"

#include "catalog/keywords/RQKeyword.h"
#include "catalog/legacy/RQGroupLegacyReading.h"
#include "catalog/search/RQConditionClasses.h"
#include "catalog/search/RQOrCondition.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/TypedStreamReader.h"

namespace {
// Stores a smart clip group's name, description and top-level condition in the keyed archive form,
// and reads them back from that form or from the older typed stream. The keyed form finds values
// by the keys below, so changing a key makes existing archives lose that value; the older form
// goes by position alone. Both readers put empty text and an empty any-of condition in place of
// what they cannot use.
const QString kName = QStringLiteral("smart-clip-group-name");
const QString kDescription = QStringLiteral("smart-clip-group-description");
const QString kCondition = QStringLiteral("smart-clip-group-top-level-condition");

// Accepts only real text. QVariant would convert a number as well, so the type is compared first:
// a stored 12 reads as empty text, not as "12".
QString textOrEmpty(const QVariant& value)
{
    return value.metaType() == QMetaType::fromType<QString>() ? value.toString() : QStringLiteral("");
}
} // namespace

// A group's archive contains its conditions, so their classes are registered along with it. The
// factory makes an empty group, which initWithCoder fills.
void RQSmartClipGroup::registerArchiveClass()
{
    RQConditionClasses::registerArchiveClasses();
    platform::KeyedUnarchiver::registerClass(QStringLiteral("RQSmartClipGroup"), [] { return create(); });
}

void RQSmartClipGroup::registerLegacyDecoders(platform::TypedStreamReader& reader)
{
    RQConditionClasses::registerLegacyDecoders(reader);
    RQKeyword::registerLegacyDecoder(reader);
    reader.registerClass(QStringLiteral("RQSmartClipGroup"),
                         [](platform::TypedStreamReader& r, platform::TypedStreamObject& object) {
                             auto group = create();
                             // The new group is attached before its values are read, so the stream
                             // object already has its group while nested objects are decoded.
                             object.setPayload(platform::ObjectPtr(group));
                             group->initWithLegacyValues(r);
                         });
}

// The group's own class comes first and the root class last, the order in which Cocoa keyed
// archives list a class and its ancestors.
QStringList RQSmartClipGroup::archiveClassChain() const
{
    return {archiveClassName(), QStringLiteral("RQBaseModel"), QStringLiteral("NSObject")};
}

void RQSmartClipGroup::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    coder.encodeValue(m_name, kName);
    coder.encodeValue(m_groupDescription, kDescription);
    coder.encodeObject(m_topLevelCondition, kCondition);
}

// A missing or damaged condition reads as an empty any-of list: the group
// then shows no clips, and its name and description are kept.
void RQSmartClipGroup::initWithCoder(platform::KeyedUnarchiver& coder)
{
    m_name = textOrEmpty(coder.decodeValue(kName));
    m_groupDescription = textOrEmpty(coder.decodeValue(kDescription));
    auto condition = std::dynamic_pointer_cast<RQCompoundCondition>(coder.decodeObject(kCondition));
    m_topLevelCondition = condition ? condition : std::make_shared<RQOrCondition>();
}

// The older form has no keys. Each call takes the next value from the stream, so name, description
// and condition must be read in just this order, even when one turns out unusable.
void RQSmartClipGroup::initWithLegacyValues(platform::TypedStreamReader& reader)
{
    m_name = textOrEmpty(reader.decodeObject());
    m_groupDescription = textOrEmpty(reader.decodeObject());
    // Anything but a compound condition gives null here and is replaced by the same empty any-of
    // list as in the keyed form.
    auto condition = std::dynamic_pointer_cast<RQCompoundCondition>(
        RQGroupLegacyReading::objectFromValue(reader.decodeObject()));
    m_topLevelCondition = condition ? condition : std::make_shared<RQOrCondition>();
}
