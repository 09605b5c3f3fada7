#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <vector>

class RQBurnDevice;

// The process's use of libburn and libisofs. Both libraries keep global
// state and allow one user of a drive at a time, so every call goes through
// the one lock below; a drive list is never scanned while a drive is grabbed.
namespace RQLibburn {

// Locks around every libburn and libisofs call; initialises them on first use.
// Returns false when libburn cannot be initialised.
bool initialize();
std::recursive_mutex& lock();

// The optical drives attached now; blocks while it scans. Skips the scan and
// returns nothing (and *scanned false) while the lock is held elsewhere (a
// burn is running).
struct DriveInfo {
    QString address;
    QString displayName;
};
std::vector<DriveInfo> scanDrives(bool* scanned = nullptr);

// A device for a drive address ("/dev/sr0", or "stdio:/path/image.iso" for a
// pseudo-drive that writes an image file).
std::shared_ptr<RQBurnDevice> makeDevice(const QString& address, const QString& displayName);

// The pseudo-drive named by the environment variable REELQUILL_BURN_IMAGE,
// for machines without a burner (demonstrations and tests); null when unset.
std::shared_ptr<RQBurnDevice> imageFileDevice();

} // namespace RQLibburn
