// Tape folders on removable volumes, shown as read-only tape groups while the
// volume is mounted.
#include "catalog/storage/RQMasterCatalog.h"

#include "catalog/files/ZRFileUtilities.h"
#include "catalog/model/RQChangeTypes.h"
#include "catalog/model/RQVideoSourceGroup.h"
#include "catalog/model/RQVideoTape.h"
#include "catalog/support/RQLogger.h"
#include "platform/MountMonitor.h"
#include "platform/NotificationCenter.h"
#include "platform/UndoManager.h"

#include <QDir>
#include <QFileInfo>

// Shows the tapes on removable volumes for as long as the volumes are mounted, and moves the
// catalog to another folder. The mount monitor's signals lead to the two methods that add or
// remove one group per volume, matched by its cleaned path; these groups are kept in a list apart
// from the catalog's own. A change of location empties the catalog, reads the new folder and then
// tells the observers. Clearing drops the saving observers first, so that emptied lists are never
// written.
void RQMasterCatalog::registerForWorkspaceNotifications(std::shared_ptr<platform::MountMonitor> monitor)
{
    // The method can be called again with another monitor. Without this, signals from the earlier
    // one would still be handled.
    for (const auto& connection : m_mountConnections)
        QObject::disconnect(connection);
    m_mountConnections.clear();
    if (!monitor)
        monitor = std::make_shared<platform::MountMonitor>(platform::MountTableSource::system());
    // The roots are set before the mounted volumes are asked for at the end of the method.
    monitor->setMountRoots(ZRFileUtilities::removableMountRoots());
    // Keeps the monitor alive after this call.
    m_mountMonitor = monitor;

    // The connections hold the catalog weakly, so a signal that arrives after its end is ignored.
    std::weak_ptr<RQMasterCatalog> weak = self();
    m_mountConnections.push_back(QObject::connect(monitor.get(), &platform::MountMonitor::volumeMounted,
                                                  monitor.get(), [weak](const QString& path) {
                                                      if (const auto catalog = weak.lock())
                                                          catalog->_possiblyCreateTapeGroupForMediaPath(path);
                                                  }));
    m_mountConnections.push_back(QObject::connect(monitor.get(), &platform::MountMonitor::volumeUnmounted,
                                                  monitor.get(), [weak](const QString& path) {
                                                      if (const auto catalog = weak.lock())
                                                          catalog->_possiblyRemoveTapeGroupForMediaPath(path);
                                                  }));
    // Volumes mounted earlier are taken up here. If one is also announced by a signal, the path
    // check in _possiblyCreateTapeGroupForMediaPath keeps it from appearing twice.
    for (const QString& path : monitor->mountedRemovableMedia())
        _possiblyCreateTapeGroupForMediaPath(path);
}

void RQMasterCatalog::_possiblyCreateTapeGroupForMediaPath(const QString& path)
{
    // Brings "/media/card/" and "/media/card" to the same form. The removal cleans its path the
    // same way, so both find the same group.
    const QString volume = QDir::cleanPath(path);
    for (const auto& group : m_removableVideoSourceGroups) {
        if (group->mediaPath() == volume)
            return;
    }
    // The volume that holds the catalog folder itself shows through the catalog.
    if (volume == catalogLocation())
        return;
    // A volume without tape folders gets no group and causes no notice.
    const QStringList folders = RQVideoSource::videoTapePathsAtMediaPath(volume);
    if (folders.isEmpty())
        return;
    auto group = RQVideoSourceGroup::createWithRemovableMediaPath(volume);
    // The last part of the path, so "/media/card" shows as "card". This needs the cleaned path:
    // after a trailing slash the file name would be empty.
    group->setName(QFileInfo(volume).fileName());
    group->setMasterCatalog(self());
    group->setUndoManager(m_undoManager);
    for (const QString& folder : folders) {
        bool legacy = false;
        QString error;
        // An older archive is shown as read and not converted, unlike in the catalog folder,
        // because that would write to the volume.
        const auto tape = _readTapeArchive(folder, &legacy, &error);
        if (!tape) {
            RQLogger::appendln(QStringLiteral("Could not read the tape in '%1': %2").arg(folder, error));
            // One unreadable tape does not keep the others on the volume from being shown.
            continue;
        }
        // Read-only: nothing on the volume is written or renamed.
        tape->disableSaveOnDidChange();
        tape->setIsOnRemovableMedia(true);
        // Saving is already switched off when the tape is set up and given its path, so these
        // changes do not cause a write.
        _setupVideoSource(tape);
        tape->setVideoSourcePath(folder);
        group->appendRemovableVideoSource(tape);
    }
    // The group is added even when none of its tapes could be read, and before the notice, so that
    // listeners find it in the list.
    m_removableVideoSourceGroups.push_back(group);
    didChangeWithUserInfo(RQChangeType::userInfo(RQChangeType::TapeGroupMounted));
}

void RQMasterCatalog::_possiblyRemoveTapeGroupForMediaPath(const QString& path)
{
    const QString volume = QDir::cleanPath(path);
    const auto it = std::find_if(m_removableVideoSourceGroups.begin(), m_removableVideoSourceGroups.end(),
                                 [&volume](const auto& group) { return group->mediaPath() == volume; });
    if (it != m_removableVideoSourceGroups.end()) {
        // Other objects may still hold these tapes, so their links to the group and the catalog
        // are cut before the group is dropped.
        for (const auto& tape : (*it)->videoSources()) {
            tape->setVideoSourceGroup(nullptr);
            tape->setMasterCatalog(nullptr);
        }
        m_removableVideoSourceGroups.erase(it);
    }
    // Sent for every unmounted path, whether or not a group belonged to it.
    didChangeWithUserInfo(RQChangeType::userInfo(RQChangeType::TapeGroupUnmounted));
}

// Replaces the whole catalog by the one at the new location. The order matters: files flagged for
// removal are dealt with while the old catalog is still in place, and observers hear of the change
// only after the new one has been read.
void RQMasterCatalog::catalogLocationWasChanged()
{
    removeFlaggedFiles();
    m_filesToRemoveWhenQuitting.clear();
    _clearCatalog();
    m_catalogLocation.clear();
    createAndSetupCatalog();
    // Recorded actions refer to tapes and groups of the old catalog, so they must not be undone in
    // the new one.
    if (m_undoManager)
        m_undoManager->removeAllActions();
    readFromFilesystem();
    platform::NotificationCenter::defaultCenter().post(CatalogLocationDidChangeNotification, self());
    didChange();
}

// Empties the catalog without saving; changes still pending are dropped. The groups of removable
// volumes are not touched.
void RQMasterCatalog::_clearCatalog()
{
    // The observers go first, so no notice can start a save while the lists are being emptied.
    m_videoSourceGroupObserver.reset();
    m_nonTapeGroupObserver.reset();
    m_smartGroupObserver.reset();
    // Tapes may outlive the lists in other hands, so they are detached from group and catalog
    // while the lists can still be walked.
    for (const auto& group : m_videoSourceGroups) {
        for (const auto& tape : group->videoSources())
            tape->setVideoSourceGroup(nullptr);
    }
    for (const auto& tape : m_videoSourceCache)
        tape->setMasterCatalog(nullptr);
    m_videoSourceCache.clear();
    m_videoSourceGroups.clear();
    m_nonTapeClipGroups.clear();
    // The keyword store belongs to the old catalog; its owner sets the new one.
    m_keywordSource.reset();
    // With the flags cleared, savePendingChanges does not write the emptied lists over a group
    // file.
    m_videoSourceGroupsDirty = false;
    m_nonTapeGroupsDirty = false;
}
