// The tape as a clip container: sorted insertion, numbering and naming,
// removal and moves with undo, groups, search and the derived orders.
#include "tests/catalog/TapeFakes.h"

#include "catalog/model/RQChangeTypes.h"
#include "catalog/support/Prefs.h"
#include "platform/Assert.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationQueue.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

using namespace tapetest;

namespace {
QDateTime at(int hour, int minute = 0)
{
    return QDateTime(QDate(2020, 5, 1), QTime(hour, minute));
}

// Prefs are shared by the whole process, so each test starts by switching the name prefixes off;
// otherwise the default names would depend on the tests run before.
struct TapeTest : ::testing::Test {
    void SetUp() override { Prefs::sharedPrefs().setUsesClipNamePrefixes(false); }
    TapeInCatalog t;
};
} // namespace

TEST_F(TapeTest, InsertsInRecordingOrderWithTiesBeforeTheirEquals)
{
    struct Case {
        const char* what;
        std::vector<std::pair<QString, QDateTime>> added;
        QStringList expected;
    };
    // A clip goes in before those it ties with, so A, B and C with equal dates end up reversed.
    // The names stand for the hours in the other cases, where the order of adding must not show.
    const std::vector<Case> cases = {
        {"out of order", {{"10", at(10)}, {"9", at(9)}, {"11", at(11)}}, {"9", "10", "11"}},
        {"equal dates and offsets", {{"A", at(9)}, {"B", at(9)}, {"C", at(9)}}, {"C", "B", "A"}},
        {"in order", {{"1", at(1)}, {"2", at(2)}, {"3", at(3)}}, {"1", "2", "3"}},
    };
    for (const auto& c : cases) {
        // A new tape for each case, so that clips of the previous one can't shift the expected
        // list.
        TapeInCatalog fresh;
        for (const auto& [name, date] : c.added)
            fresh.tape->addToClips(makeClip(name, date));
        EXPECT_EQ(namesOf(fresh.tape->allClips()), c.expected) << c.what;
    }
}

TEST_F(TapeTest, AdoptingAClipNumbersLinksAndUndoes)
{
    auto clip = makeClip("A", at(9));
    t.tape->addToClips(clip);
    EXPECT_EQ(clip->uniqueId(), "00000001");
    // The cast turns the tape into the base type that videoSource() points to, so that both sides
    // compare as the same kind of pointer.
    EXPECT_EQ(clip->videoSource().get(), static_cast<RQClipOwner*>(t.tape.get()));
    EXPECT_EQ(clip->undoManager(), t.undo);
    // Ending the event loop pass closes the undo step, so edits made after it count as a step of
    // their own.
    rqtest::endPass();
    EXPECT_EQ(t.undo->undoActionName(), "Clip Added to Tape");

    // Adding it again changes nothing and registers nothing.
    t.tape->addToClips(clip);
    rqtest::endPass();
    EXPECT_EQ(t.tape->allClips().size(), 1u);
    EXPECT_FALSE(t.undo->canRedo());
    // One undo empties the tape, which shows that the second add left no step on top of the first.
    // It also takes the clip's link to the tape away, and redo sets that up again.
    t.undo->undo();
    EXPECT_FALSE(t.tape->hasClips());
    EXPECT_EQ(clip->videoSource(), nullptr);
    t.undo->redo();
    EXPECT_EQ(namesOf(t.tape->allClips()), QStringList{"A"});
    EXPECT_EQ(clip->uniqueId(), "00000001"); // a number is given once
    EXPECT_FALSE(t.undo->canUndo() && t.undo->canRedo());
}

TEST_F(TapeTest, AClipWithoutACatalogNumberLeavesTheTapeUnchanged)
{
    auto lonely = std::make_shared<RQVideoTape>();
    EXPECT_THROW(lonely->addToClips(makeClip("A")), platform::AssertionFailure);
    // The failed add must not leave the clip half adopted: the tape is still empty after the
    // exception.
    EXPECT_FALSE(lonely->hasClips());
    EXPECT_THROW(lonely->addToClips(nullptr), platform::AssertionFailure);
}

TEST_F(TapeTest, DefaultNamesCountOnAndTakeThePrefixWhenAsked)
{
    auto unnamed = [] {
        // A null name makes the tape supply a default one on adoption.
        auto clip = makeClip(QString(), at(1));
        return clip;
    };
    auto first = unnamed();
    t.tape->addToClips(first);
    EXPECT_EQ(first->name(), "Clip 1");
    t.tape->removeFromClips(first);

    Prefs::sharedPrefs().setUsesClipNamePrefixes(true);
    auto second = unnamed();
    t.tape->addToClips(second);
    // The counter went to 1 with the first clip and stays there after its removal, so this one
    // gets 2. With the preference on, the tape's own name goes in front until another prefix is
    // set.
    EXPECT_EQ(second->name(), "Tape Clip 2"); // removal never lowers the number
    t.tape->setNewClipNamePrefix("Trip");
    EXPECT_EQ(t.tape->nextVideoClipName(), "Trip Clip 3");
    // Put back here as well, since tests outside this fixture don't run its SetUp.
    Prefs::sharedPrefs().setUsesClipNamePrefixes(false);
}

TEST_F(TapeTest, RemovingAClipOfAnotherTapeDoesNothing)
{
    TapeInCatalog other(t.catalog, "Other");
    auto theirs = makeClip("Theirs", at(1));
    other.tape->addToClips(theirs);
    rqtest::endPass();
    t.tape->removeFromClips(theirs);
    rqtest::endPass();
    EXPECT_EQ(theirs->videoSource().get(), static_cast<RQClipOwner*>(other.tape.get()));
    EXPECT_EQ(other.tape->allClips().size(), 1u);
    // Adding the clip was recorded with the other tape's undo manager, so a step found here could
    // come just from the refused removal.
    EXPECT_FALSE(t.undo->canUndo());
    EXPECT_TRUE(t.catalog->toRemove.empty());
}

TEST_F(TapeTest, RemovingAGroupedClipIsOneUndoStepThatReplaysTheGroups)
{
    auto clip = makeClip("A", at(1));
    t.tape->addToClips(clip);
    auto g1 = std::make_shared<FakeClipGroup>("G1");
    auto g2 = std::make_shared<FakeClipGroup>("G2");
    t.tape->addToClipContainers(g1);
    t.tape->addToClipContainers(g2);
    g1->addToClips(clip);
    g2->addToClips(clip);
    // Closes the setup as a step of its own, so that the single undo below takes back the removal
    // and nothing before it.
    rqtest::endPass();

    t.tape->removeFromClips(clip);
    rqtest::endPass();
    EXPECT_TRUE(g1->clips.empty());
    EXPECT_TRUE(g2->clips.empty());
    EXPECT_EQ(t.undo->undoActionName(), "Clip Removed from Tape");
    // Taking the clip off the tape also took it out of both groups, and one undo has to restore
    // all three places and the link to the tape.
    t.undo->undo();
    EXPECT_EQ(namesOf(t.tape->allClips()), QStringList{"A"});
    EXPECT_EQ(namesOf(g1->clips), QStringList{"A"});
    EXPECT_EQ(namesOf(g2->clips), QStringList{"A"});
    EXPECT_EQ(clip->videoSource().get(), static_cast<RQClipOwner*>(t.tape.get()));
}

TEST_F(TapeTest, MovesKeepTheGivenOrderAndIgnoreStrangers)
{
    struct Case {
        const char* what;
        QStringList moving;
        QString target;
        bool after;
        QStringList expected;
    };
    // The place is found among the clips that stay. For A and E before C, taking them out leaves
    // B, C, D, and the pair goes in before C. The old index of C, 2, would put them after it
    // instead. Clips that are not on the tape are skipped, and a target that is not on it cancels
    // the move.
    const std::vector<Case> cases = {
        {"first two after the fourth", {"A", "B"}, "D", true, {"C", "D", "A", "B", "E"}},
        {"last two before the first", {"D", "E"}, "A", false, {"D", "E", "A", "B", "C"}},
        {"around the target", {"A", "E"}, "C", false, {"B", "A", "E", "C", "D"}},
        {"target not on the tape", {"A"}, "X", false, {"A", "B", "C", "D", "E"}},
        {"a stranger among them", {"X", "A"}, "E", true, {"B", "C", "D", "E", "A"}},
    };
    for (const auto& c : cases) {
        TapeInCatalog fresh(t.catalog);
        TapeInCatalog other(t.catalog, "Other");
        std::map<QString, RQVideoClipPtr> byName;
        for (int i = 0; i < 5; ++i) {
            const QString name(QChar('A' + i));
            // Hours 1 to 5 make the starting order on the tape A, B, C, D, E.
            byName[name] = makeClip(name, at(i + 1));
            fresh.tape->addToClips(byName[name]);
        }
        byName["X"] = makeClip("X", at(20));
        other.tape->addToClips(byName["X"]);
        rqtest::endPass();

        RQVideoClipList moving;
        for (const auto& name : c.moving)
            moving.push_back(byName[name]);
        if (c.after)
            fresh.tape->moveClipsAfterClip(moving, byName[c.target]);
        else
            fresh.tape->moveClipsBeforeClip(moving, byName[c.target]);
        EXPECT_EQ(namesOf(fresh.tape->allClips()), c.expected) << c.what;
        EXPECT_EQ(namesOf(other.tape->allClips()), QStringList{"X"}) << c.what;
        rqtest::endPass();
        // A move that changed nothing left no step, so an undo here would take back the adding of
        // the clips.
        if (c.expected != QStringList{"A", "B", "C", "D", "E"}) {
            fresh.undo->undo();
            EXPECT_EQ(namesOf(fresh.tape->allClips()), (QStringList{"A", "B", "C", "D", "E"})) << c.what;
            fresh.undo->redo();
            EXPECT_EQ(namesOf(fresh.tape->allClips()), c.expected) << c.what;
        }
    }
}

TEST_F(TapeTest, GroupsAreAdoptedRemovedAndReorderedWithUndo)
{
    auto a = std::make_shared<FakeClipGroup>("A");
    auto b = std::make_shared<FakeClipGroup>("B");
    auto c = std::make_shared<FakeClipGroup>("C");
    for (const auto& g : {a, b, c})
        t.tape->addToClipContainers(g);
    EXPECT_EQ(a->parentVideoClipContainer().get(), static_cast<RQVideoClipContainer*>(t.tape.get()));
    EXPECT_EQ(a->undoManager(), t.undo);
    rqtest::endPass();

    // The index counts positions before the group is taken out: 3 is the end of a list of three,
    // although just two groups remain while a is being moved.
    t.tape->moveVideoClipContainer(a, 3);
    EXPECT_EQ(t.tape->clipContainers(), (RQVideoClipContainerList{b, c, a}));
    rqtest::endPass();
    t.tape->removeFromClipContainers(c);
    EXPECT_EQ(c->parentVideoClipContainer(), nullptr);
    EXPECT_EQ(t.tape->clipContainers(), (RQVideoClipContainerList{b, a}));
    rqtest::endPass();
    t.undo->undo();
    // The undo must return c to its old position between b and a, not append it.
    EXPECT_EQ(t.tape->clipContainers(), (RQVideoClipContainerList{b, c, a}));
    t.undo->undo();
    EXPECT_EQ(t.tape->clipContainers(), (RQVideoClipContainerList{a, b, c}));

    // A group of another tape is not removed.
    TapeInCatalog other(t.catalog, "Other");
    auto theirs = std::make_shared<FakeClipGroup>("Theirs");
    other.tape->addToClipContainers(theirs);
    t.tape->removeFromClipContainers(theirs);
    EXPECT_EQ(other.tape->clipContainers().size(), 1u);
    EXPECT_EQ(t.tape->clipContainers().size(), 3u);
    EXPECT_EQ(theirs->parentVideoClipContainer().get(), static_cast<RQVideoClipContainer*>(other.tape.get()));
}

TEST_F(TapeTest, SearchShowsMatchingGroupsFirstThenMatchingClipsInTapeOrder)
{
    for (const auto& name : {"A", "B", "C", "D"})
        t.tape->addToClips(makeClip(name, at(QString(name).at(0).unicode() - 'A' + 1)));
    const auto clips = t.tape->allClips();
    auto outer = std::make_shared<FakeClipGroup>("Outer");
    auto inner = std::make_shared<FakeClipGroup>("Trip");
    // The group lists D before C, against tape order, so the result shows which of the two orders
    // is used.
    inner->clips = {clips[3], clips[2]};
    outer->children = {inner};
    t.tape->addToClipContainers(outer);

    auto criteria = std::make_shared<NameCriteria>(QStringList{"Trip", "A", "C"});
    t.tape->searchClipsUsingSearchCriteria(criteria);
    // D and C come from the group, in its order, though it is nested in one that doesn't match. A
    // then follows from the tape. C also matches by its own name but is not repeated, so three
    // clips are shown.
    EXPECT_EQ(namesOf(t.tape->displayClips()), (QStringList{"D", "C", "A"}));
    EXPECT_EQ(t.tape->numberOfFilteredClips(), 3);
    EXPECT_EQ(t.tape->clipBeforeVideoClip(clips[3]), nullptr);
    EXPECT_EQ(t.tape->clipAfterVideoClip(clips[0]), nullptr);
    EXPECT_EQ(t.tape->clipAfterVideoClip(clips[1]), nullptr); // not shown
    // Neighbours are taken from the shown list: C follows D here, while on the tape D is the last
    // clip.
    EXPECT_EQ(t.tape->clipAfterVideoClip(clips[3]), clips[2]);

    criteria->names = {"B"}; // the same object again: the result stays
    t.tape->searchClipsUsingSearchCriteria(criteria);
    EXPECT_EQ(namesOf(t.tape->displayClips()), (QStringList{"D", "C", "A"}));

    t.tape->clearSearchCriteria();
    EXPECT_FALSE(t.tape->isCurrentlySearchingClips());
    EXPECT_EQ(t.tape->displayClips().size(), 4u);
    // Clearing is passed on to the tape's groups, and once is enough.
    EXPECT_EQ(outer->searchClears, 1);
}

TEST_F(TapeTest, TimecodeBreaksAndStartTimes)
{
    const std::vector<std::pair<RQTimecode, RQTimecode>> spans = {
        {{0, 0, 0, 0}, {0, 1, 0, 0}}, {{0, 1, 0, 1}, {0, 2, 0, 0}}, {{0, 0, 30, 0}, {0, 1, 0, 0}}};
    for (size_t i = 0; i < spans.size(); ++i) {
        auto clip = makeClip(QString::number(i), at(int(i) + 1));
        clip->setTimecodeIn(spans[i].first);
        clip->setTimecodeOut(spans[i].second);
        t.tape->addToClips(clip);
    }
    // The step from 00:01:00;00 to 00:01:00;01 is no break. The third clip starts at 00:00:30,
    // before the second one's end at 00:02:00, so its index is reported.
    EXPECT_EQ(t.tape->timecodeBreakIndexes(), std::vector<int>{2});
    const auto clips = t.tape->allClips();
    // Start times add up the lengths of the clips before, ten seconds each here, and don't follow
    // the timecodes. A clip that isn't on the tape gets the length of the whole tape, 30.
    EXPECT_FLOAT_EQ(t.tape->secondsFromBeginningOfTape(*clips[2]), 20.f);
    EXPECT_FLOAT_EQ(t.tape->secondsFromBeginningOfTape(*makeClip("stranger")), 30.f);
}

TEST_F(TapeTest, ComparatorsAreStrictWeakOrders)
{
    // Differs from the first tape's name in case alone, which the comparison by name must treat as
    // equal.
    TapeInCatalog other(t.catalog, "tape");
    auto undated = std::make_shared<FakeClipGroup>();
    // Neither has a first date: the same, in both directions.
    EXPECT_EQ(t.tape->compareFirstClipDateRecorded(*other.tape), 0);
    EXPECT_EQ(other.tape->compareFirstClipDateRecorded(*t.tape), 0);
    EXPECT_EQ(t.tape->compareFirstClipDateRecorded(*undated), 0);
    t.tape->addToClips(makeClip("A", at(5)));
    // A tape without a first date sorts before one that has it, and the swapped call has to give
    // the opposite sign.
    EXPECT_EQ(t.tape->compareFirstClipDateRecorded(*other.tape), 1);
    EXPECT_EQ(other.tape->compareFirstClipDateRecorded(*t.tape), -1);
    EXPECT_EQ(t.tape->compareByName(*other.tape), 0);
    EXPECT_EQ(t.tape->compareUsingSortOrder(*other.tape), 0);
}

TEST_F(TapeTest, LockedTapeIgnoresEdits)
{
    auto clip = makeClip("A", at(1));
    t.tape->addToClips(clip);
    auto first = std::make_shared<FakeClipGroup>();
    auto second = std::make_shared<FakeClipGroup>();
    t.tape->addToClipContainers(first);
    t.tape->addToClipContainers(second);
    rqtest::endPass();
    // Delivers what the setup has queued before the observer is added, so that none of it is
    // counted against the locked tape.
    platform::NotificationQueue::defaultQueue().flush();
    t.tape->setIsOnRemovableMedia(true);
    int notices = 0;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        RQNotice::VideoSourceDidChange, [&](const platform::Notification&) { ++notices; });
    EXPECT_FALSE(t.tape->isEditable());
    t.tape->setName("Renamed");
    t.tape->setSourceDescription("text");
    t.tape->addToClips(makeClip("B", at(2)));
    t.tape->removeFromClips(clip);
    t.tape->addToClipContainers(std::make_shared<FakeClipGroup>());
    t.tape->moveVideoClipContainer(second, 0); // e.g. an outline drop
    rqtest::endPass();
    // Queued notices would arrive late; without this flush a count of zero would prove nothing.
    platform::NotificationQueue::defaultQueue().flush();
    EXPECT_EQ(notices, 0);
    // Neither the move to the front nor the third group has taken effect.
    EXPECT_EQ(t.tape->clipContainers(), (RQVideoClipContainerList{first, second}));
    EXPECT_EQ(t.tape->name(), "Tape");
    EXPECT_TRUE(t.tape->sourceDescription().isEmpty());
    EXPECT_EQ(namesOf(t.tape->allClips()), QStringList{"A"});
    EXPECT_EQ(t.tape->clipContainers().size(), 2u);
}
