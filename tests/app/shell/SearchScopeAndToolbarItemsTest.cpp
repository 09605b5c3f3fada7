// The search menu's tags and the toolbar's identifier lists, as pure tables.
#include "app/shell/RQMainToolbar.h"
#include "app/shell/RQSearchScope.h"
#include "catalog/support/Prefs.h"

#include <gtest/gtest.h>

namespace {

const QString all = PrefsValue::AllTapesSearch;
const QString selection = PrefsValue::SelectionSearch;

TEST(SearchScope, TheCheckedTagFollowsScopeAndFieldAndAnUnknownFieldIsAllFields)
{
    // A tag is the scope's tens plus the field's digit: selection with keywords is 10 + 3 = 13. A
    // type that is neither scope counts as the selection, so "Other" with name gives 10 + 1 = 11.
    // Field names match by exact case, so "Name" falls back to all fields and gives 0, as an empty
    // one does with 10.
    const struct {
        QString type, subType;
        int tag;
    } cases[] = {
        {all, QStringLiteral("All Fields"), 0},
        {all, QStringLiteral("name"), 1},
        {all, QStringLiteral("description"), 2},
        {all, QStringLiteral("keywords"), 3},
        {selection, QStringLiteral("All Fields"), 10},
        {selection, QStringLiteral("keywords"), 13},
        {QStringLiteral("Other"), QStringLiteral("name"), 11},
        {all, QStringLiteral("Name"), 0},
        {selection, QString(), 10},
    };
    for (const auto& c : cases) {
        const RQSearchScope stored = RQSearchScope::normalized(c.type, c.subType);
        EXPECT_EQ(stored.tag(), c.tag) << c.type.toStdString() << " / " << c.subType.toStdString();
        // What is searched is what the menu shows.
        EXPECT_EQ(RQSearchScope::subTypeForTag(c.tag), stored.subType);
        EXPECT_EQ(stored.searchesAllTapes(), c.tag < 10);
    }
}

TEST(SearchScope, ChoosingAnItemSetsScopeByTagAndFieldByItsLastDigit)
{
    // Starts at keywords rather than at all fields, so that a field which stays can be told from
    // one that is reset.
    const RQSearchScope start{all, QStringLiteral("keywords")};
    const struct {
        int tag;
        QString type, subType;
    } cases[] = {
        {0, all, QStringLiteral("All Fields")},
        {3, all, QStringLiteral("keywords")},
        {10, selection, QStringLiteral("All Fields")},
        {12, selection, QStringLiteral("description")},
        {13, selection, QStringLiteral("keywords")},
        // No field of its own: the field stays.
        {5, all, QStringLiteral("keywords")},
        {9, all, QStringLiteral("keywords")},
        {14, selection, QStringLiteral("keywords")},
        {-1, all, QStringLiteral("keywords")},
    };
    // Tag 12 selects the selection by its tens and description by its digit 2. Tag 14 changes the
    // scope in the same way, but no field has the digit 4, so keywords stays. A negative tag means
    // all tapes.
    for (const auto& c : cases) {
        const RQSearchScope chosen = start.choosingTag(c.tag);
        EXPECT_EQ(chosen.type, c.type) << c.tag;
        EXPECT_EQ(chosen.subType, c.subType) << c.tag;
    }
}

TEST(ToolbarItems, RestoringSkipsUnknownIdentifiersAndRepeatsOfSingleItems)
{
    // Of these nine entries six remain, in their stored order. The unknown identifier, the empty
    // one and the second import item go, while separators and flexible spaces may repeat.
    const QStringList stored = {QStringLiteral("Bogus TBItem Identifier"),
                                RQMainToolbar::ImportItem,
                                RQMainToolbar::SeparatorItem,
                                RQMainToolbar::ImportItem,
                                RQMainToolbar::SeparatorItem,
                                QString(),
                                RQMainToolbar::SearchItem,
                                RQMainToolbar::FlexibleSpaceItem,
                                RQMainToolbar::FlexibleSpaceItem};
    EXPECT_EQ(RQMainToolbar::usableItemIdentifiers(stored),
              (QStringList{RQMainToolbar::ImportItem, RQMainToolbar::SeparatorItem,
                           RQMainToolbar::SeparatorItem, RQMainToolbar::SearchItem,
                           RQMainToolbar::FlexibleSpaceItem, RQMainToolbar::FlexibleSpaceItem}));
    // The default set is a usable arrangement of allowed items.
    const QStringList defaults = RQMainToolbar::defaultItemIdentifiers();
    // Coming back unchanged shows that the defaults hold no unknown identifier and no repeated
    // single item.
    EXPECT_EQ(RQMainToolbar::usableItemIdentifiers(defaults), defaults);
    // Adding an item to the default set or removing one means changing this number too.
    EXPECT_EQ(defaults.size(), 12);
}

} // namespace
