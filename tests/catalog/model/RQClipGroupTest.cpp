/*
 * Exercises clip groups as trees: clips sorted by recording date, child groups linked back to
 * their parent, undo and redo, search results, and reading from two archive forms. The undo tests
 * share a pattern: build the group, end the pass, clear the undo manager, make one edit, end the
 * pass, then undo and redo. Clearing first matters, since the steps from building would otherwise
 * be on the undo stack too.
 */
#include "catalog/model/RQClipGroup.h"
#include "catalog/legacy/RQGroupLegacyReading.h"
#include "catalog/model/RQChangeTypes.h"
#include "catalog/model/RQVideoClip.h"
#include "catalog/search/RQClipSearchMatching.h"
#include "platform/Assert.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/NotificationCenter.h"
#include "platform/TypedStreamReader.h"
#include "platform/UndoManager.h"
#include "tests/catalog/CatalogFixture.h"
#include "tests/support/TypedStreamWriter.h"

#include <gtest/gtest.h>

using namespace rqtest;

namespace {

// Matches when the name contains text, with case respected, for containers and clips alike. A
// group can therefore match while none of its clips do.
struct NameCriteria : RQClipSearchMatching {
    explicit NameCriteria(QString t) : text(std::move(t)) {}
    bool clipContainerMatches(const RQVideoClipContainer& c) const override
    {
        return c.name().contains(text);
    }
    bool videoClipMatches(const RQVideoClip& clip) const override { return clip.name().contains(text); }
    QString text;
};

QStringList names(const RQVideoClipList& clips)
{
    QStringList result;
    for (const auto& clip : clips)
        result.append(clip->name());
    return result;
}

struct GroupTest : ::testing::Test {
    std::shared_ptr<platform::UndoManager> undo = std::make_shared<platform::UndoManager>();
    std::shared_ptr<RQClipGroup> group = RQClipGroup::create();
    // The test framework builds a new fixture for each test, so no undo step carries over from one
    // test to the next.
    GroupTest() { group->setUndoManager(undo); }
};

} // namespace

TEST_F(GroupTest, ClipsAreKeptInRecordingOrderAndAddedOnce)
{
    const auto ten = makeClip("10", clipDate(10));
    // Added as 10, 9, 11 but listed as 9, 10, 11: the position comes from the date, not from the
    // order of calls.
    group->addToClips(ten);
    group->addToClips(makeClip("9", clipDate(9)));
    group->addToClips(makeClip("11", clipDate(11)));
    EXPECT_EQ(names(group->allClips()), QStringList({"9", "10", "11"}));
    endPass();
    undo->removeAllActions();
    // The same clip object again: neither the list nor the undo stack may change.
    group->addToClips(ten);
    EXPECT_EQ(group->allClips().size(), 3u);
    EXPECT_FALSE(undo->canUndo());
    EXPECT_THROW(group->addToClips(nullptr), platform::AssertionFailure);
}

TEST_F(GroupTest, ReorderingFollowsTheMoveRuleAndUndoes)
{
    struct Case {
        QStringList moved;
        QString target;
        bool after;
        QStringList expected;
    };
    // The moved clips are taken out, then put back together beside the target. For A and E before
    // C, taking out leaves B C D, and inserting before C gives B A E C D. A target outside the
    // group changes nothing.
    const Case cases[] = {
        {{"A", "B"}, "E", false, {"C", "D", "A", "B", "E"}},
        {{"D", "E"}, "A", false, {"D", "E", "A", "B", "C"}},
        {{"A", "E"}, "C", false, {"B", "A", "E", "C", "D"}},
        {{"A", "B"}, "D", true, {"C", "D", "A", "B", "E"}},
        {{"A"}, "missing", false, {"A", "B", "C", "D", "E"}},
    };
    for (const Case& c : cases) {
        auto g = RQClipGroup::create();
        // The groups of all cases share the fixture's undo manager, hence the clearing inside the
        // loop.
        g->setUndoManager(undo);
        std::map<QString, RQVideoClipPtr> clips;
        int minute = 0;
        for (const char* name : {"A", "B", "C", "D", "E"}) {
            // Rising minutes make the recording order A to E, the starting point for each case.
            clips[name] = makeClip(name, clipDate(9, minute++));
            g->addToClips(clips[name]);
        }
        endPass();
        undo->removeAllActions();
        RQVideoClipList moved;
        for (const auto& name : c.moved)
            moved.push_back(clips[name]);
        // The count test keeps operator[] from inserting a null clip for the unknown name; a clip
        // outside the group becomes the target.
        const auto target = clips.count(c.target) ? clips[c.target] : makeClip("X");
        if (c.after)
            g->moveClipsAfterClip(moved, target);
        else
            g->moveClipsBeforeClip(moved, target);
        endPass();
        EXPECT_EQ(names(g->allClips()), c.expected) << c.moved.join(",").toStdString();
        // The order did not change, so there is no move to take back.
        if (c.expected == QStringList({"A", "B", "C", "D", "E"}))
            continue;
        undo->undo();
        EXPECT_EQ(names(g->allClips()), QStringList({"A", "B", "C", "D", "E"}));
        undo->redo();
        EXPECT_EQ(names(g->allClips()), c.expected);
    }
}

TEST_F(GroupTest, ChildGroupsUndoToTheirIndexAndOnlyTheParentRemovesThem)
{
    auto first = RQClipGroup::create();
    auto second = RQClipGroup::create();
    group->addToClipContainers(first);
    group->addToClipContainers(second);
    endPass();
    undo->removeAllActions();
    EXPECT_EQ(first->parentVideoClipContainer(), group);

    auto stranger = RQClipGroup::create();
    stranger->removeFromClipContainers(first); // not its parent: nothing happens
    EXPECT_EQ(group->clipContainers().size(), 2u);

    group->removeFromClipContainers(first);
    endPass();
    EXPECT_EQ(group->clipContainers(), RQVideoClipContainerList({second}));
    EXPECT_FALSE(first->parentVideoClipContainer());
    undo->undo();
    // Undo puts first back at index 0, ahead of second, and not at the end of the list.
    EXPECT_EQ(group->clipContainers(), RQVideoClipContainerList({first, second}));
    EXPECT_EQ(first->parentVideoClipContainer(), group);
    endPass();
    ASSERT_TRUE(undo->canRedo());
    undo->redo();
    EXPECT_EQ(group->clipContainers(), RQVideoClipContainerList({second}));
    EXPECT_FALSE(first->parentVideoClipContainer());
}

TEST_F(GroupTest, ChangeBelowReachesTheParentAtTheEndOfThePass)
{
    auto child = RQClipGroup::create();
    auto grandchild = RQClipGroup::create();
    group->addToClipContainers(child);
    child->addToClipContainers(grandchild);
    endPass();
    int parentNotices = 0;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        RQNotice::ClipGroupDidChange, [&](const platform::Notification& n) {
            // Groups lower in the tree can post under the same name, and one merged notice can
            // name several posters, so only entries for group itself count. The rename of
            // grandchild must climb through child to get there.
            for (const auto& poster : n.postingObjects)
                parentNotices += poster == group ? 1 : 0;
        });
    grandchild->setName(QStringLiteral("Renamed"));
    endPass(6);
    EXPECT_EQ(parentNotices, 1);
}

TEST_F(GroupTest, SearchMatchingAChildShowsAllItsClipsThenOwnMatches)
{
    auto child = RQClipGroup::create();
    child->setName(QStringLiteral("beach"));
    child->addToClips(makeClip("waves", clipDate(8)));
    child->addToClips(makeClip("sand", clipDate(8, 1)));
    group->addToClipContainers(child);
    group->addToClips(makeClip("beach party", clipDate(10)));
    group->addToClips(makeClip("dinner", clipDate(11)));
    const auto criteria = std::make_shared<NameCriteria>(QStringLiteral("beach"));
    group->searchClipsUsingSearchCriteria(criteria);
    // The child's own name matches, so waves and sand appear although neither contains beach. Of
    // the group's own clips only beach party matches, giving 2 + 1 = 3.
    EXPECT_EQ(names(group->displayClips()), QStringList({"waves", "sand", "beach party"}));
    EXPECT_EQ(group->numberOfFilteredClips(), 3);
    const auto party = group->displayClips().back();
    EXPECT_FALSE(group->clipAfterVideoClip(party));
    EXPECT_FALSE(group->clipAfterVideoClip(group->allClips().back())); // hidden by the search
    group->clearSearchCriteria();
    // Without criteria only the group's own two clips are shown, not those of its child.
    EXPECT_EQ(group->displayClips().size(), 2u);

    // A clip listed by two matching children is shown once.
    auto other = RQClipGroup::create();
    other->setName(QStringLiteral("beach too"));
    // The clip waves is now in both child and other; it keeps its first place and the list stays
    // at three.
    other->addToClips(child->allClips().front());
    group->addToClipContainers(other);
    group->searchClipsUsingSearchCriteria(std::make_shared<NameCriteria>(QStringLiteral("beach")));
    EXPECT_EQ(names(group->displayClips()), QStringList({"waves", "sand", "beach party"}));
}

TEST(ClipGroupArchive, KeyedFormKeepsTreeAndDescription)
{
    RQClipGroup::registerArchiveClass();
    RQVideoClip::registerArchiveClass();
    auto group = RQClipGroup::create();
    group->setName(QStringLiteral("Trip"));
    group->setGroupDescription(QStringLiteral("Summer"));
    group->addToClips(makeClip("one", clipDate(9)));
    auto child = RQClipGroup::create();
    child->setName(QStringLiteral("Day 1"));
    group->addToClipContainers(child);

    QString error;
    const QByteArray data = platform::KeyedArchiver::archivedData(group, &error);
    ASSERT_FALSE(data.isEmpty()) << error.toStdString();
    // The cast gives null for an empty result as well as for an object of another class, so one
    // check covers both.
    const auto read =
        std::dynamic_pointer_cast<RQClipGroup>(platform::KeyedUnarchiver::unarchiveObject(data, &error));
    ASSERT_TRUE(read) << error.toStdString();
    EXPECT_EQ(read->name(), "Trip");
    EXPECT_EQ(read->groupDescription(), "Summer");
    EXPECT_EQ(names(read->allClips()), QStringList({"one"}));
    ASSERT_EQ(read->clipContainers().size(), 1u);
    EXPECT_EQ(read->clipContainers()[0]->name(), "Day 1");
    // Reading has to rebuild the link from child to parent, and it must point to the newly read
    // group.
    EXPECT_EQ(read->clipContainers()[0]->parentVideoClipContainer(), read);
    EXPECT_FALSE(read->parentVideoClipContainer()); // the parent was not in the archive
}

TEST(ClipGroupArchive, OlderFormOfVersionZeroReadsWithEmptyDescription)
{
    // Version 1 adds the description as the last field, while version 0 ends after the two arrays.
    // The fields must be written in the order the reader takes them, as this stream form has no
    // keys.
    for (int version : {0, 1}) {
        TypedStreamWriter w;
        w.beginObject({{"RQClipGroup", version}, {"NSObject", 0}});
        w.encodeNil(); // parent
        w.encodeObject(QStringLiteral("Old group"));
        w.beginArray(0);
        w.endObject();
        w.beginArray(0);
        w.endObject();
        if (version >= 1)
            w.encodeObject(QStringLiteral("described"));
        w.endObject();
        platform::TypedStreamReader reader(w.data());
        RQGroupLegacyReading::registerDecoders(reader);
        const auto group = std::dynamic_pointer_cast<RQClipGroup>(
            RQGroupLegacyReading::objectFromValue(reader.decodeObject()));
        ASSERT_FALSE(reader.hasError()) << reader.errorString().toStdString();
        ASSERT_TRUE(group);
        EXPECT_EQ(group->name(), "Old group");
        EXPECT_EQ(group->groupDescription(), version == 0 ? QString("") : QString("described"));
        // Shows that the reader took all fields of that version: a description skipped in version
        // 1 would leave data behind.
        EXPECT_TRUE(reader.atEnd());
    }
}
