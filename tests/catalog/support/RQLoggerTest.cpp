/*
 * Follows texts from RQLogger::appendln to the registered listeners. Texts are held until the end
 * of an event loop pass and then delivered together as one block on the main thread, whichever
 * thread logged them. The logger is static and keeps its earlier texts for listeners that register
 * late, so a test can receive texts logged by the tests before it. For that reason the tests clear
 * the blocks first or search for their own words. rqtest::endPass() stands for the end of a pass.
 */
#include "catalog/support/RQLogger.h"
#include "catalog/support/RQNSLogLogger.h"
#include "tests/catalog/LogCapture.h"
#include "tests/support/EventLoop.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

TEST(RQLogger, LinesOfOnePassArriveAsOneTimeStampedBlock)
{
    LogCapture capture;
    rqtest::endPass();
    // Registering brings a "Logging started" block and perhaps older texts. Both are flushed by
    // the pass above and removed, so that the count of blocks below concerns this test alone.
    capture.listener->blocks.clear();

    RQLogger::appendln(QStringLiteral("first"));
    RQLogger::appendln(QStringLiteral("second"));
    RQLogger::appendln(QStringLiteral("third"));
    EXPECT_TRUE(capture.listener->blocks.isEmpty()) << "delivered before the end of the pass";
    rqtest::endPass();

    ASSERT_EQ(capture.listener->blocks.size(), 1);
    const QStringList lines = capture.listener->blocks.first().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    const QRegularExpression stamped(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d [+-]\\d{4}: (\\w+)$"));
    const QStringList words{"first", "second", "third"};
    for (int i = 0; i < 3; ++i) {
        const auto match = stamped.match(lines[i]);
        ASSERT_TRUE(match.hasMatch()) << lines[i].toStdString();
        EXPECT_EQ(match.captured(1), words[i]);
    }
}

TEST(RQLogger, LateListenerGetsLoggingStartedThenEverythingSoFar)
{
    RQLogger::appendln(QStringLiteral("before anyone listened"));
    rqtest::endPass();

    LogCapture capture;
    // No pass has ended since registration, so the first block must have been delivered during it.
    // The older texts follow with the next pass, as a second block.
    ASSERT_FALSE(capture.listener->blocks.isEmpty());
    EXPECT_EQ(capture.listener->blocks.first(),
              QStringLiteral("Logging started ") + RQLogger::dateDescription(RQLogger::startDate()));
    rqtest::endPass();
    ASSERT_EQ(capture.listener->blocks.size(), 2);
    EXPECT_TRUE(capture.listener->blocks[1].contains("before anyone listened"));
}

TEST(RQLogger, DisabledLoggingDropsTexts)
{
    LogCapture capture;
    RQLogger::setLoggingEnabled(false);
    RQLogger::appendln(QStringLiteral("dropped"));
    // The switch is tested when a text is appended, so "dropped" is lost for good and does not
    // return here. Logging must be on again for the tests that follow.
    RQLogger::setLoggingEnabled(true);
    RQLogger::appendln(QStringLiteral("kept"));
    rqtest::endPass();
    EXPECT_FALSE(capture.all().contains("dropped"));
    EXPECT_TRUE(capture.all().contains("kept"));
}

TEST(RQLogger, TextsLoggedOnWorkersReachListenersOnTheMainThread)
{
    LogCapture capture;
    QList<QThread*> workers;
    for (int t = 0; t < 4; ++t) {
        // t is captured by value, as the loop variable changes while the thread runs.
        workers.append(QThread::create([t] {
            for (int i = 0; i < 200; ++i)
                RQLogger::appendln(QStringLiteral("worker %1 line %2").arg(t).arg(i));
        }));
        workers.last()->start();
    }
    for (QThread* worker : workers) {
        worker->wait();
        delete worker;
    }
    QElapsedTimer timer;
    timer.start();
    // 4 workers × 200 lines make 800. Delivery needs passes of the main thread, so the loop runs
    // them until the texts are in or 5 seconds have gone.
    while (capture.all().count("line") < 800 && timer.elapsed() < 5000)
        rqtest::endPass();

    EXPECT_EQ(capture.all().count(QStringLiteral(" line ")), 800);
    EXPECT_TRUE(capture.all().contains("worker 3 line 199\n"));
    EXPECT_TRUE(capture.listener->onMainThreadOnly);
}

namespace {
// A Qt message handler is a plain function without captured state, so the lines are collected in a
// file-level list.
QStringList consoleLines;
void captureConsole(QtMsgType, const QMessageLogContext&, const QString& message)
{
    consoleLines.append(message);
}
} // namespace

TEST(RQNSLogLogger, WritesTextsWithPercentSignsUnchanged)
{
    // Installed before the console logger is created, because the "Logging started" line is
    // written on registration.
    const auto previous = qInstallMessageHandler(captureConsole);
    auto console = RQNSLogLogger::create();
    // The percent sequences would be altered or misread if the text were used as a format string.
    RQLogger::appendln(QStringLiteral("100% of %@ and %d done"));
    rqtest::endPass();
    RQLogger::unregisterForLogging(console);
    qInstallMessageHandler(previous);

    // Texts of earlier tests may stand between the opening line and this test's own, so just the
    // first and the last are examined.
    ASSERT_GE(consoleLines.size(), 2);
    EXPECT_TRUE(consoleLines.first().startsWith("Logging started "));
    EXPECT_TRUE(consoleLines.last().endsWith(": 100% of %@ and %d done"))
        << consoleLines.last().toStdString();
}
