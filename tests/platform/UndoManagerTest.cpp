#include "platform/UndoManager.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <thread>

using platform::UndoManager;

namespace {

// A value whose setter registers its own inverse, as model setters do.
struct Cell : platform::Object {
    UndoManager* undo = nullptr;
    int value = 0;
    explicit Cell(UndoManager* manager) : undo(manager) {}
    void set(int next)
    {
        const int previous = value;
        auto self = std::static_pointer_cast<Cell>(shared_from_this());
        undo->registerUndo(self, [self, previous] { self->set(previous); });
        value = next;
    }
};

struct UndoTest : ::testing::Test {
    UndoManager manager;
    std::shared_ptr<Cell> a = std::make_shared<Cell>(&manager);
    std::shared_ptr<Cell> b = std::make_shared<Cell>(&manager);
    std::pair<int, int> state() const { return {a->value, b->value}; }
};

} // namespace

TEST_F(UndoTest, UndoWalksBackToTheStartAndRedoForwardToTheEnd)
{
    std::vector<std::pair<int, int>> states{state()};
    a->set(1);
    manager.setActionName(QStringLiteral("Edit A"));
    rqtest::endPass();
    states.push_back(state());
    a->set(2);
    b->set(5); // same pass: one step with the edit of a
    rqtest::endPass();
    states.push_back(state());
    b->set(6);
    rqtest::endPass();
    states.push_back(state());

    for (size_t i = states.size() - 1; i > 0; --i) {
        ASSERT_TRUE(manager.canUndo());
        manager.undo();
        EXPECT_EQ(state(), states[i - 1]) << "after undo to step " << i - 1;
    }
    EXPECT_FALSE(manager.canUndo());
    for (size_t i = 1; i < states.size(); ++i) {
        ASSERT_TRUE(manager.canRedo());
        manager.redo();
        EXPECT_EQ(state(), states[i]) << "after redo to step " << i;
    }
    EXPECT_FALSE(manager.canRedo());
    manager.undo();
    manager.undo();
    manager.undo();
    EXPECT_EQ(state(), states[0]); // the redone steps undo again
}

TEST_F(UndoTest, NewEditClearsRedoButUndoRedoDoNot)
{
    a->set(1);
    rqtest::endPass();
    a->set(2);
    rqtest::endPass();
    manager.undo();
    EXPECT_TRUE(manager.canRedo());
    manager.undo();
    EXPECT_TRUE(manager.canRedo());
    manager.redo();
    EXPECT_TRUE(manager.canRedo());
    b->set(7);
    EXPECT_FALSE(manager.canRedo());
}

TEST_F(UndoTest, KeepsOnlyTheNewestLevels)
{
    manager.setLevelsOfUndo(10);
    for (int i = 1; i <= 12; ++i) {
        a->set(i);
        rqtest::endPass();
    }
    int undos = 0;
    while (manager.canUndo()) {
        manager.undo();
        ++undos;
    }
    EXPECT_EQ(undos, 10);
    EXPECT_EQ(a->value, 2);
}

TEST_F(UndoTest, UndoNestedGroupRollsBackOnlyTheFailedEdit)
{
    for (bool closedFirst : {true, false}) {
        SCOPED_TRACE(closedFirst ? "closed, then rolled back" : "rolled back while open");
        manager.removeAllActions();
        a->set(1);
        rqtest::endPass();

        b->set(3); // an earlier edit of the same pass stays
        manager.beginUndoGrouping();
        a->set(10);
        b->set(20);
        if (closedFirst)
            manager.endUndoGrouping();
        manager.undoNestedGroup();
        EXPECT_EQ(state(), std::make_pair(1, 3));
        rqtest::endPass();
        EXPECT_EQ(manager.groupingLevel(), 0);

        EXPECT_FALSE(manager.canRedo());
        manager.undo();
        EXPECT_EQ(state(), std::make_pair(1, 0));
        manager.undo();
        EXPECT_EQ(state(), std::make_pair(0, 0));
        EXPECT_FALSE(manager.canUndo());
    }
}

TEST_F(UndoTest, UndoNestedGroupIgnoresAnEmptyGroup)
{
    a->set(1);
    manager.beginUndoGrouping();
    manager.endUndoGrouping();
    manager.undoNestedGroup();
    EXPECT_EQ(a->value, 1);
    rqtest::endPass();
    EXPECT_TRUE(manager.canUndo());
}

TEST_F(UndoTest, RemovingATargetDropsItsActionsAndGroupsLeftEmpty)
{
    a->set(1);
    rqtest::endPass();
    a->set(2);
    b->set(5);
    rqtest::endPass();
    b->set(6); // still in the open group of this pass

    manager.removeAllActionsWithTarget(b);
    manager.undo();
    EXPECT_EQ(state(), std::make_pair(1, 6));
    manager.undo();
    EXPECT_EQ(state(), std::make_pair(0, 6));
    EXPECT_FALSE(manager.canUndo());

    manager.redo();
    manager.redo();
    EXPECT_EQ(state(), std::make_pair(2, 6));
    manager.removeAllActionsWithTarget(a);
    EXPECT_FALSE(manager.canUndo());
    EXPECT_FALSE(manager.canRedo());
}

TEST_F(UndoTest, MenuTitlesNameTheNextStep)
{
    EXPECT_EQ(manager.undoMenuItemTitle(), QStringLiteral("Undo"));
    a->set(1);
    manager.setActionName(QStringLiteral("Set Name"));
    EXPECT_EQ(manager.undoMenuItemTitle(), QStringLiteral("Undo Set Name"));
    rqtest::endPass();
    a->set(2);
    rqtest::endPass();
    EXPECT_EQ(manager.undoMenuItemTitle(), QStringLiteral("Undo"));

    manager.undo();
    EXPECT_EQ(manager.undoMenuItemTitle(), QStringLiteral("Undo Set Name"));
    EXPECT_EQ(manager.redoMenuItemTitle(), QStringLiteral("Redo"));
    manager.undo();
    EXPECT_EQ(manager.redoMenuItemTitle(), QStringLiteral("Redo Set Name"));
    EXPECT_EQ(manager.undoMenuItemTitle(), QStringLiteral("Undo"));
}

TEST_F(UndoTest, AStepKeepsItsNameWhenItsInverseEditsNameThemselves)
{
    // A setter that names its own step, as the model's setters do.
    auto named = [this](int next) {
        a->set(next);
        manager.setActionName(QStringLiteral("Value Change"));
    };
    auto self = a;
    named(1);
    manager.registerUndo(self, [named] { named(0); });
    manager.setActionName(QStringLiteral("New Thing"));
    rqtest::endPass();
    manager.undo();
    EXPECT_EQ(manager.redoMenuItemTitle(), QStringLiteral("Redo New Thing"));
    manager.redo();
    EXPECT_EQ(manager.undoMenuItemTitle(), QStringLiteral("Undo New Thing"));
}

TEST_F(UndoTest, StateChangesAreAnnouncedOncePerPass)
{
    int announced = 0;
    manager.setStateChangedHandler([&] { ++announced; });
    a->set(1);
    b->set(1);
    manager.setActionName(QStringLiteral("Set Both"));
    EXPECT_EQ(announced, 0) << "at the end of the pass, not during the edit";
    rqtest::endPass();
    EXPECT_EQ(announced, 1);
    rqtest::endPass();
    EXPECT_EQ(announced, 1) << "a pass without changes announces nothing";

    for (auto step : {&UndoManager::undo, &UndoManager::redo, &UndoManager::removeAllActions}) {
        const int before = announced;
        (manager.*step)();
        rqtest::endPass();
        EXPECT_EQ(announced, before + 1);
    }
    manager.setStateChangedHandler(nullptr);
    a->set(2);
    rqtest::endPass();
    EXPECT_EQ(announced, 4);
}

TEST_F(UndoTest, RegistrationIsIgnoredWhenDisabledOrOffTheMainThread)
{
    manager.disableUndoRegistration();
    manager.disableUndoRegistration();
    manager.enableUndoRegistration();
    a->set(1);
    EXPECT_FALSE(manager.isUndoRegistrationEnabled());
    manager.enableUndoRegistration();
    EXPECT_TRUE(manager.isUndoRegistrationEnabled());

    std::thread worker([&] { a->set(2); });
    worker.join();
    rqtest::endPass();
    EXPECT_FALSE(manager.canUndo());
}
