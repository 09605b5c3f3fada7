#pragma once

#include "catalog/model/RQClipContainerBase.h"
#include "catalog/search/RQCompoundCondition.h"
#include "platform/Coding.h"
#include "platform/NotificationCenter.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>
#include <unordered_set>

class RQKeywordHandler;
class RQMasterCatalog;
namespace platform {
class TypedStreamReader;
}

// A catalog-wide container whose clips are computed: every clip of every tape
// of the catalog that its top-level condition matches, in tape order. It sits
// in the catalog's list of catalog-wide groups and its "NonTapeGroups" file,
// and is read-only as a container (clips cannot be added, removed or moved by
// hand).
//
// The computed clips are a cache, never saved: computed on the first request,
// recomputed when a clip change of the pass (any of the clips that announced a
// change, not only the one the coalesced notice names) joins or leaves the
// group, and dropped when a tape changes. Each recomputation filters the
// result again with the search in force, so a search never shows a clip that
// left the group. Recomputing posts the notice with the ChangeType
// "RQSmartClipGroupSetNewClipsChangeType", which the catalog does not save on;
// edits of the name, description or condition mark the group file for saving.
//
// Keyed archive: "smart-clip-group-name", "smart-clip-group-description",
// "smart-clip-group-top-level-condition"; the older sequential form holds the
// same three values in this order.
class RQSmartClipGroup : public RQClipContainerBase, public platform::Coding {
public:
    RQSmartClipGroup(); // "New smart group", any-of with no conditions
    ~RQSmartClipGroup() override;
    static std::shared_ptr<RQSmartClipGroup> create();
    // The group and every condition class, for the keyed unarchiver.
    static void registerArchiveClass();
    static void registerLegacyDecoders(platform::TypedStreamReader& reader);

    RQCompoundConditionPtr topLevelCondition() const { return m_topLevelCondition; }
    // Keeps it and announces the change; the clips are recomputed on request.
    void setTopLevelCondition(const RQCompoundConditionPtr& condition);
    void updateMatchingClips();

    QString groupDescription() const { return m_groupDescription; }
    void setGroupDescription(const QString& description); // undoable

    std::shared_ptr<RQMasterCatalog> masterCatalog() const { return m_masterCatalog.lock(); }
    // Takes the catalog's keyword handler, turns categorization conditions
    // into keyword conditions where a keyword has their name, and gives the
    // handler to every keyword condition.
    void setMasterCatalog(const std::shared_ptr<RQMasterCatalog>& catalog);
    std::shared_ptr<RQKeywordHandler> keywordHandler() const { return m_keywordHandler; }
    void videoSourceWillBeDeleted(const std::shared_ptr<platform::Object>& tape);

    QDateTime firstClipDateRecorded() const;
    QDateTime lastClipDateRecorded() const;
    int compareFirstClipDateRecorded(const RQVideoClipContainer& other) const;
    void clearSearchCriteria() { clearSearch(); }

    // --- RQVideoClipContainer
    QString name() const override { return m_name; }
    void setName(const QString& name) override; // undoable
    QString containerDescription() const override { return m_groupDescription; }
    bool hasClipContainers() const override { return false; }
    bool isClipContainerFromSameSource(const RQVideoClipContainerPtr&) const override { return false; }
    bool doesSourceClipContainerNeedToBeFromSameSource() const override { return true; }
    RQVideoClipContainerList clipContainers() const override { return {}; }
    void addToClipContainers(const RQVideoClipContainerPtr&) override {}
    void removeFromClipContainers(const RQVideoClipContainerPtr&) override {}
    int indexOfClipContainer(const RQVideoClipContainerPtr&) const override { return -1; }
    void insertClipContainer(const RQVideoClipContainerPtr&, int) override {}
    void moveVideoClipContainer(const RQVideoClipContainerPtr&, int) override {}
    RQVideoClipList allClips() const override;
    RQVideoClipList displayClips() const override;
    void addToClips(const RQVideoClipPtr&) override {}
    void addVideoClipsToClips(const RQVideoClipList&) override {}
    bool canRemoveClips() const override { return false; }
    bool confirmClipRemoval() const override { return false; }
    void removeFromClips(const RQVideoClipPtr&) override {}
    void moveClipsBeforeClip(const RQVideoClipList&, const RQVideoClipPtr&) override {}
    void moveClipsAfterClip(const RQVideoClipList&, const RQVideoClipPtr&) override {}
    int numberOfFilteredClips() const override;
    bool canMoveClipsOutOfContainer() const override { return false; }
    bool allowsDraggedClipsToBeMovedFromSource() const override { return false; }
    void removeSelfFromParent() override {}
    bool isEditable() const override { return true; }
    void searchClipsUsingSearchCriteria(const std::shared_ptr<RQClipSearchMatching>& criteria) override;
    void sortGroupsByClipDate() override {}
    RQVideoClipContainerPtr parentVideoClipContainer() const override { return nullptr; }
    void setParentVideoClipContainer(const RQVideoClipContainerPtr&) override {}
    RQVideoClipContainerPtr rootVideoClipContainer() const override { return nullptr; }
    bool isNonTapeGroup() const override { return false; }
    QString draggingPasteboardType() const override
    {
        return QStringLiteral("smart clip group pasteboard type");
    }
    QString persistentStringDescription() const override; // "nonTapeClipGroup:<index>"
    QString didChangeNotificationName() const override;
    void didChangeWithUserInfo(const QVariantMap& userInfo) override;

    // --- Archiving
    QString archiveClassName() const override { return QStringLiteral("RQSmartClipGroup"); }
    QStringList archiveClassChain() const override;
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;
    void initWithLegacyValues(platform::TypedStreamReader& reader);

private:
    std::shared_ptr<RQSmartClipGroup> self();
    RQVideoClipList computeMatchingClips() const;
    void setComputedClips(RQVideoClipList clips);
    void clipsDidChange(const platform::Notification& notice);
    void prepareConditions();
    void keywordHandlerWasInvalidated();
    void observe();

    RQCompoundConditionPtr m_topLevelCondition;
    QString m_name;
    mutable std::optional<RQVideoClipList> m_clips;
    mutable std::unordered_set<const RQVideoClip*> m_clipSet;
    QString m_groupDescription;
    std::weak_ptr<RQMasterCatalog> m_masterCatalog;
    std::shared_ptr<RQKeywordHandler> m_keywordHandler;
    platform::ObserverToken m_clipObserver;
    platform::ObserverToken m_tapeObserver;
    platform::ObserverToken m_handlerObserver;
};
