#include "platform/MainThread.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

namespace {

// Work handed to the main thread runs there, and what it throws comes back
// to the worker that asked, not into the main thread's event loop.
TEST(MainThread, WorkRunsThereAndItsFailureReturnsToTheCaller)
{
    std::atomic<bool> done{false};
    QThread* ranOn = nullptr;
    QString caught;
    std::thread worker([&] {
        platform::onMainThread([&] { ranOn = QThread::currentThread(); });
        try {
            platform::onMainThread([] { throw std::runtime_error("no room on the disk"); });
        } catch (const std::runtime_error& error) {
            caught = QString::fromUtf8(error.what());
        }
        done = true;
    });
    EXPECT_TRUE(rqtest::waitFor([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(ranOn, QCoreApplication::instance()->thread());
    EXPECT_EQ(caught, QStringLiteral("no room on the disk"));

    // On the main thread the work runs at once.
    bool ranNow = false;
    platform::onMainThread([&] { ranNow = true; });
    EXPECT_TRUE(ranNow);
}

} // namespace
