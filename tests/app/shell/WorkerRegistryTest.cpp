#include "app/shell/RQWorkerRegistry.h"
#include "tests/support/EventLoop.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// A worker in the manner of an import: each step changes the model through a
// blocking queued call to the main thread, and its last act after being asked
// to stop is one more such call (saving what it did).
class FakeWorker {
public:
    explicit FakeWorker(RQWorkerRegistry& registry, bool honoursCancel = true)
    {
        auto registration = registry.add(QStringLiteral("fake"), [this] { m_cancelled = true; });
        m_thread = std::thread([this, honoursCancel, registration = std::move(registration)]() mutable {
            while (!(honoursCancel && m_cancelled) && !m_release) {
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(), [this] { ++m_stepsOnMain; }, Qt::BlockingQueuedConnection);
                QThread::msleep(2);
            }
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [this] { m_savedOnMain = true; }, Qt::BlockingQueuedConnection);
            registration.reset();
        });
    }
    ~FakeWorker()
    {
        m_release = true;
        while (m_thread.joinable() && !m_savedOnMain)
            QCoreApplication::processEvents();
        m_thread.join();
    }

    std::atomic<bool> m_cancelled = false;
    std::atomic<bool> m_release = false;
    std::atomic<int> m_stepsOnMain = 0;
    std::atomic<bool> m_savedOnMain = false;

private:
    std::thread m_thread;
};

TEST(WorkerRegistryTest, QuitCancelsAndWaitsWhileServingBlockingCalls)
{
    RQWorkerRegistry registry;
    FakeWorker first(registry);
    FakeWorker second(registry);
    while (first.m_stepsOnMain < 3 || second.m_stepsOnMain < 3)
        QCoreApplication::processEvents();
    EXPECT_EQ(registry.count(), 2u);

    EXPECT_TRUE(registry.cancelAllAndWait(20000));
    EXPECT_EQ(registry.count(), 0u);
    EXPECT_TRUE(first.m_cancelled && second.m_cancelled);
    EXPECT_TRUE(first.m_savedOnMain && second.m_savedOnMain);

    // Once quitting, a new worker is asked to stop as it registers.
    FakeWorker late(registry);
    EXPECT_TRUE(late.m_cancelled);
    EXPECT_TRUE(registry.cancelAllAndWait(20000));
}

TEST(WorkerRegistryTest, WaitingGivesUpAfterTheTimeOut)
{
    RQWorkerRegistry registry;
    FakeWorker stubborn(registry, false);
    EXPECT_FALSE(registry.cancelAllAndWait(100));
    EXPECT_EQ(registry.count(), 1u);
    EXPECT_GT(stubborn.m_stepsOnMain, 0) << "its calls were served while waiting";
}

TEST(WorkerRegistryTest, RegistrationsEndOnce)
{
    RQWorkerRegistry registry;
    auto a = registry.add(QStringLiteral("a"), {});
    auto b = registry.add(QStringLiteral("b"), {});
    EXPECT_EQ(registry.count(), 2u);
    a = std::move(b); // ends a, carries b
    EXPECT_EQ(registry.count(), 1u);
    EXPECT_FALSE(b.isActive());
    a.reset();
    a.reset();
    EXPECT_EQ(registry.count(), 0u);
    EXPECT_TRUE(registry.cancelAllAndWait(0));
}

} // namespace
