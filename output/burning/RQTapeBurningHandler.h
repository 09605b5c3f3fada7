#pragma once

#include "output/burning/RQBurnDeviceMonitor.h"
#include "output/burning/RQDiscLayout.h"
#include "platform/Object.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

class RQVideoTape;

// The model of the Burn Disc sheet: the tapes offered and the ones ticked (in
// ticking order), the chosen burner and the free space of the disc in it, and
// whether DV files are left out. It follows the burners from the device
// monitor's lists and posts recordingDevicesChangedNotification() (object:
// the handler) whenever a burner appears, goes or changes its disc.
//
// Burners are told apart by their address. The size checked against the disc
// is counted from the same tree the burn writes. Main thread only.
class RQTapeBurningHandler : public platform::Object {
public:
    using TapeList = std::vector<std::shared_ptr<RQVideoTape>>;
    using DeviceList = std::vector<std::shared_ptr<RQBurnDevice>>;

    static QString recordingDevicesChangedNotification()
    {
        return QStringLiteral("RQRecordingDevicesChangedNotification");
    }

    RQTapeBurningHandler();

    // The burners of the last list the monitor gave.
    DeviceList possibleRecordingDevices() const;
    std::shared_ptr<RQBurnDevice> selectedRecordingDevice() const { return m_selectedRecordingDevice; }
    // Also takes the free space of the disc in it, as last seen.
    void setSelectedRecordingDevice(const std::shared_ptr<RQBurnDevice>& device);

    bool mediaInBurner() const;
    bool mediaIsBlank() const;
    std::optional<qint64> bytesFreeOnMedia() const { return m_bytesFreeOnMedia; }
    // Empty without a burner or without a disc.
    QString freeSpaceOnMediaString() const;
    // A disc is in and takes less than the ticked tapes need (no free-space
    // value counts as 0).
    bool selectedTapesOverCapacity();

    bool excludesDVClips() const { return m_excludesDVClips; }
    void setExcludesDVClips(bool excludes);

    const TapeList& allVideoTapes() const { return m_allVideoTapes; }
    void setAllVideoTapes(const TapeList& tapes) { m_allVideoTapes = tapes; }
    const TapeList& selectedTapesToBurn() const { return m_tapesToBurn; }
    void setSelectedTapesToBurn(const TapeList& tapes);
    void addToSelectedTapesToBurn(const std::shared_ptr<RQVideoTape>& tape);
    void removeFromSelectedTapesToBurn(const std::shared_ptr<RQVideoTape>& tape);
    bool isSelectedToBurn(const std::shared_ptr<RQVideoTape>& tape) const;

    // What the disc will hold, read from disk now.
    RQDiscLayout setupTrackToBurnWithName(const QString& discName) const;
    // Bytes the ticked tapes take on the disc (the image's size for them).
    qint64 sizeOfSelectedTapesToBurn();
    QString displayableSizeOfSelectedTapesToBurn();

    // A list from the device monitor.
    void devicesScanned(const std::vector<RQBurnDeviceSnapshot>& snapshots);

private:
    void refreshFreeSpace();
    void postDevicesChanged();

    TapeList m_allVideoTapes;
    TapeList m_tapesToBurn;
    std::vector<RQBurnDeviceSnapshot> m_devices;
    std::shared_ptr<RQBurnDevice> m_selectedRecordingDevice;
    RQBurnMediaState m_selectedState;
    std::optional<qint64> m_bytesFreeOnMedia;
    bool m_excludesDVClips = true;
    std::optional<qint64> m_cachedSize;
};
