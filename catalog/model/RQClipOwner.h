#pragma once

#include <memory>

class RQClipKeywordSource;
class RQVideoClip;

// What a clip needs from the tape that owns it. The clip keeps only a weak
// back link; the tape sets it when it adopts the clip and clears it when the
// clip leaves. A concrete tape derives from platform::Object as well, so the
// clip can archive the link as a conditional object reference.
class RQClipOwner {
public:
    virtual ~RQClipOwner() = default;

    // Tapes on read-only (removable) volumes refuse every edit of their clips.
    virtual bool isEditable() const = 0;
    // Whether a recording date that came from DV footage may still be edited
    // (a property of the tape's kind).
    virtual bool clipDateRecordedIsEditable() const = 0;
    // Start of the clip on the tape, in seconds (0 for the first clip).
    virtual float secondsFromBeginningOfTape(const RQVideoClip& clip) = 0;
    // The keyword store of the tape's catalog; null when there is none.
    virtual std::shared_ptr<RQClipKeywordSource> keywordSource() = 0;
};
