/*
 * Lets a test swap single parts of the real window controller for its own functions. Each override
 * looks at its std::function when it is called and falls back to the base class if that is empty,
 * so the functions for parts made during setup must be assigned before init().
 */
#pragma once

#include "app/cliparea/RQClipAreaControllers.h"
#include "app/outline/RQOutline.h"
#include "app/shell/MainWindowController.h"

#include <functional>
#include <memory>

// A main window controller whose parts and forwarded gestures a test may
// replace; each empty function leaves the real one in place.
class TestMainWindowController : public MainWindowController {
public:
    // Receives the controller being built, so the factory can connect the outline's notices to it.
    std::function<std::unique_ptr<RQOutline>(MainWindowController& owner)> outlineFactory;
    std::function<RQClipAreaControllers()> clipAreaFactory;
    std::function<void()> toolbarSetup;
    // The returned value becomes the result of deleteSelectedOutlineItem(), and the base class is
    // not asked as well.
    std::function<bool()> deleteOutlineItem;
    std::function<void()> smartGroupEdit;
    // A function that returns null means "no inspector"; the fallback depends on whether a
    // function is set, not on what it returns.
    std::function<RQInspector*()> inspectorLookup;

    bool deleteSelectedOutlineItem() override
    {
        return deleteOutlineItem ? deleteOutlineItem() : MainWindowController::deleteSelectedOutlineItem();
    }
    void editSmartGroup() override
    {
        if (smartGroupEdit)
            smartGroupEdit();
        else
            MainWindowController::editSmartGroup();
    }

protected:
    std::unique_ptr<RQOutline> makeOutline() override
    {
        return outlineFactory ? outlineFactory(*this) : MainWindowController::makeOutline();
    }
    RQClipAreaControllers makeClipAreaControllers() override
    {
        return clipAreaFactory ? clipAreaFactory() : MainWindowController::makeClipAreaControllers();
    }
    RQInspector* existingInspector() const override
    {
        return inspectorLookup ? inspectorLookup() : MainWindowController::existingInspector();
    }
    void setupToolbar() override
    {
        if (toolbarSetup)
            toolbarSetup();
        else
            MainWindowController::setupToolbar();
    }
};
