#pragma once

// What quitting asks of the capture window.
class RQCaptureWindowState {
public:
    virtual ~RQCaptureWindowState() = default;
    virtual bool isWindowVisible() const = 0;
    // The camera plays or a capture runs.
    virtual bool isImportingOrPlaying() const = 0;
    // Captured clips wait to be handed to their tape.
    virtual bool didCaptureClips() const = 0;
    virtual void showWindowAndMakeKey() = 0;
    // The session ends: the grab stops and the captured clips join their tape.
    virtual void endCaptureAndSaveClips() = 0;
};
