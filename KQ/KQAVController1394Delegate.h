#pragma once

class KQAVController1394;

// Hears the camera controller bind and lose its camera; called on the main
// thread on a later pass than the event that caused it.
class KQAVController1394Delegate {
public:
    virtual ~KQAVController1394Delegate() = default;
    virtual void avcDidConnect(KQAVController1394& controller) = 0;
    virtual void avcDidDisconnect(KQAVController1394& controller) = 0;
};
