/*
 * Exercises the handover of file paths from a later launch to the instance already running,
 * through a local socket. One object listens and emits filesReceived, while another sends and
 * waits for the answer. The listener answers only while its event loop runs, so the tests keep
 * processing events while a client waits.
 */
#include "app/shell/RQSingleInstance.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <thread>

namespace {

class SingleInstanceTest : public ::testing::Test {
protected:
    // A path in a folder of the test's own, so that tests cannot reach one another's listener.
    QString serverName() const { return folder.filePath(QStringLiteral("instance.socket")); }
    QTemporaryDir folder;
};

TEST_F(SingleInstanceTest, FirstLaunchFindsNobodyAndServesTheNext)
{
    RQSingleInstance first(serverName());
    // The order of a launch: ask for a running instance first, and listen only when none answers.
    EXPECT_FALSE(first.sendToRunningInstance({QStringLiteral("/a.reelquill")}, 300));
    ASSERT_TRUE(first.listen());
    QSignalSpy received(&first, &RQSingleInstance::filesReceived);

    // The second launch runs in a process of its own; a thread plays it here,
    // so this side's event loop keeps serving while the client waits.
    QStringList paths = {QStringLiteral("/tapes/clip_00000001.reelquill"),
                         QStringLiteral("/tapes/clip ü.reelquill")};
    // Written by the client thread and read only after join(), so it needs no lock.
    bool taken = false;
    std::thread second([&] { taken = RQSingleInstance(serverName()).sendToRunningInstance(paths, 3000); });
    while (received.isEmpty())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    second.join();
    EXPECT_TRUE(taken);
    // Taking the entry empties the spy again, which the next wait loop relies on. The second path
    // also checks that a letter outside ASCII arrives intact.
    EXPECT_EQ(received.takeFirst().at(0).toStringList(), paths);

    // A launch without files asks the running one to come forward.
    std::thread third([&] { taken = RQSingleInstance(serverName()).sendToRunningInstance({}, 3000); });
    while (received.isEmpty())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    third.join();
    EXPECT_TRUE(taken);
    EXPECT_TRUE(received.takeFirst().at(0).toStringList().isEmpty());
}

TEST_F(SingleInstanceTest, StaleSocketOfACrashedRunIsReplaced)
{
    // A crash leaves the socket's file behind with nobody listening on it.
    QFile leftover(serverName());
    // An ordinary file stands in the socket's place. Connecting to it fails, and listen() has to
    // get it out of the way to succeed.
    leftover.open(QIODevice::WriteOnly);
    leftover.close();
    RQSingleInstance next(serverName());
    EXPECT_FALSE(next.sendToRunningInstance({}, 300));
    EXPECT_TRUE(next.listen());
}

TEST_F(SingleInstanceTest, MalformedOrOversizedRequestsAreDropped)
{
    RQSingleInstance running(serverName());
    ASSERT_TRUE(running.listen());
    QSignalSpy received(&running, &RQSingleInstance::filesReceived);

    // The first request holds a path that is not absolute; the second exceeds the size limit by 10
    // bytes and never ends its line.
    const QByteArray requests[] = {
        QByteArray("relative/path.reelquill\n\n"),
        QByteArray(RQSingleInstance::kMaxRequestBytes + 10, 'a'),
    };
    for (const QByteArray& request : requests) {
        QLocalSocket socket;
        socket.connectToServer(serverName());
        ASSERT_TRUE(socket.waitForConnected(1000));
        socket.write(request);
        socket.flush();
        // Both ends live in this thread, so the listener gets a turn between the client's short
        // waits. The loop stops once the connection is closed, or after 50 rounds, at most about a
        // second.
        for (int i = 0; i < 50 && socket.state() == QLocalSocket::ConnectedState; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            socket.waitForReadyRead(10);
        }
        EXPECT_FALSE(socket.readAll().startsWith("OK"));
        EXPECT_NE(socket.state(), QLocalSocket::ConnectedState);
    }
    EXPECT_TRUE(received.isEmpty());
}

} // namespace
