#pragma once

class RQVideoClip;
class RQVideoClipContainer;

// The questions a container's search puts to the search criteria (the
// search field's criteria implement it).
class RQClipSearchMatching {
public:
    virtual ~RQClipSearchMatching() = default;

    // A matching container contributes all its clips to the result.
    virtual bool clipContainerMatches(const RQVideoClipContainer& container) const = 0;
    virtual bool videoClipMatches(const RQVideoClip& clip) const = 0;
};
