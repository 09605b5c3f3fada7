#pragma once

#include <QString>
#include <QVariantMap>

class KQGrabberController;
struct KQGrabberState;

// The capture window's side of the grabber controller; main thread only.
class KQGrabberControllerDelegate {
public:
    virtual ~KQGrabberControllerDelegate() = default;
    virtual void avcConnected(KQGrabberController& controller) = 0;
    virtual void avcDisconnected(KQGrabberController& controller) = 0;
    // The final path of the next file; path is empty for a recording's first
    // file, else the file just finished or a name found taken.
    virtual QString grabberNewFile(KQGrabberController& controller, const QString& path) = 0;
    virtual void grabberFinishedWithFile(KQGrabberController& controller, const QString& path,
                                         const QVariantMap& fileInfo) = 0;
    // The grabber stopped; path is empty when nothing was being recorded.
    virtual void grabberFinished(KQGrabberController& controller, const QString& path,
                                 const QVariantMap& fileInfo) = 0;
    // A clip could not be written or named; the recording has ended. path is
    // where the frames written so far were kept (empty when none were).
    virtual void grabberFailedWithFile(KQGrabberController& controller, const QString& path,
                                       const QString& reason) = 0;
    virtual void updateState(KQGrabberController& controller, const KQGrabberState& state) = 0;
};
