/*
 * Converts between a stored search scope and a menu tag. The position of a field in one array
 * serves as its tag digit, and both directions use that array, so they cannot drift apart.
 */
#include "app/shell/RQSearchScope.h"

#include "catalog/support/Prefs.h"

#include <array>

namespace {

// The order is part of the tag numbering: moving an entry changes what the menu items choose.
const std::array<QString, 4>& subTypes()
{
    static const std::array<QString, 4> fields = {PrefsValue::AllFieldsSubType, PrefsValue::NameSubType,
                                                  PrefsValue::DescriptionSubType,
                                                  PrefsValue::KeywordsSubType};
    return fields;
}

int indexOfSubType(const QString& subType)
{
    for (size_t i = 0; i < subTypes().size(); ++i)
        if (subTypes()[i] == subType)
            return int(i);
    return -1;
}

} // namespace

RQSearchScope RQSearchScope::normalized(const QString& type, const QString& subType)
{
    return {type == PrefsValue::AllTapesSearch ? PrefsValue::AllTapesSearch : PrefsValue::SelectionSearch,
            indexOfSubType(subType) >= 0 ? subType : PrefsValue::AllFieldsSubType};
}

int RQSearchScope::tag() const
{
    // Selection with "keywords" gives 10 + 3 = 13; an unknown field has index -1, which max()
    // raises to 0.
    return (searchesAllTapes() ? 0 : 10) + std::max(0, indexOfSubType(subType));
}

RQSearchScope RQSearchScope::choosingTag(int tag) const
{
    return {tag <= 9 ? PrefsValue::AllTapesSearch : PrefsValue::SelectionSearch,
            subTypeForTag(tag).value_or(subType)};
}

// Only 0 to 3 and 10 to 13 match. Tag 7 or 21 gives nothing, and choosingTag() then keeps the
// current field.
std::optional<QString> RQSearchScope::subTypeForTag(int tag)
{
    for (int i = 0; i < int(subTypes().size()); ++i)
        if (tag == i || tag == 10 + i)
            return subTypes()[size_t(i)];
    return std::nullopt;
}

bool RQSearchScope::searchesAllTapes() const
{
    return type == PrefsValue::AllTapesSearch;
}

bool RQSearchScope::searchesAllFields() const
{
    return subType == PrefsValue::AllFieldsSubType;
}
