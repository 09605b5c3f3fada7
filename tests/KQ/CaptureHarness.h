#pragma once

#include "KQ/KQGrabberController.h"
#include "KQ/KQGrabberControllerDelegate.h"
#include "KQ/KQGrabberDisplay.h"
#include "KQ/KQSequenceGrabber.h"
#include "KQ/KQVirtualDVDevice.h"
#include "tests/support/dv/DVFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace kqtest {

// A frame with an AAUX source pack in its first audio block: SMP 0 is 48 kHz, 2 is 32 kHz.
inline void setSampleType(QByteArray& frame, int smp)
{
    frame[483] = char(0x50);
    frame[487] = char(smp << 3);
}

// A preview view that only remembers what it was told.
class RecordingDisplay : public KQGrabberDisplay {
public:
    QSize previewSize() const override { return {160, 120}; }
    void setGWorld(const QImage* gworld) override
    {
        attached = gworld;
        dirty = true;
    }
    void cacheLastFrame() override
    {
        kept = attached ? attached->copy() : QImage();
        dirty = true;
    }
    bool needsDisplay() const override { return dirty; }
    void setNeedsDisplay() override { dirty = true; }

    const QImage* attached = nullptr;
    QImage kept;
    bool dirty = false;
};

struct FinishedFile {
    QString path;
    QVariantMap info;
    bool byStop = false;
};

// The capture window's side: hands out "Clip NN.dv" in a temporary folder
// and keeps every report.
class RecordingDelegate : public KQGrabberControllerDelegate {
public:
    void avcConnected(KQGrabberController&) override { ++connects; }
    void avcDisconnected(KQGrabberController&) override { ++disconnects; }
    QString grabberNewFile(KQGrabberController&, const QString&) override
    {
        return QDir(folder.path())
            .filePath(QStringLiteral("Clip %1.dv").arg(++number, 2, 10, QLatin1Char('0')));
    }
    void grabberFinishedWithFile(KQGrabberController&, const QString& path, const QVariantMap& info) override
    {
        files.push_back({path, info, false});
    }
    void grabberFinished(KQGrabberController&, const QString& path, const QVariantMap& info) override
    {
        ++stops;
        if (!path.isEmpty())
            files.push_back({path, info, true});
    }
    void grabberFailedWithFile(KQGrabberController&, const QString& path, const QString& reason) override
    {
        failures.push_back({path, reason});
    }
    void updateState(KQGrabberController&, const KQGrabberState& s) override { states.push_back(s); }

    QStringList folderEntries() const { return QDir(folder.path()).entryList(QDir::Files, QDir::Name); }

    QTemporaryDir folder;
    int number = 0;
    int connects = 0;
    int disconnects = 0;
    int stops = 0;
    std::vector<FinishedFile> files;
    std::vector<std::pair<QString, QString>> failures;
    std::vector<KQGrabberState> states;
};

// A virtual camera, a grabber controller and the recording sides, driven by a
// fake clock: run() advances it, ticking the controller every 50 ms and the
// grabber's idle call every 10 ms.
class CaptureRig {
public:
    explicit CaptureRig(std::vector<QByteArray> tape, KQFileSystem* fileSystem = nullptr)
    {
        auto clock = [this] { return now; };
        camera = std::make_shared<KQVirtualDVDevice>(std::move(tape), clock);
        controller = std::make_unique<KQGrabberController>(camera, clock, fileSystem);
        controller->setUsesTimers(false);
        controller->setGrabberView(&display);
        controller->setDelegate(&delegate);
    }

    void run(qint64 ms)
    {
        for (qint64 t = 0; t < ms; t += 10) {
            now += 10;
            display.dirty = false; // the view drew
            if (now % 50 == 0)
                controller->maintain();
            if (auto* grabber = controller->grabber())
                grabber->captureIdle();
        }
    }
    void endPass()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // Runs until the camera stopped by itself and the stop was seen.
    void runToEnd(qint64 limitMs = 60000)
    {
        for (qint64 t = 0;
             t < limitMs && !(camera->mode() == 0xC4 && !controller->grabber()->isInitialized()); t += 100)
            run(100);
    }

    qint64 now = 1000;
    std::shared_ptr<KQVirtualDVDevice> camera;
    RecordingDisplay display;
    RecordingDelegate delegate;
    std::unique_ptr<KQGrabberController> controller;
};

inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QByteArray joined(const std::vector<QByteArray>& frames, size_t from, size_t to)
{
    QByteArray bytes;
    for (size_t i = from; i < to; ++i)
        bytes += frames[i];
    return bytes;
}

} // namespace kqtest
