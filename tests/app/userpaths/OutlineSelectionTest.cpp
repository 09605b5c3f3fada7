#include "app/outline/RQOutline.h"
#include "catalog/model/RQVideoSourceGroup.h"
#include "catalog/storage/RQMasterCatalog.h"
#include "tests/app/AssembledApplication.h"

#include "app/outline/RQVideoSourceOutlineView.h"

namespace {

using OutlineSelectionTest = AssembledApplicationTest;

// A tape group chosen by the application (a search's find, a new group) is
// shown selected even while the user has "Tapes" closed.
TEST_F(OutlineSelectionTest, ATapeGroupIsSelectedWhileTapesIsClosed)
{
    const auto group = catalog()->createNewVideoSourceGroup();
    endPass();
    ASSERT_NE(outlineView(), nullptr);
    outlineView()->collapseAll();
    endPass();
    ASSERT_FALSE(window->outline()->isItemExpanded(RQOutlineTopLevelItem::tapes()));

    window->selectItemInOutline(group);
    endPass();
    EXPECT_EQ(window->singleSelectedObjectInOutline(), group);
    EXPECT_TRUE(window->outline()->isItemExpanded(RQOutlineTopLevelItem::tapes()));
}

} // namespace
