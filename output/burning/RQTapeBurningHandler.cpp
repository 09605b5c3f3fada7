/*
 * Keeps the ticked tapes, the DV choice and the chosen burner, and works out from them whether the
 * tapes fit the disc. Each scan replaces the device list; refreshFreeSpace() then copies the
 * chosen burner's state out of it, and the media questions are answered from that copy. The size
 * is computed on demand and cached, so a method that changes the tapes or the DV choice must drop
 * m_cachedSize.
 */
#include "output/burning/RQTapeBurningHandler.h"

#include "catalog/display/RQUserDisplayValues.h"
#include "catalog/model/RQVideoTape.h"
#include "platform/NotificationCenter.h"

#include <algorithm>

RQTapeBurningHandler::RQTapeBurningHandler() = default;

RQTapeBurningHandler::DeviceList RQTapeBurningHandler::possibleRecordingDevices() const
{
    DeviceList devices;
    for (const RQBurnDeviceSnapshot& snapshot : m_devices)
        devices.push_back(snapshot.device);
    return devices;
}

void RQTapeBurningHandler::setSelectedRecordingDevice(const std::shared_ptr<RQBurnDevice>& device)
{
    m_selectedRecordingDevice = device;
    refreshFreeSpace();
}

// Starts from an empty state, so a burner missing from the list has no disc. Matching by address,
// not by pointer, still finds the drive when a scan brings a new device object for it.
void RQTapeBurningHandler::refreshFreeSpace()
{
    m_selectedState = {};
    if (m_selectedRecordingDevice) {
        for (const RQBurnDeviceSnapshot& snapshot : m_devices) {
            if (snapshot.device->address() == m_selectedRecordingDevice->address())
                m_selectedState = snapshot.state;
        }
    }
    m_bytesFreeOnMedia = m_selectedState.mediaIsPresent ? m_selectedState.freeBytes : std::nullopt;
}

bool RQTapeBurningHandler::mediaInBurner() const
{
    return m_selectedRecordingDevice && m_selectedState.mediaIsPresent;
}

bool RQTapeBurningHandler::mediaIsBlank() const
{
    return mediaInBurner() && m_selectedState.mediaIsBlank;
}

QString RQTapeBurningHandler::freeSpaceOnMediaString() const
{
    if (!mediaInBurner() || !m_bytesFreeOnMedia)
        return {};
    return RQUserDisplayValues::userReadableStringForSizeInBytes(*m_bytesFreeOnMedia);
}

bool RQTapeBurningHandler::selectedTapesOverCapacity()
{
    if (!mediaInBurner())
        return false;
    // Unknown free space counts as 0, so a selection of any size above 0 is then too large. A size
    // equal to the free space still fits.
    return m_bytesFreeOnMedia.value_or(0) < sizeOfSelectedTapesToBurn();
}

void RQTapeBurningHandler::setExcludesDVClips(bool excludes)
{
    if (excludes != m_excludesDVClips)
        m_cachedSize.reset();
    m_excludesDVClips = excludes;
}

void RQTapeBurningHandler::setSelectedTapesToBurn(const TapeList& tapes)
{
    m_tapesToBurn = tapes;
    m_cachedSize.reset();
}

void RQTapeBurningHandler::addToSelectedTapesToBurn(const std::shared_ptr<RQVideoTape>& tape)
{
    if (!tape || isSelectedToBurn(tape))
        return;
    m_tapesToBurn.push_back(tape);
    m_cachedSize.reset();
}

void RQTapeBurningHandler::removeFromSelectedTapesToBurn(const std::shared_ptr<RQVideoTape>& tape)
{
    // std::remove gives back the old end when nothing matched; the cached size is then still right
    // and is kept.
    const auto end = std::remove(m_tapesToBurn.begin(), m_tapesToBurn.end(), tape);
    if (end == m_tapesToBurn.end())
        return;
    m_tapesToBurn.erase(end, m_tapesToBurn.end());
    m_cachedSize.reset();
}

bool RQTapeBurningHandler::isSelectedToBurn(const std::shared_ptr<RQVideoTape>& tape) const
{
    return std::find(m_tapesToBurn.begin(), m_tapesToBurn.end(), tape) != m_tapesToBurn.end();
}

RQDiscLayout RQTapeBurningHandler::setupTrackToBurnWithName(const QString& discName) const
{
    QStringList folders;
    for (const auto& tape : m_tapesToBurn) {
        // A tape without a source path stays ticked and counted but adds no folder to the disc.
        if (!tape->videoSourcePath().isEmpty())
            folders << tape->videoSourcePath();
    }
    return RQDiscLayout(discName, folders, m_excludesDVClips);
}

qint64 RQTapeBurningHandler::sizeOfSelectedTapesToBurn()
{
    if (m_tapesToBurn.empty())
        return 0;
    // updateUI() can ask for the size twice in one run, and runs on each change of the disc name,
    // so the layout is not rebuilt each time.
    if (!m_cachedSize)
        m_cachedSize = setupTrackToBurnWithName({}).imageBytes();
    return *m_cachedSize;
}

QString RQTapeBurningHandler::displayableSizeOfSelectedTapesToBurn()
{
    return RQUserDisplayValues::userReadableStringForSizeInBytes(sizeOfSelectedTapesToBurn());
}

void RQTapeBurningHandler::devicesScanned(const std::vector<RQBurnDeviceSnapshot>& snapshots)
{
    auto find = [](const std::vector<RQBurnDeviceSnapshot>& list, const QString& address) {
        return std::find_if(list.begin(), list.end(),
                            [&](const RQBurnDeviceSnapshot& s) { return s.device->address() == address; });
    };
    // Compared before m_devices is replaced. The count alone shows a burner that left; when sr1 is
    // swapped for sr2 the counts agree, but sr2 is not found in the old list.
    bool changed = snapshots.size() != m_devices.size();
    for (const RQBurnDeviceSnapshot& snapshot : snapshots) {
        const auto previous = find(m_devices, snapshot.device->address());
        if (previous == m_devices.end() || !(previous->state == snapshot.state))
            changed = true;
    }
    m_devices = snapshots;
    // A burner appeared and none is chosen: the first one listed.
    if (!m_selectedRecordingDevice && !m_devices.empty())
        m_selectedRecordingDevice = m_devices.front().device;
    // A burner that went stays chosen; its disc counts as gone.
    const RQBurnMediaState before = m_selectedState;
    refreshFreeSpace();
    // The second test covers an unchanged list from which a first burner has just been chosen.
    if (changed || !(before == m_selectedState))
        postDevicesChanged();
}

void RQTapeBurningHandler::postDevicesChanged()
{
    // shared_from_this() needs a handler owned by a shared_ptr, as the controller creates it.
    platform::NotificationCenter::defaultCenter().post(recordingDevicesChangedNotification(),
                                                       shared_from_this());
}
