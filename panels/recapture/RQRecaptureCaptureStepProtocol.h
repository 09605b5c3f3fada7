#pragma once

// A step that captures from the camera.
class RQRecaptureCaptureStepProtocol {
public:
    virtual ~RQRecaptureCaptureStepProtocol() = default;
    virtual bool breakOnDVStartStops() const = 0;
};
