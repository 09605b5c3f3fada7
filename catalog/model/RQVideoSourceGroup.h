#pragma once

#include "catalog/model/RQBaseModel.h"
#include "platform/Coding.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class RQMasterCatalog;
class RQVideoSource;
namespace platform {
class UndoManager;
}

// A tape group: a named, ordered list of tapes. What is stored is the list of
// the tapes' globally unique ids; the tapes are resolved through the catalog
// on first use. The order lives in one list of entries, each an id with its
// tape once resolved, so an id whose tape is missing keeps its place and is
// written back, and the stored order is the shown order.
//
// Every shown tape has this group as its tape group; a tape is in at most one
// group. A group of a removable volume is read-only, never stored, and its
// tapes stay out of the catalog's tape cache.
//
// Posts "RQVideoSourceGroupDidChangeNotification"; every change of a stored
// group also marks the catalog's "VideoTapeGroups" file for saving.
class RQVideoSourceGroup : public RQBaseModel, public platform::Coding {
public:
    RQVideoSourceGroup(); // named "New tape group"
    static std::shared_ptr<RQVideoSourceGroup> create();
    static std::shared_ptr<RQVideoSourceGroup> createDefaultUngroupedGroup();
    static std::shared_ptr<RQVideoSourceGroup> createWithRemovableMediaPath(const QString& path);
    static void registerArchiveClass();

    QString name() const; // the "Ungrouped" group's name shows in the current language
    void setName(const QString& name);
    QString groupDescription() const { return m_groupDescription; }
    void setGroupDescription(const QString& description);

    // The resolved tapes in the group's order (resolved on first use).
    std::vector<std::shared_ptr<RQVideoSource>> videoSources();
    // Every stored id, resolved or not, in order.
    QStringList sourceIds() const;
    void addToVideoSources(const std::shared_ptr<RQVideoSource>& tape);
    // `index` counts shown tapes; a tape of another group leaves that group.
    void insertVideoSource(const std::shared_ptr<RQVideoSource>& tape, int index);
    void removeFromVideoSources(const std::shared_ptr<RQVideoSource>& tape);
    void moveVideoSource(const std::shared_ptr<RQVideoSource>& tape, int index);
    bool containsVideoSource(const std::shared_ptr<RQVideoSource>& tape);
    int indexOfVideoSource(const std::shared_ptr<RQVideoSource>& tape);

    std::shared_ptr<RQMasterCatalog> masterCatalog() const { return m_masterCatalog.lock(); }
    void setMasterCatalog(const std::shared_ptr<RQMasterCatalog>& catalog) { m_masterCatalog = catalog; }
    std::shared_ptr<platform::UndoManager> undoManager() const { return m_undoManager; }
    void setUndoManager(const std::shared_ptr<platform::UndoManager>& undoManager);

    QDateTime firstClipDateRecorded();
    QDateTime lastClipDateRecorded();
    // Both sort the resolved tapes among the places they hold; no undo.
    void sortVideoSourcesAccordingToDate();
    void sortVideoSourcesAscendingByName(); // case-insensitive

    bool isDefaultUngroupedGroup() const { return m_isDefaultUngroupedGroup; }
    bool isOnRemovableMedia() const { return m_isOnRemovableMedia; }
    bool isEditable() const { return !m_isOnRemovableMedia; }
    QString mediaPath() const { return m_mediaPath; }

    QString persistentStringDescription() const; // "tapeGroup:<index>"
    QString draggingPasteboardType() const { return QStringLiteral("video source group pasteboard type"); }
    QString didChangeNotificationName() const override;
    void didChangeWithUserInfo(const QVariantMap& userInfo) override;

    // A tape of a removable volume joins the group: no undo, no cache.
    void appendRemovableVideoSource(const std::shared_ptr<RQVideoSource>& tape);

    QString archiveClassName() const override { return QStringLiteral("RQVideoSourceGroup"); }
    QStringList archiveClassChain() const override
    {
        return {archiveClassName(), QStringLiteral("RQBaseModel"), QStringLiteral("NSObject")};
    }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;
    void initWithLegacyFields(const QString& name, const QString& description, const QStringList& ids,
                              bool isDefaultUngroupedGroup);

private:
    struct Entry {
        QString id;
        std::shared_ptr<RQVideoSource> tape; // null while unresolved
        bool operator==(const Entry& other) const { return id == other.id && tape == other.tape; }
    };

    std::shared_ptr<RQVideoSourceGroup> self();
    void registerUndo(std::function<void()> action, const char* actionName);
    void resolve();
    int entryIndexOf(const std::shared_ptr<RQVideoSource>& tape) const;
    // The entry index where a tape shown at `index` goes.
    int entryIndexForShownIndex(int index) const;
    void _setEntries(const std::vector<Entry>& entries);
    void sortResolved(const std::function<bool(const RQVideoSource&, const RQVideoSource&)>& less);

    QString m_name;
    QString m_groupDescription;
    std::vector<Entry> m_entries;
    bool m_resolved = false;
    std::weak_ptr<RQMasterCatalog> m_masterCatalog;
    std::shared_ptr<platform::UndoManager> m_undoManager;
    bool m_isDefaultUngroupedGroup = false;
    bool m_isOnRemovableMedia = false;
    QString m_mediaPath;
};
