/*
 * Pins down how model objects announce changes: didChange queues a notice under the object's own
 * notice name, and notices of one name merge until the pass of the event loop ends. Small model
 * types supply the names, a recorder keeps what the notification centre delivers, and
 * rqtest::endPass drives the delivery. The centre and the queue are shared between tests, so a
 * test has to end its pass before it looks at the recorder.
 */
#include "catalog/model/RQBaseModel.h"
#include "catalog/model/RQChangeTypes.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationQueue.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <algorithm>

using platform::Notification;
using platform::NotificationCenter;

namespace {

struct Clip : RQBaseModel {
    QString didChangeNotificationName() const override { return RQNotice::VideoClipDidChange; }
};
struct Tape : RQBaseModel {
    QString didChangeNotificationName() const override { return RQNotice::VideoSourceDidChange; }
};

// Records every notice of the given names delivered while it lives.
struct Recorder {
    // Declared before tokens, so the tokens are destroyed first, while seen still exists. The
    // callbacks store this, so a Recorder must stay where it was built.
    std::vector<Notification> seen;
    std::vector<platform::ObserverToken> tokens;
    explicit Recorder(const QStringList& names)
    {
        for (const QString& name : names)
            tokens.push_back(NotificationCenter::defaultCenter().addObserver(
                name, [this](const Notification& n) { seen.push_back(n); }));
    }
    int count(const QString& name) const
    {
        return int(
            std::count_if(seen.begin(), seen.end(), [&](const Notification& n) { return n.name == name; }));
    }
};

bool contains(const std::vector<platform::ObjectPtr>& list, const platform::ObjectPtr& object)
{
    return std::find(list.begin(), list.end(), object) != list.end();
}

} // namespace

TEST(RQBaseModel, ChangesOfTwoClipsInOnePassBecomeOneNoticeNamingBoth)
{
    Recorder recorder({RQNotice::VideoClipDidChange});
    auto first = std::make_shared<Clip>();
    auto second = std::make_shared<Clip>();
    // Three calls in one pass, one of them with user info and two from the same object, must still
    // give one notice with two distinct posters.
    first->didChange();
    second->didChangeWithUserInfo(RQChangeType::userInfo(RQChangeType::VideoClipKeywordsChanged));
    first->didChange();
    rqtest::endPass();

    ASSERT_EQ(recorder.seen.size(), 1u);
    const Notification& n = recorder.seen[0];
    EXPECT_EQ(n.postingObjects.size(), 2u);
    EXPECT_TRUE(contains(n.postingObjects, first));
    EXPECT_TRUE(contains(n.postingObjects, second));
    // Which poster fills object is left open; code that needs both changed clips has to read
    // postingObjects.
    EXPECT_TRUE(n.object == first || n.object == second);

    second->didChange(); // a later pass gets its own notice
    rqtest::endPass();
    ASSERT_EQ(recorder.seen.size(), 2u);
    EXPECT_EQ(recorder.seen[1].object, second);
}

TEST(RQBaseModel, ClipAndTapeInOnePassGiveOneNoticeOfEachName)
{
    Recorder recorder({RQNotice::VideoClipDidChange, RQNotice::VideoSourceDidChange});
    auto clip = std::make_shared<Clip>();
    auto tape = std::make_shared<Tape>();
    clip->didChange();
    tape->didChangeWithUserInfo(RQChangeType::userInfo(RQChangeType::ClipAdded));
    tape->didChange();
    rqtest::endPass();

    EXPECT_EQ(recorder.count(RQNotice::VideoClipDidChange), 1);
    EXPECT_EQ(recorder.count(RQNotice::VideoSourceDidChange), 1);
}

TEST(RQBaseModel, ObjectWithoutNoticeNamePostsNothing)
{
    auto plain = std::make_shared<RQBaseModel>();
    plain->didChange();
    // Checked without ending the pass, since a queued notice would be pending at once.
    EXPECT_FALSE(platform::NotificationQueue::defaultQueue().hasPending());
}

TEST(RQBaseModel, QueuedNoticeKeepsItsObjectAliveUntilDelivery)
{
    Recorder recorder({RQNotice::VideoClipDidChange});
    auto clip = std::make_shared<Clip>();
    std::weak_ptr<Clip> weak = clip;
    clip->didChangeWithUserInfo(RQChangeType::userInfo(RQChangeType::VideoClipAnamorphicChanged));
    clip.reset();
    EXPECT_FALSE(weak.expired());
    rqtest::endPass();
    ASSERT_EQ(recorder.seen.size(), 1u);
    EXPECT_EQ(recorder.seen[0].userInfo.value(RQChangeType::Key).toString(),
              QStringLiteral("VideoClipAnamorphicChangedChangeType"));
    // The recorded notice also holds the clip, so it must be dropped before the weak pointer can
    // expire.
    recorder.seen.clear();
    EXPECT_TRUE(weak.expired());
}
