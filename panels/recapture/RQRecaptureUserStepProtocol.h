#pragma once

#include <QString>

// A step the user carries out by hand.
class RQRecaptureUserStepProtocol {
public:
    virtual ~RQRecaptureUserStepProtocol() = default;
    virtual QString messageToDisplayToUser() const = 0;
};
