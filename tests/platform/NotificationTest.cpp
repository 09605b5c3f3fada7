#include "platform/NotificationCenter.h"
#include "platform/NotificationQueue.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <thread>

using platform::Notification;
using platform::NotificationCenter;
using platform::NotificationQueue;
using platform::ObserverToken;

namespace {
struct Sender : platform::Object {};
const QString kName = QStringLiteral("TestNotice");
} // namespace

TEST(NotificationCenter, FiltersByNameAndObjectAndStopsAtTokenRemoval)
{
    NotificationCenter center;
    auto a = std::make_shared<Sender>();
    auto b = std::make_shared<Sender>();
    int any = 0, onlyA = 0, other = 0;
    ObserverToken t1 = center.addObserver(kName, [&](const Notification&) { ++any; });
    ObserverToken t2 = center.addObserver(
        kName, [&](const Notification&) { ++onlyA; }, a);
    ObserverToken t3 = center.addObserver(QStringLiteral("Other"), [&](const Notification&) { ++other; });

    center.post(kName, a);
    center.post(kName, b);
    EXPECT_EQ(any, 2);
    EXPECT_EQ(onlyA, 1);
    EXPECT_EQ(other, 0);

    t1.reset();
    ObserverToken moved = std::move(t2);
    center.post(kName, a);
    EXPECT_EQ(any, 2);
    EXPECT_EQ(onlyA, 2);
    {
        ObserverToken gone = std::move(moved);
    }
    center.post(kName, a);
    EXPECT_EQ(onlyA, 2);
}

TEST(NotificationCenter, ObserverMayRemoveItselfAndOthersDuringDelivery)
{
    NotificationCenter center;
    int first = 0, second = 0, third = 0;
    ObserverToken t1, t2, t3;
    t1 = center.addObserver(kName, [&](const Notification&) {
        ++first;
        t1.reset(); // itself
        t3.reset(); // one not yet called in this delivery
    });
    t2 = center.addObserver(kName, [&](const Notification&) { ++second; });
    t3 = center.addObserver(kName, [&](const Notification&) { ++third; });

    center.post(kName, nullptr);
    center.post(kName, nullptr);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    EXPECT_EQ(third, 0);
}

TEST(NotificationCenter, ObjectFilterDoesNotKeepTheObjectAlive)
{
    NotificationCenter center;
    auto sender = std::make_shared<Sender>();
    std::weak_ptr<Sender> weak = sender;
    int calls = 0;
    ObserverToken token = center.addObserver(
        kName, [&](const Notification&) { ++calls; }, sender);
    sender.reset();
    EXPECT_TRUE(weak.expired());
    center.post(kName, nullptr);
    center.post(kName, std::make_shared<Sender>());
    EXPECT_EQ(calls, 0);
}

TEST(NotificationCenter, TokenOutlivingItsCentreIsHarmless)
{
    ObserverToken token;
    {
        NotificationCenter center;
        token = center.addObserver(kName, [](const Notification&) {});
        EXPECT_TRUE(token.isActive());
    }
    EXPECT_FALSE(token.isActive());
    token.reset();
}

TEST(NotificationQueue, DeliversOncePerPassAndNoticesQueuedByObserversWaitForTheNext)
{
    auto sender = std::make_shared<Sender>();
    std::vector<Notification> seen;
    ObserverToken token = NotificationCenter::defaultCenter().addObserver(kName, [&](const Notification& n) {
        seen.push_back(n);
        if (seen.size() == 1)
            NotificationQueue::defaultQueue().enqueueCoalescingOnName({kName, sender, {}, {}, {}});
    });
    auto& queue = NotificationQueue::defaultQueue();
    queue.enqueueCoalescingOnName({kName, sender, {}, {{"n", 1}}, {}});
    queue.enqueueCoalescingOnName({kName, sender, {}, {{"n", 2}}, {}});
    EXPECT_TRUE(seen.empty()); // not before the pass ends
    rqtest::endPass(1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].postingObjects.size(), 1u); // the same object twice counts once
    rqtest::endPass(2);
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_FALSE(queue.hasPending());
}

TEST(NotificationQueue, EmptyNameIsNeverQueued)
{
    NotificationQueue::defaultQueue().enqueueCoalescingOnName(
        {QString(), std::make_shared<Sender>(), {}, {}, {}});
    EXPECT_FALSE(NotificationQueue::defaultQueue().hasPending());
}

TEST(NotificationQueue, WorkerThreadWithoutEventLoopKeepsItsNotices)
{
    int delivered = 0;
    ObserverToken token =
        NotificationCenter::defaultCenter().addObserver(kName, [&](const Notification&) { ++delivered; });
    bool pendingOnWorker = false;
    std::thread worker([&] {
        NotificationQueue::defaultQueue().enqueueCoalescingOnName(
            {kName, std::make_shared<Sender>(), {}, {}, {}});
        pendingOnWorker = NotificationQueue::defaultQueue().hasPending();
    });
    worker.join();
    rqtest::endPass();
    EXPECT_TRUE(pendingOnWorker);
    EXPECT_EQ(delivered, 0);
    EXPECT_FALSE(NotificationQueue::defaultQueue().hasPending()); // the main thread's queue is its own
}

TEST(NotificationQueue, ThreadRunningAnEventLoopDeliversOnItself)
{
    QThread thread;
    thread.start();
    QObject context;
    context.moveToThread(&thread);
    std::atomic<QThread*> deliveredOn{nullptr};
    ObserverToken token = NotificationCenter::defaultCenter().addObserver(
        kName, [&](const Notification&) { deliveredOn = QThread::currentThread(); });

    QMetaObject::invokeMethod(
        &context,
        [] {
            NotificationQueue::defaultQueue().enqueueCoalescingOnName({kName, nullptr, {}, {}, {}});
        },
        Qt::BlockingQueuedConnection);
    // Runs after the delivery that the enqueue scheduled on that thread.
    QMetaObject::invokeMethod(
        &context, [] {}, Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
    EXPECT_EQ(deliveredOn.load(), &thread);
}
