#pragma once

// The initial set-up window as the application delegate sees it at launch.
class RQInitialSetup {
public:
    virtual ~RQInitialSetup() = default;
    virtual bool shouldDisplaySetupWindow() = 0;
    virtual void displaySetupWindow() = 0;
};
