#pragma once

#include "catalog/model/RQClipContainerBase.h"
#include "catalog/model/RQClipOwner.h"
#include "platform/CalendarDate.h"
#include "platform/Coding.h"
#include "platform/NotificationCenter.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

class RQTapeCatalog;
struct RQVideoSourceLegacyFields;

// Raised by changeOriginalDVLocationToPath when not every clip could be
// re-pointed (or nothing could be tried); reason() is the text to show.
class RQVideoSourceChangeDVLocationException : public std::runtime_error {
public:
    explicit RQVideoSourceChangeDVLocationException(const QString& reason);
    static QString name() { return QStringLiteral("RQVideoSourceChangeDVLocationException"); }
    QString reason() const { return m_reason; }

private:
    QString m_reason;
};

// A tape: the catalog's unit of footage. It owns its clips, kept sorted by
// recording order, and its top-level clip groups; every clip has this tape as
// its tape and the tape's undo manager, every top-level group has the tape as
// its parent. The tape numbers and names the clips it adopts, filters them for
// a search and reports counts for display.
//
// Storage: the tape lives in a folder of its own inside the catalog folder and
// writes "cataloged_tape.data" there (a keyed archive) on every change of
// itself, and once at the end of each event-loop pass in which one of its
// clips or top-level groups announced a change, while saving on change is on.
// Batches switch saving off with disableSaveOnDidChange() and on again with
// enableSaveOnDidChangeAndSave(); the switch counts, so overlapping batches
// save once when the last one ends.
//
// Edits of a tape that is not editable (one on a removable volume) are
// ignored. The tape is used on the main thread, and by the import worker with
// its saving switched off.
class RQVideoSource : public RQClipContainerBase, public platform::Coding, public RQClipOwner {
public:
    static constexpr int kClassVersion = 5;
    // What a setter checks and records; one table holds every setter's rule.
    struct EditRule;

    RQVideoSource(); // editable, saving on change on, next clip number 1
    ~RQVideoSource() override;

    // --- RQVideoClipContainer
    QString name() const override { return m_name; }
    void setName(const QString& name) override; // undoable; moves the folder along
    QString containerDescription() const override { return m_sourceDescription; }
    bool isClipContainerFromSameSource(const RQVideoClipContainerPtr&) const override { return false; }
    bool doesSourceClipContainerNeedToBeFromSameSource() const override { return false; }
    bool hasClips() const override { return !m_clips.empty(); }
    RQVideoClipList allClips() const override { return m_clips; }
    void addToClips(const RQVideoClipPtr& clip) override;
    void addVideoClipsToClips(const RQVideoClipList& clips) override;
    bool canRemoveClips() const override { return true; }
    bool confirmClipRemoval() const override { return true; }
    void removeFromClips(const RQVideoClipPtr& clip) override;
    void moveClipsBeforeClip(const RQVideoClipList& clips, const RQVideoClipPtr& clip) override;
    void moveClipsAfterClip(const RQVideoClipList& clips, const RQVideoClipPtr& clip) override;
    bool canMoveClipsOutOfContainer() const override { return false; }
    bool allowsDraggedClipsToBeMovedFromSource() const override { return false; }
    void removeSelfFromParent() override;
    bool isEditable() const override { return m_isEditable; }
    void searchClipsUsingSearchCriteria(const std::shared_ptr<RQClipSearchMatching>& criteria) override;
    void setUndoManager(const std::shared_ptr<platform::UndoManager>& undoManager) override;
    void sortGroupsByClipDate() override;
    RQVideoClipContainerPtr parentVideoClipContainer() const override { return nullptr; }
    void setParentVideoClipContainer(const RQVideoClipContainerPtr& parent) override;
    RQVideoClipContainerPtr rootVideoClipContainer() const override { return nullptr; }
    bool isNonTapeGroup() const override { return false; }
    QString draggingPasteboardType() const override { return QStringLiteral("VideoSourcePboardType"); }
    QString numberOfCompressedClipsString() override;     // cached
    QString numberOfOriginalClipsString() override;       // cached
    QString persistentStringDescription() const override; // "tape:<globally unique id>"
    QString didChangeNotificationName() const override;

    // --- RQClipOwner
    bool clipDateRecordedIsEditable() const override { return false; }
    float secondsFromBeginningOfTape(const RQVideoClip& clip) override;
    std::shared_ptr<RQClipKeywordSource> keywordSource() override;

    // --- The catalog and identity
    std::shared_ptr<RQTapeCatalog> masterCatalog() const { return m_masterCatalog.lock(); }
    // Also turns the categorizations of clips read from the oldest archives
    // into keywords, once the catalog has a keyword store.
    void setMasterCatalog(const std::shared_ptr<RQTapeCatalog>& catalog);
    // For the catalog to call again once its keyword store is read.
    void convertLegacyCategorizations();
    // The catalog's next clip number; fails an assertion when there is none.
    QString nextVideoClipUniqueId();
    // Made on first use (and the tape saved).
    QString globallyUniqueId();
    // Drops the id and makes a new one (a copied tape folder becomes a tape of its own).
    void newGloballyUniqueId();

    // --- Further fields
    QString sourceDescription() const { return m_sourceDescription; }
    void setSourceDescription(const QString& description); // undoable
    bool allClipsImported() const { return m_allClipsImported; }
    void setAllClipsImported(bool imported); // undoable
    // The stored prefix, else the tape name.
    QString newClipNamePrefix() const;
    void setNewClipNamePrefix(const QString& prefix); // undoable
    void setEditable(bool editable);                  // notice when it changes; no undo
    bool isOnRemovableMedia() const { return m_isOnRemovableMedia; }
    void setIsOnRemovableMedia(bool onRemovableMedia); // true also locks the tape
    std::shared_ptr<platform::Object> videoSourceGroup() const { return m_videoSourceGroup.lock(); }
    void setVideoSourceGroup(const std::shared_ptr<platform::Object>& group) { m_videoSourceGroup = group; }
    qint32 nextClipNumber() const { return m_nextClipNumber; }
    qint32 sortOrder() const { return m_sortOrder; }
    std::optional<platform::CalendarDate> dateAdded() const { return m_dateAdded; }

    // --- Clips
    // The next default name: "Clip %d" with the next number, with the prefix
    // in front when the preference asks for it; the number always moves on.
    QString nextVideoClipName();
    RQVideoClipContainerList clipGroupsThatContainClip(const RQVideoClipPtr& clip) const;
    QDateTime firstClipDateRecorded() const;
    QDateTime lastClipDateRecorded() const;
    // Of a tape or a clip group; containers without a first date sort first.
    static QDateTime firstClipDateRecordedOf(const RQVideoClipContainer& container);
    int compareFirstClipDateRecorded(const RQVideoClipContainer& other) const;
    int compareByName(const RQVideoSource& other) const; // case-insensitive
    // Orders tapes by the sort position of older archives.
    int compareUsingSortOrder(const RQVideoSource& other) const;
    qint16 highestClipImportOrdering() const;
    bool hasOriginalCapturedClips();
    void deleteOriginalCapturedClips();
    int numberOfClipsWhereOriginalExists(); // cached
    int numberOfClipsReferencingPathToOriginalClip(const QString& path) const;
    void noteNumberOfCompressedClipsChanged() { m_numberOfCompressedClips.reset(); }
    void noteNumberOfOriginalClipsChanged() { m_numberOfOriginalClips.reset(); }
    void sortClipsByClipDate();       // no undo
    void sortClipsByImportOrdering(); // no undo
    bool allClipsHaveImportOrder() const;
    std::vector<int> timecodeBreakIndexes() const;
    bool hasTimecodeBreaks() const { return !timecodeBreakIndexes().empty(); }
    RQVideoClipList orderClipsAsOnOriginalTape(const RQVideoClipList& clips) const;
    void clearSearchCriteria() { clearSearch(); }
    QString description() const;

    // --- Folder
    static QString archiveFilenameVersion2() { return QStringLiteral("cataloged_tape.data"); }
    static QString archiveFilename() { return QStringLiteral("object.data"); }
    // Entries of the folder that hold a readable tape archive, in listing order.
    static QStringList videoTapePathsAtMediaPath(const QString& folder);
    // Gives a new tape its folder in the catalog folder (an empty name keeps the tape's own).
    void setupFolderUsingName(const QString& name);
    QString videoSourcePath() const { return m_folderPath; } // empty before the folder is set
    QString videoSourceFilename() const;
    QString videoSourcePathForDisplay() const { return videoSourceFilename(); }
    void setVideoSourcePath(const QString& path);
    QString metadataStoragePath() const; // the folder's "Metadata"; empty without a folder
    // The tape name with every "/" made "-".
    QString filesystemFriendlyName() const;
    // The folder name the tape would get in `parent`: the friendly name, else
    // "<name> <n>" with the first free n of 1..399 (the tape's own folder
    // counts as free); empty when all are taken.
    QString nextAvailableFilesystemNameAtPath(const QString& parent) const;

    // --- Saving
    // Writes the archive file atomically and logs the outcome; false when it
    // could not be written (a tape without a folder writes nothing).
    bool save();
    void didChangeWithUserInfo(const QVariantMap& userInfo) override;
    bool isSaveOnDidChangeEnabled() const { return m_saveDisabledCount.load() == 0; }
    // Any thread; each call needs its enableSaveOnDidChangeAndSave.
    void disableSaveOnDidChange();
    // Any thread: the switching (and the save, once the last batch ended and
    // any of them asked for it) runs on the main thread in a later pass.
    void enableSaveOnDidChangeAndSave(bool save);
    // Re-points every clip's original DV file to `folder` (or its "Media"
    // subfolder) and saves what changed; throws
    // RQVideoSourceChangeDVLocationException when not every clip could be
    // re-pointed or nothing could be tried.
    void changeOriginalDVLocationToPath(const QString& folder);
    // Sent by the catalog before it drops a deleted tape.
    void prepareForDeletion();

    // --- Archiving
    QString archiveClassName() const override { return QStringLiteral("RQVideoSource"); }
    QStringList archiveClassChain() const override;
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;
    // The older sequential form, handed over by its reader.
    virtual void initWithLegacyFields(const RQVideoSourceLegacyFields& fields);

protected:
    std::shared_ptr<RQVideoSource> self();
    std::shared_ptr<const RQVideoSource> self() const;
    // Called for the clip-change notice of each pass that names a clip of this tape.
    virtual void clipsDidChange(const platform::Notification& notice) {}
    // After either archive form: parent links, observation, saving on.
    void finishDecoding();
    bool acceptsChildContainer(const RQVideoClipContainerPtr& group) const override;
    bool canChangeChildContainers() const override { return m_isEditable; }
    ChildActionNames childActionNames() const override
    {
        return {"Group Added to Tape", "Group Deleted from Tape"};
    }
    void observeChildContainer(const RQVideoClipContainerPtr&) override { ensureObservingChildren(); }

private:
    // Checks, stores, registers the inverse and posts the notice as `rule`
    // says; `after` runs once the new value is stored.
    template <typename T, typename Inverse, typename After>
    void applyEdit(const EditRule& rule, T RQVideoSource::*field, const T& value, Inverse inverse,
                   After after);
    void _setClips(const RQVideoClipList& clips);
    void _moveClips(const RQVideoClipList& clips, int index);
    void _markImageAndMovieFilesForDeletion(const RQVideoClip& clip);
    void _unmarkImageAndMovieFilesForDeletion(const RQVideoClip& clip);
    void _markOriginalDVClipAsDeletedIfCaptured(const RQVideoClip& clip);
    void _setVideoSourcePathBecauseOfTapeRename();
    void _reallyEnableSaveOnDidChange(bool save);
    void ensureObservingChildren();
    void containedObjectsChanged(const platform::Notification& notice, bool clips);
    bool holdsChild(const platform::ObjectPtr& object, bool clips) const;
    int indexOfClip(const RQVideoClipPtr& clip) const;
    QString catalogFolder() const;

    QString m_name;
    std::optional<platform::CalendarDate> m_dateAdded;
    std::optional<platform::CalendarDate> m_recordingStartDate;
    std::optional<platform::CalendarDate> m_recordingEndDate;
    RQVideoClipList m_clips;
    bool m_allClipsImported = false;
    QString m_sourceDescription;
    QString m_folderPath;
    std::weak_ptr<RQTapeCatalog> m_masterCatalog;
    std::atomic<int> m_saveDisabledCount{0};
    bool m_saveRequestedByBatch = false;
    qint32 m_nextClipNumber = 1;
    qint32 m_sortOrder = 0;
    QString m_globallyUniqueId;
    bool m_isEditable = true;
    bool m_isOnRemovableMedia = false;
    QString m_newClipNamePrefix;
    std::weak_ptr<platform::Object> m_videoSourceGroup;
    std::optional<QString> m_numberOfCompressedClips;
    std::optional<int> m_numberOfOriginalClips;
    RQVideoClipList m_clipsWithLegacyCategorization;
    platform::ObserverToken m_clipObserver;
    platform::ObserverToken m_groupObserver;
};
