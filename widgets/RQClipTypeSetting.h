#pragma once

#include <memory>
#include <vector>

class RQVideoSource;

// The sheet that asks for the clip type of tapes whose clips have none, as
// the application delegate sees it at launch.
class RQClipTypeSetting {
public:
    virtual ~RQClipTypeSetting() = default;
    virtual void
    setVideoSourcesWithoutClipTypes(const std::vector<std::shared_ptr<RQVideoSource>>& tapes) = 0;
    virtual void displaySheet() = 0;
};
