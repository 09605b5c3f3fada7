#pragma once

#include "catalog/model/RQBaseModel.h"
#include "catalog/model/RQTapeCatalog.h"
#include "catalog/model/RQVideoClipContainer.h"
#include "platform/NotificationCenter.h"

#include <QMetaObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

class RQNonTapeClipGroup;
class RQVideoClipReference;
class RQVideoSourceGroup;
class RQVideoTape;
class UniqueIds;
namespace platform {
class MountMonitor;
class UndoManager;
} // namespace platform

// Raised by checkForRemovableDriveNotMounted.
class RQCatalogOnRemovableDriveNotMountedException : public std::runtime_error {
public:
    RQCatalogOnRemovableDriveNotMountedException() : std::runtime_error("Catalog is not reachable") {}
    static QString name() { return QStringLiteral("RQCatalogOnRemovableDriveNotMountedException"); }
    QString reason() const { return QStringLiteral("Catalog is not reachable"); }
};

// The open catalog: the catalog folder and all that is read from it. It
// decides where the folder is (the sample catalog while that folder exists,
// else the "CatalogLocation" preference), creates it, hands out clip numbers,
// reads every tape folder (old archives are saved keyed at once, copied tape
// folders get ids of their own), keeps the tape cache, the tape groups of the
// "VideoTapeGroups" file, the catalog-wide groups of "NonTapeGroups" and one
// read-only tape group per mounted removable volume that carries tape
// folders, and deletes the files marked for removal when asked at quit.
//
// Damaged input never stops the reading: an unreadable tape archive is
// logged, left in place and its tape left out (its ids stay in the groups);
// an unreadable group file is logged, left in place and never overwritten in
// that session. Group files are saved at the end of each pass in which one
// of their groups changed.
//
// Main thread only. Created with std::make_shared; not a singleton.
class RQMasterCatalog : public RQBaseModel, public RQTapeCatalog {
public:
    using VideoSourceList = std::vector<std::shared_ptr<RQVideoSource>>;
    using VideoSourceGroupList = std::vector<std::shared_ptr<RQVideoSourceGroup>>;
    // Runs after each reading of the catalog (the clip metadata file check).
    using StartupCheck = std::function<void(const std::shared_ptr<RQMasterCatalog>&)>;

    RQMasterCatalog();
    ~RQMasterCatalog() override;
    static std::shared_ptr<RQMasterCatalog> create();

    static void setStartupCheck(StartupCheck check);
    // Makes every class of the catalog files known to the keyed unarchiver.
    static void registerArchiveClasses();

    // --- Location and set-up
    QString catalogLocationPath() const;
    bool isUsingSampleCatalog() const;
    QString catalogLocation() const override;
    bool isCatalogLocationAvailable() const;
    // Throws RQCatalogOnRemovableDriveNotMountedException when the catalog
    // lies on a volume under a removable mount root that is not mounted.
    void checkForRemovableDriveNotMounted() const;
    // Creates the folder when missing and opens its clip numbering.
    bool createAndSetupCatalog();
    std::shared_ptr<platform::UndoManager> undoManager() const;
    void setUndoManager(const std::shared_ptr<platform::UndoManager>& undoManager);
    void readFromFilesystem();
    // Removable volumes: at once for the mounted ones, then as they come and
    // go. Null: the system's mount table.
    void registerForWorkspaceNotifications(std::shared_ptr<platform::MountMonitor> monitor = nullptr);
    void catalogLocationWasChanged();

    // --- Tapes
    VideoSourceList videoSources() const; // stored groups first, then removable ones
    bool hasVideoSources() const { return !videoSources().empty(); }
    std::vector<std::shared_ptr<RQVideoTape>> allVideoTapes() const;
    VideoSourceList allTapes() const override { return videoSources(); }
    const VideoSourceList& videoSourceCache() const { return m_videoSourceCache; }
    std::shared_ptr<RQVideoSource> videoSourceForUniqueId(const QString& id) const;
    void addToVideoSourceCache(const std::shared_ptr<RQVideoSource>& tape);
    void removeFromVideoSourceCache(const std::shared_ptr<RQVideoSource>& tape);
    void setupNewVideoSource(const std::shared_ptr<RQVideoSource>& tape, const QString& name);
    void removeVideoSource(const std::shared_ptr<RQVideoSource>& tape) override;
    QString nextVideoClipUniqueId() override;
    VideoSourceList searchTapes(const VideoSourceList& tapes,
                                const std::shared_ptr<RQClipSearchMatching>& criteria);
    VideoSourceList tapesWithClipsWithoutClipTypes() const;
    void sortVideoSourcesInAllGroupsAccordingToDate();
    void sortVideoSourcesInAllGroupsAscendingByName();

    // --- Persistent references
    RQVideoClipPtr videoClipForClipReference(const RQVideoClipReference& reference) const;
    RQVideoClipContainerPtr clipGroupForPersistentStringDescription(const QString& text) const;

    // --- Quit-time deletion list
    void addToFilesToRemoveWhenQuitting(const QString& path) override;
    void removeFromFilesToRemoveWhenQuitting(const QString& path) override;
    QStringList filesToRemoveWhenQuitting() const { return m_filesToRemoveWhenQuitting; }
    // Deletes each listed path that no clip of the catalog uses any more.
    void removeFlaggedFiles();

    // --- Tape groups
    VideoSourceGroupList videoSourceGroups() const;
    const VideoSourceGroupList& storedVideoSourceGroups() const { return m_videoSourceGroups; }
    const VideoSourceGroupList& removableVideoSourceGroups() const { return m_removableVideoSourceGroups; }
    std::shared_ptr<RQVideoSourceGroup> ungroupedVideoSourceGroup();
    std::shared_ptr<RQVideoSourceGroup>
    videoSourceGroupContainingVideoSource(const std::shared_ptr<RQVideoSource>& tape) const;
    std::shared_ptr<RQVideoSourceGroup> createNewVideoSourceGroup();
    void removeVideoSourceGroup(const std::shared_ptr<RQVideoSourceGroup>& group);
    void moveVideoSourceGroup(const std::shared_ptr<RQVideoSourceGroup>& group, int index);

    // --- Catalog-wide groups and smart groups
    const RQVideoClipContainerList& nonTapeClipGroups() const { return m_nonTapeClipGroups; }
    std::shared_ptr<RQNonTapeClipGroup> createNewNonTapeClipGroup();
    std::shared_ptr<RQNonTapeClipGroup>
    createNewNonTapeClipGroupAfterClipGroup(const RQVideoClipContainerPtr& group);
    // A smart group (or any other catalog-wide container): appended, given the catalog's undo manager.
    void addNewSmartGroup(const RQVideoClipContainerPtr& group);
    void removeNonTapeClipGroup(const RQVideoClipContainerPtr& group);
    void removeSmartGroup(const RQVideoClipContainerPtr& group);
    void moveNonTapeClipContainer(const RQVideoClipContainerPtr& group, int index);

    // Group files are written at the end of the pass in which these were called.
    void noteVideoSourceGroupsChanged() { m_videoSourceGroupsDirty = true; }
    void noteNonTapeGroupsChanged() { m_nonTapeGroupsDirty = true; }
    // At quit: writes the group files whose groups changed in this pass and
    // every tape whose saving is still held back by a batch (an import or a
    // capture that ended without its last save).
    void savePendingChanges();
    // False while the group file on disk could not be read (it is kept as it is).
    bool canSaveVideoSourceGroups() const { return m_videoSourceGroupsReadable; }
    bool canSaveNonTapeGroups() const { return m_nonTapeGroupsReadable; }

    // --- Keywords: the store of the open catalog (dropped on a location change).
    // Without one set, the shared keyword handler for this catalog.
    std::shared_ptr<RQClipKeywordSource> keywordSource() override;
    void setKeywordSource(const std::shared_ptr<RQClipKeywordSource>& source) { m_keywordSource = source; }

    QString didChangeNotificationName() const override;

    static QString videoTapeGroupsFilename() { return QStringLiteral("VideoTapeGroups"); }
    static QString nonTapeGroupsFilename() { return QStringLiteral("NonTapeGroups"); }

    // Posted directly (not queued) after the location changed and the new
    // catalog was read; the keyword store drops its handler on it.
    static inline const QString CatalogLocationDidChangeNotification =
        QStringLiteral("MasterCatalogDidChangeCatalogLocationNotification");

private:
    static StartupCheck& startupCheckHook();
    std::shared_ptr<RQMasterCatalog> self();
    bool _createCatalogLocationAndCheck();
    void _raiseClipNumbersAboveTapes();
    VideoSourceList _createVideoSourcesFromCatalogFiles(const QStringList& entries);
    std::shared_ptr<RQVideoTape> _readTapeArchive(const QString& folder, bool* legacy, QString* error);
    void _setupVideoSource(const std::shared_ptr<RQVideoSource>& tape);
    void _readVideoSourceGroups();
    void _readNonTapeGroups();
    bool _saveVideoSourceGroups();
    bool _saveNonTapeGroups();
    void _observeGroupFiles();
    void _addAndSetupVideoSourceGroup(const std::shared_ptr<RQVideoSourceGroup>& group);
    void _setupNonTapeGroup(const RQVideoClipContainerPtr& group);
    void _setNonTapeClipGroups(const RQVideoClipContainerList& groups);
    void _deleteVideoSourceFromGroups(const std::shared_ptr<RQVideoSource>& tape);
    void _deleteCapturedClipsForVideoSource(const std::shared_ptr<RQVideoSource>& tape);
    void _deleteVideoSourceFromFilesystem(const std::shared_ptr<RQVideoSource>& tape);
    bool _isFileStillUsed(const QString& path) const;
    void _possiblyCreateTapeGroupForMediaPath(const QString& path);
    void _possiblyRemoveTapeGroupForMediaPath(const QString& path);
    void _clearCatalog();

    VideoSourceList m_videoSourceCache;
    std::unique_ptr<UniqueIds> m_uniqueIds;
    std::shared_ptr<platform::UndoManager> m_undoManager;
    QStringList m_filesToRemoveWhenQuitting;
    RQVideoClipContainerList m_nonTapeClipGroups;
    VideoSourceGroupList m_videoSourceGroups;
    VideoSourceGroupList m_removableVideoSourceGroups;
    mutable QString m_catalogLocation; // made from catalogLocationPath() on first use

    std::shared_ptr<RQClipKeywordSource> m_keywordSource;
    std::shared_ptr<platform::MountMonitor> m_mountMonitor;
    std::vector<QMetaObject::Connection> m_mountConnections;
    platform::ObserverToken m_videoSourceGroupObserver;
    platform::ObserverToken m_nonTapeGroupObserver;
    platform::ObserverToken m_smartGroupObserver;
    bool m_videoSourceGroupsDirty = false;
    bool m_nonTapeGroupsDirty = false;
    bool m_videoSourceGroupsReadable = true;
    bool m_nonTapeGroupsReadable = true;
};
