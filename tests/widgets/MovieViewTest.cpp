/*
 * Checks how a movie view turns keys into steps and play rates, first through static functions
 * that need no view, then with key events sent to a view holding a generated DV movie. Each frame
 * of that movie carries its number in the picture, so a test can compare the frame the player
 * reports with the one really shown. The shuttle test also changes two shared user defaults and
 * removes them again, so that other tests start from the built-in values.
 */
#include "platform/UserDefaults.h"
#include "tests/support/dv/NumberedMovie.h"
#include "widgets/RQMovieView.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>

extern "C" {
#include <libavutil/log.h>
}

using Command = RQMovieView::KeyCommand;
using rqtest::NumberedMovie;

namespace {

TEST(MovieViewKeys, ArrowsStepByModifierAndOtherKeysShuttle)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        RQMovieView::KeyAction action;
    };
    const Qt::KeyboardModifiers none, shift = Qt::ShiftModifier, option = Qt::AltModifier;
    // The modifiers multiply: shift gives 10, option 30, both together 300, and the left arrow
    // turns the sign. The keypad flag, which macOS sets for arrow keys, must make no difference.
    const Case cases[] = {
        {Qt::Key_Right, none, {Command::Step, 1}},
        {Qt::Key_Right, shift, {Command::Step, 10}},
        {Qt::Key_Right, option, {Command::Step, 30}},
        {Qt::Key_Right, shift | option, {Command::Step, 300}},
        {Qt::Key_Left, none, {Command::Step, -1}},
        {Qt::Key_Left, shift | option | Qt::KeypadModifier, {Command::Step, -300}},
        {Qt::Key_Home, none, {Command::Beginning, 0}},
        {Qt::Key_End, none, {Command::End, 0}},
        {Qt::Key_K, none, {Command::Stop, 0}},
        {Qt::Key_J, none, {Command::Reverse, 0}},
        {Qt::Key_L, none, {Command::Forward, 0}},
        {Qt::Key_Space, none, {Command::None, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RQMovieView::actionForKey(c.key, c.modifiers), c.action) << c.key << " " << c.modifiers;
}

TEST(MovieViewKeys, DefaultsAreReadFromTheirTexts)
{
    // A missing text gives the built-in 0.25, a negative number loses its sign, and a text that is
    // no number gives 0.
    EXPECT_FLOAT_EQ(RQMovieView::rateDeltaFromText(std::nullopt), 0.25f);
    EXPECT_FLOAT_EQ(RQMovieView::rateDeltaFromText(QStringLiteral("-0.5")), 0.5f);
    EXPECT_FLOAT_EQ(RQMovieView::rateDeltaFromText(QStringLiteral("fast")), 0.0f);
    EXPECT_TRUE(RQMovieView::firstJLFromText(std::nullopt));
    EXPECT_TRUE(RQMovieView::firstJLFromText(QStringLiteral("YES")));
    EXPECT_TRUE(RQMovieView::firstJLFromText(QStringLiteral("Y")));
    // Case matters, and a text that is present but empty is false, unlike a missing one.
    for (const char* no : {"yes", "no", "1", "NO", ""})
        EXPECT_FALSE(RQMovieView::firstJLFromText(QString::fromLatin1(no))) << no;
}

// The view as a user drives it, on a 40-frame DV movie.
class MovieViewKeyboard : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Keeps FFmpeg's warnings out of the test output.
        av_log_set_level(AV_LOG_ERROR);
        NumberedMovie movie;
        // The steps in the first test add up to 341, so the movie must be longer than that.
        movie.frames = 400;
        movie.writeRawDV(dir.filePath(QStringLiteral("m.dv")));
        view.setMovie(RQMovie::open(dir.filePath(QStringLiteral("m.dv"))));
        view.resize(360, 300);
    }
    void key(int k, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(&view, Qt::Key(k), modifiers); }
    // Presses one key per letter and notes the rate after each; a letter other than J or K counts
    // as L. The pause at the end lets the next sequence start from a standstill.
    std::vector<float> shuttle(const QString& keys)
    {
        std::vector<float> rates;
        for (QChar c : keys) {
            key(c == QLatin1Char('J') ? Qt::Key_J : c == QLatin1Char('K') ? Qt::Key_K : Qt::Key_L);
            rates.push_back(view.rate());
        }
        view.pause();
        return rates;
    }

    // Declared before the view and so destroyed after it: the file stays in place while the view
    // has the movie open.
    QTemporaryDir dir;
    RQMovieView view;
};

TEST_F(MovieViewKeyboard, ArrowKeysStepExactlyAndShowTheFrame)
{
    key(Qt::Key_Right);
    key(Qt::Key_Right, Qt::ShiftModifier);
    key(Qt::Key_Right, Qt::AltModifier);
    key(Qt::Key_Right, Qt::ShiftModifier | Qt::AltModifier);
    // From frame 0: 1 + 10 + 30 + 300 = 341.
    EXPECT_EQ(view.player().currentFrame(), 341);
    EXPECT_EQ(NumberedMovie::numberIn(view.currentImage()), 341);
    key(Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(NumberedMovie::numberIn(view.currentImage()), 311);
    key(Qt::Key_End);
    // Frames count from 0, so the last of 400 is 399.
    EXPECT_EQ(view.player().currentFrame(), 399);
    key(Qt::Key_Home);
    EXPECT_EQ(view.player().currentFrame(), 0);
}

TEST_F(MovieViewKeyboard, JKLShuttleUnderBothDefaults)
{
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    // Values left over from elsewhere would change the rates expected below.
    defaults.removeObjectForKey(QStringLiteral("MoviePlayRateDelta"));
    defaults.removeObjectForKey(QStringLiteral("FirstJLPlaysFullRate"));
    // From a standstill L plays at full rate, and each further L adds 0.25.
    EXPECT_EQ(shuttle(QStringLiteral("LLL")), (std::vector<float>{1.0f, 1.25f, 1.5f}));
    EXPECT_EQ(shuttle(QStringLiteral("LJJJJJ")), (std::vector<float>{1.0f, 0.75f, 0.5f, 0.25f, 0.0f, -1.0f}))
        << "a rate stepped to 0 is stopped, so the next J starts backward at full speed";
    EXPECT_EQ(shuttle(QStringLiteral("KJK")), (std::vector<float>{0.0f, -1.0f, 0.0f}));

    // Read once: a second view sees the new texts.
    defaults.setString(QStringLiteral("0.5"), QStringLiteral("MoviePlayRateDelta"));
    // Now the first key starts at one delta instead of full rate: L gives 0.5, a second L 1.0, and
    // J after a stop -0.5.
    defaults.setString(QStringLiteral("no"), QStringLiteral("FirstJLPlaysFullRate"));
    RQMovieView second;
    second.setMovie(view.movie());
    QTest::keyClick(&second, Qt::Key_L);
    QTest::keyClick(&second, Qt::Key_L);
    EXPECT_FLOAT_EQ(second.rate(), 1.0f);
    QTest::keyClick(&second, Qt::Key_K);
    QTest::keyClick(&second, Qt::Key_J);
    EXPECT_FLOAT_EQ(second.rate(), -0.5f);
    defaults.removeObjectForKey(QStringLiteral("MoviePlayRateDelta"));
    defaults.removeObjectForKey(QStringLiteral("FirstJLPlaysFullRate"));
}

} // namespace
