#pragma once

#include <QString>

// An object that announces its changes under one notice name. An empty name
// means it announces nothing.
class RQChangePostingObject {
public:
    virtual ~RQChangePostingObject() = default;
    virtual void didChange() = 0;
    virtual QString didChangeNotificationName() const = 0;
};
