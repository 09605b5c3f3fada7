#include "panels/RQPanelHelp.h"

std::function<void()>& RQPanelHelp::displayNewTapeHelpPage()
{
    static std::function<void()> page;
    return page;
}

std::function<void()>& RQPanelHelp::displayNewGroupHelpPage()
{
    static std::function<void()> page;
    return page;
}

std::function<void()>& RQPanelHelp::displayImportHelpPage()
{
    static std::function<void()> page;
    return page;
}

std::function<void()>& RQPanelHelp::displaySmartGroupEditHelpPage()
{
    static std::function<void()> page;
    return page;
}
