#pragma once

#include <functional>

// The help pages the sheets' help buttons open. Each is empty (the button
// does nothing) until the help book provides the page.
struct RQPanelHelp {
    static std::function<void()>& displayNewTapeHelpPage();
    static std::function<void()>& displayNewGroupHelpPage();
    static std::function<void()>& displayImportHelpPage();
    static std::function<void()>& displaySmartGroupEditHelpPage();
    // Runs the page when one is set.
    static void show(const std::function<void()>& page)
    {
        if (page)
            page();
    }
};
