/*
 * Follows logged text into the log window before it is loaded, while it is open, after a clear and
 * while it is closed. Appended text reaches the controller on a pass of the event loop, so the
 * tests run a pass between logging and reading the view.
 */
#include "app/shell/RQLogWindowController.h"
#include "catalog/support/RQLogger.h"
#include "tests/support/EventLoop.h"

#include <QPlainTextEdit>
#include <gtest/gtest.h>

#include <memory>

namespace {

QString shownText(RQLogWindowController& controller)
{
    // There is no text view until the window is loaded, and the helper then answers with empty
    // text.
    return controller.logTextView() ? controller.logTextView()->toPlainText() : QString();
}

TEST(LogWindowTest, CollectsTheLogUntilShownThenAppends)
{
    // Logged while no controller exists, yet it must appear in the window, after the start line
    // and ahead of later text.
    RQLogger::appendln(QStringLiteral("before the controller"));
    std::unique_ptr<RQLogWindowController> controller(RQWindowController::create<RQLogWindowController>());
    RQLogger::appendln(QStringLiteral("first"));
    rqtest::endPass();
    RQLogger::appendln(QStringLiteral("second"));
    rqtest::endPass();
    // Collecting text must not load the window by itself.
    EXPECT_FALSE(controller->isWindowLoaded());
    EXPECT_EQ(controller->logTextView(), nullptr);

    controller->showWindow();
    ASSERT_TRUE(controller->isWindowLoaded());
    const QString text = shownText(*controller);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Logging started "))) << text.toStdString();
    EXPECT_FALSE(text.section(QLatin1Char('\n'), 0, 0).contains(QStringLiteral("before the controller")))
        << "the start line ends before the first logged text";
    const qsizetype before = text.indexOf(QStringLiteral("before the controller"));
    const qsizetype first = text.indexOf(QStringLiteral("first"));
    const qsizetype second = text.indexOf(QStringLiteral("second"));
    // indexOf gives -1 for missing text. As before must exceed 0 and each position the one ahead
    // of it, the chain proves that all three are present and in order.
    EXPECT_TRUE(before > 0 && before < first && first < second) << text.toStdString();

    RQLogger::appendln(QStringLiteral("third"));
    rqtest::endPass();
    EXPECT_TRUE(shownText(*controller).endsWith(QStringLiteral("third\n")));
}

TEST(LogWindowTest, ClearEmptiesTheViewAndLaterTextFollows)
{
    std::unique_ptr<RQLogWindowController> controller(RQWindowController::create<RQLogWindowController>());
    controller->showWindow();
    // Lets waiting text arrive before the clear, as it would otherwise show up in the emptied
    // view.
    rqtest::endPass();
    controller->clear();
    EXPECT_TRUE(shownText(*controller).isEmpty());

    RQLogger::appendln(QStringLiteral("after clear"));
    rqtest::endPass();
    EXPECT_TRUE(shownText(*controller).endsWith(QStringLiteral("after clear\n")));
    EXPECT_FALSE(shownText(*controller).contains(QStringLiteral("Logging started")));
}

TEST(LogWindowTest, ReopeningShowsTheSameViewWithEverythingInBetween)
{
    std::unique_ptr<RQLogWindowController> controller(RQWindowController::create<RQLogWindowController>());
    controller->showWindow();
    QPlainTextEdit* view = controller->logTextView();
    // Closing keeps the view and its text, and the controller goes on collecting.
    controller->window()->close();
    RQLogger::appendln(QStringLiteral("while closed"));
    rqtest::endPass();

    controller->showWindow();
    EXPECT_EQ(controller->logTextView(), view);
    EXPECT_TRUE(controller->window()->isVisible());
    EXPECT_TRUE(shownText(*controller).contains(QStringLiteral("while closed")));
}

} // namespace
