#pragma once

#include <memory>
#include <vector>

class QWidget;
class RQVideoTape;

// What the Burn Disc sheet needs from the application: the window it opens
// on, the catalog's tapes and the selected ones, the application's burning
// flag (quitting is refused while it is set) and the help page.
class RQTapeBurningHost {
public:
    virtual ~RQTapeBurningHost() = default;

    virtual QWidget* mainWindow() const = 0;
    virtual std::vector<std::shared_ptr<RQVideoTape>> allVideoTapes() const = 0;
    virtual std::vector<std::shared_ptr<RQVideoTape>> selectedVideoTapes() const = 0;
    virtual void setBurningMedia(bool burning) = 0;
    virtual void displayBurnWindowHelpPage() {}
};
