// Smart groups: computed membership kept current from every clip change of a
// pass, searches, older categorization conditions and the group file.
#include "tests/catalog/CatalogFixture.h"

#include "catalog/keywords/RQKeywordHandler.h"
#include "catalog/legacy/RQGroupLegacyReading.h"
#include "catalog/model/RQChangeTypes.h"
#include "catalog/search/RQAndCondition.h"
#include "catalog/search/RQCategorizationCondition.h"
#include "catalog/search/RQConditionOperator.h"
#include "catalog/search/RQKeywordCondition.h"
#include "catalog/search/RQOrCondition.h"
#include "catalog/search/RQSearchCriteria.h"
#include "catalog/search/RQSmartClipGroup.h"
#include "catalog/search/RQStringCondition.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/NotificationCenter.h"
#include "tests/support/TypedStreamWriter.h"

#include <gtest/gtest.h>

using namespace rqtest;
using Op = RQConditionOperator;

namespace {

// Checks that a smart group computes its clips from a condition over the catalog's tapes and keeps
// the result current. The fixture puts four clips on two tapes and adds a group whose condition
// looks for beach in the name, which three of them meet. Tests then change clips, tapes or the
// group and usually call finishPass() before looking, because membership changes and notices are
// handled at the end of a pass. The last two tests build their own catalogs, to convert
// categorization conditions and to read a group file in the older format.
std::shared_ptr<RQStringCondition> nameContains(const QString& text)
{
    auto c = std::make_shared<RQStringCondition>();
    c->setConditionInfo(
        {{"key", "name"}, {"displayKey", "Name"}, {"conditionClassName", "RQStringCondition"}});
    c->setMatchValue(text);
    return c;
}

QStringList namesOf(const RQVideoClipList& clips)
{
    QStringList names;
    for (const auto& clip : clips)
        names.append(clip->name());
    return names;
}

struct SmartGroupTest : ::testing::Test {
    void SetUp() override
    {
        f.open();
        a = f.addTape("A", 0);
        b = f.addTape("B", 0);
        a->addToClips(makeClip("beach 1", clipDate(9)));
        a->addToClips(makeClip("beach 2", clipDate(10)));
        b->addToClips(makeClip("forest", clipDate(11)));
        b->addToClips(makeClip("beach 3", clipDate(12)));
        // Ends the pass that added the clips, so the group is created in a catalog that has
        // already settled.
        CatalogFixture::finishPass();
        group = RQSmartClipGroup::create();
        // An or-condition with a single child gives the same result as that child, and later lets
        // the reopened group be checked for not having turned into an and-condition.
        auto any = std::make_shared<RQOrCondition>();
        any->addToConditions(nameContains("beach"));
        group->setTopLevelCondition(any);
        f.catalog->addNewSmartGroup(group);
        CatalogFixture::finishPass();
    }
    CatalogFixture f;
    std::shared_ptr<RQVideoTape> a, b;
    std::shared_ptr<RQSmartClipGroup> group;
};

} // namespace

TEST(SmartGroup, NewGroupHasNoClipsAndRefusesHandEdits)
{
    CatalogFixture f;
    f.open();
    auto tape = f.addTape("T", 2);
    auto group = RQSmartClipGroup::create();
    f.catalog->addNewSmartGroup(group);
    EXPECT_EQ(group->name(), "New smart group");
    EXPECT_FALSE(group->hasClips());
    // The call is accepted without effect: clips enter a smart group through its condition and not
    // by hand.
    group->addToClips(tape->allClips()[0]);
    EXPECT_FALSE(group->hasClips());
    EXPECT_EQ(group->persistentStringDescription(), "nonTapeClipGroup:0");
    EXPECT_EQ(RQSmartClipGroup().allClips().size(), 0u); // no catalog: nothing
}

TEST_F(SmartGroupTest, MembershipFollowsEveryClipChangedInThePass)
{
    EXPECT_EQ(namesOf(group->allClips()), QStringList({"beach 1", "beach 2", "beach 3"}));
    // Settles earlier changes before the observer is added, so that the counter starts with the
    // edits below.
    CatalogFixture::finishPass();
    int newClipNotices = 0;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        RQNotice::SmartClipGroupDidChange, [&](const platform::Notification& n) {
            // The comparison yields 0 or 1, so notices with another change type leave the count
            // alone.
            newClipNotices += n.userInfo.value(RQChangeType::Key) == RQChangeType::SmartClipGroupSetNewClips;
        });

    // The first clip changed keeps its place (the coalesced notice names it);
    // the second leaves, and a clip of the other tape joins.
    a->allClips()[0]->setName("beach one");
    a->allClips()[1]->setName("rocks");
    // This clip was in no result before; it has to appear between the others because the group
    // lists tape A's clips first and then tape B's, not in the order of joining.
    b->allClips()[0]->setName("forest beach");
    CatalogFixture::finishPass();
    EXPECT_EQ(namesOf(group->allClips()), QStringList({"beach one", "forest beach", "beach 3"}));
    // Three renames in one pass lead to one notice of new clips, not three.
    EXPECT_EQ(newClipNotices, 1);

    // A change that keeps every membership recomputes nothing.
    newClipNotices = 0;
    // The group's condition tests the name, so a new description cannot alter who belongs to it.
    a->allClips()[0]->setClipDescription("still here");
    CatalogFixture::finishPass();
    EXPECT_EQ(newClipNotices, 0);
}

TEST_F(SmartGroupTest, ARunningSearchNeverShowsClipsThatLeft)
{
    auto criteria = std::make_shared<RQSearchCriteria>();
    // Of the three members just "beach 2" contains a 2, which gives the count of 1 below.
    criteria->setSearchString("2");
    criteria->setSearchKeys({"name"});
    group->searchClipsUsingSearchCriteria(criteria);
    EXPECT_EQ(namesOf(group->displayClips()), QStringList({"beach 2"}));
    EXPECT_EQ(group->numberOfFilteredClips(), 1);
    // The new name still fits the search for "2" but no longer the group's condition, so a result
    // kept from the earlier search would wrongly show this clip.
    a->allClips()[1]->setName("rocks 2");
    CatalogFixture::finishPass();
    group->searchClipsUsingSearchCriteria(criteria); // the same criteria again
    EXPECT_TRUE(group->isCurrentlySearchingClips());
    EXPECT_TRUE(group->displayClips().empty());

    // A group whose own name matches shows all its clips.
    group->setName("Best of 2004");
    auto byName = std::make_shared<RQSearchCriteria>();
    byName->setSearchString("best");
    group->searchClipsUsingSearchCriteria(byName);
    // With "rocks 2" gone the members are "beach 1" and "beach 3"; neither name contains "best",
    // so both show because of the group's own name.
    EXPECT_EQ(group->displayClips().size(), 2u);
    group->clearSearchCriteria();
    // The filtered count falls to 0 when no search runs, while displayClips() goes back to the
    // full membership, as the next check needs two clips.
    EXPECT_EQ(group->numberOfFilteredClips(), 0);
    EXPECT_EQ(group->clipAfterVideoClip(group->displayClips()[0]), group->displayClips()[1]);
}

TEST_F(SmartGroupTest, TapeChangesDropTheComputedClips)
{
    EXPECT_EQ(group->allClips().size(), 3u);
    // Index 1 on tape B is "beach 3"; the clip left on that tape, "forest", does not meet the
    // condition.
    b->removeFromClips(b->allClips()[1]);
    CatalogFixture::finishPass();
    EXPECT_EQ(namesOf(group->allClips()), QStringList({"beach 1", "beach 2"}));
    f.catalog->removeVideoSource(a);
    // No finishPass() comes between the removal and this check, so losing a tape has to take
    // effect at once.
    EXPECT_TRUE(group->allClips().empty());
}

TEST_F(SmartGroupTest, NameDescriptionAndConditionAreSavedWithTheCatalogAndUndo)
{
    group->setName("Beaches");
    group->setGroupDescription("Sand");
    CatalogFixture::finishPass();
    // Both edits fell into the same pass, so a single undo has to restore the name and the
    // description together.
    f.undo->undo(); // one pass, one step
    EXPECT_EQ(group->groupDescription(), "");
    EXPECT_EQ(group->name(), "New smart group");
    f.undo->redo();
    // The redone values must be saved by the end of this pass, since the catalog is read again
    // from disk next.
    CatalogFixture::finishPass();

    const auto catalog = f.open();
    ASSERT_EQ(catalog->nonTapeClipGroups().size(), 1u);
    const auto read = std::dynamic_pointer_cast<RQSmartClipGroup>(catalog->nonTapeClipGroups()[0]);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->name(), "Beaches");
    EXPECT_EQ(read->groupDescription(), "Sand");
    // The clips are computed afresh from the condition that was read back.
    EXPECT_EQ(read->allClips().size(), 3u);
    EXPECT_FALSE(read->topLevelCondition()->isAndCondition());
}

TEST(SmartGroupMigration, CategorizationConditionsBecomeKeywordConditionsKeepingTheirSense)
{
    CatalogFixture f;
    f.open();
    auto handler = RQKeywordHandler::sharedKeywordHandlerForMasterCatalog(f.catalog);
    const auto travel = handler->findKeywordForName("Travel"); // from the seed
    ASSERT_TRUE(travel);
    // Builds a condition in the older form, which names a category by number; the value is passed
    // as a 16-bit integer.
    auto categorization = [](qint16 value, const QString& op) {
        auto c = std::make_shared<RQCategorizationCondition>();
        c->setConditionInfo({{"key", "categorization"}});
        c->setConditionValue(QVariant::fromValue(value), 0);
        c->setConditionOperator(op);
        return c;
    };
    auto all = std::make_shared<RQAndCondition>();
    all->setConditions({categorization(6, Op::isEqualToConditionOperator()), // Travel
                        categorization(6, Op::isNotEqualToConditionOperator()),
                        categorization(9, Op::isEqualToConditionOperator())}); // Other
    // The keyword has to be gone before the group is given its catalog, because that is when the
    // conditions are looked up and converted.
    handler->removeFromKeywords(handler->findKeywordForName("Other"));
    auto group = RQSmartClipGroup::create();
    group->setTopLevelCondition(all);
    // Giving the group its catalog sets off the conversion; the conditions read below are already
    // the replaced ones.
    group->setMasterCatalog(f.catalog);

    const auto& conditions = group->topLevelCondition()->conditions();
    // Conversion replaces conditions in place: three go in and three come out, in the same order,
    // so an index below refers to the same entry as above.
    ASSERT_EQ(conditions.size(), 3u);
    const auto is = std::dynamic_pointer_cast<RQKeywordCondition>(conditions[0]);
    const auto isNot = std::dynamic_pointer_cast<RQKeywordCondition>(conditions[1]);
    ASSERT_TRUE(is && isNot);
    EXPECT_EQ(is->keyword(), travel);
    // A clip can hold several keywords, so "is equal to" turns into "contains", and "is not equal
    // to" into its negation.
    EXPECT_EQ(is->conditionOperator(), Op::containsConditionOperator());
    EXPECT_EQ(isNot->conditionOperator(), Op::doesNotContainConditionOperator());
    EXPECT_EQ(isNot->keywordHandler(), handler);
    // No keyword named Other: the condition stays and keeps testing categorizations.
    EXPECT_TRUE(std::dynamic_pointer_cast<RQCategorizationCondition>(conditions[2]));
}

TEST(SmartGroupArchive, OlderGroupFileWithASmartGroupIsReadAndRewrittenKeyed)
{
    CatalogFixture f;
    f.open();
    f.addTape("T", 0)->addToClips(makeClip("cat video"));
    TypedStreamWriter w;
    // Values in this format carry no keys and are read back by position: the group's name, its
    // description, then its condition. Changing the order of these calls would produce a different
    // file.
    w.beginArray(1, "NSMutableArray");
    w.beginObject({{"RQSmartClipGroup", 0}, {"RQBaseModel", 0}, {"NSObject", 0}});
    w.encodeString("Cats");
    w.encodeString("Old");
    w.beginObject({{"RQOrCondition", 0}, {"RQCompoundCondition", 0}, {"NSObject", 0}});
    w.beginArray(1, "NSMutableArray");
    w.beginObject({{"RQStringCondition", 0}, {"RQBaseCondition", 0}, {"NSObject", 0}});
    w.encodeObject(QVariantMap{{"key", "name"}, {"displayKey", "Name"}});
    w.encodeString(Op::containsConditionOperator());
    w.encodeString("cat");
    // The five closing calls end, from the inside out, the string condition, its array, the
    // or-condition, the group and the outer array.
    w.endObject();
    w.endObject();
    w.endObject();
    w.endObject();
    w.endObject();
    const QString file = QDir(f.folder).filePath("NonTapeGroups");
    // Replaces the group file before the catalog is opened again, so that the older format is what
    // gets read.
    writeBytes(file, w.data());

    const auto catalog = f.open();
    ASSERT_EQ(catalog->nonTapeClipGroups().size(), 1u);
    const auto group = std::dynamic_pointer_cast<RQSmartClipGroup>(catalog->nonTapeClipGroups()[0]);
    ASSERT_TRUE(group);
    EXPECT_EQ(group->name(), "Cats");
    EXPECT_EQ(group->groupDescription(), "Old");
    EXPECT_EQ(namesOf(group->allClips()), QStringList({"cat video"}));
    std::vector<platform::ObjectPtr> objects;
    // The keyed reader can read the same path only if opening the catalog has already rewritten
    // the file in the keyed format.
    EXPECT_TRUE(platform::KeyedUnarchiver::unarchiveObjectsWithFile(file, &objects));
}
