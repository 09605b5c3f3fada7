#pragma once

#include "KQ/DVDevice.h"

// The backend when no camera bus is available: nothing is ever bound.
class KQNoDVDevice : public DVDevice {
public:
    bool bind() override { return false; }
    void unbind() override {}
    bool isBound() const override { return false; }
    int transaction(const QByteArray&, QByteArray&) override { return NoCamera; }
    bool startStream() override { return false; }
    void stopStream() override {}
    bool takeFrames(std::vector<QByteArray>&) override { return true; }
};
