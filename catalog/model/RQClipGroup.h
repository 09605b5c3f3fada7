#pragma once

#include "catalog/model/RQClipContainerBase.h"
#include "catalog/model/RQClipGroupNode.h"
#include "platform/Coding.h"
#include "platform/NotificationCenter.h"

#include <QDateTime>
#include <QString>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>

// A clip group inside a tape: some of the tape's clips, kept in recording
// order, and further clip groups under it. The clips belong to the tape; the
// group only lists them. Child groups are owned and point back to this group
// through a non-owning parent link; a change anywhere below reaches this
// group's change notice at the end of the pass, and so the tape.
//
// Edits register their inverse with the undo manager the owner gives, and
// post "ClipGroupDidChangeNotification". Archived as "RQClipGroup" (class
// version 1: the older sequential form holds the description from version 1).
class RQClipGroup : public RQClipContainerBase, public platform::Coding, public RQClipGroupNode {
public:
    static constexpr int kClassVersion = 1;

    RQClipGroup(); // named "New group", empty description
    static std::shared_ptr<RQClipGroup> create();
    // Makes the clip groups, catalog-wide groups and clip references known
    // to the keyed unarchiver.
    static void registerArchiveClass();

    // --- RQVideoClipContainer
    QString name() const override { return m_name; }
    void setName(const QString& name) override;
    QString containerDescription() const override { return m_groupDescription; }
    bool isClipContainerFromSameSource(const RQVideoClipContainerPtr& other) const override;
    bool doesSourceClipContainerNeedToBeFromSameSource() const override { return true; }
    // The listed clips that are still on the group's tape: a clip that left
    // its tape is neither shown nor stored (undoing its removal shows it again).
    RQVideoClipList allClips() const override;
    void addToClips(const RQVideoClipPtr& clip) override;
    void addVideoClipsToClips(const RQVideoClipList& clips) override;
    bool canRemoveClips() const override { return true; }
    bool confirmClipRemoval() const override { return false; }
    void removeFromClips(const RQVideoClipPtr& clip) override;
    void moveClipsBeforeClip(const RQVideoClipList& clips, const RQVideoClipPtr& clip) override;
    void moveClipsAfterClip(const RQVideoClipList& clips, const RQVideoClipPtr& clip) override;
    bool canMoveClipsOutOfContainer() const override { return true; }
    bool allowsDraggedClipsToBeMovedFromSource() const override { return true; }
    void removeSelfFromParent() override;
    bool isEditable() const override; // the tape's answer
    void searchClipsUsingSearchCriteria(const std::shared_ptr<RQClipSearchMatching>& criteria) override;
    void sortGroupsByClipDate() override; // groups without dates first; no undo
    RQVideoClipContainerPtr parentVideoClipContainer() const override { return m_parent.lock(); }
    void setParentVideoClipContainer(const RQVideoClipContainerPtr& parent) override { m_parent = parent; }
    RQVideoClipContainerPtr rootVideoClipContainer() const override;
    bool isNonTapeGroup() const override { return false; }
    QString draggingPasteboardType() const override { return QStringLiteral("ClipGroupPboardType"); }
    QString persistentStringDescription() const override; // "<parent's text>,<index>"
    QString didChangeNotificationName() const override;

    // --- RQClipGroupNode
    RQVideoClipContainerList clipGroupsThatContainClip(const RQVideoClipPtr& clip) const override;
    void clearSearchCriteria() override { clearSearch(); }
    QDateTime firstClipDateRecorded() const override;

    QString groupDescription() const { return m_groupDescription; }
    void setGroupDescription(const QString& description);
    QDateTime lastClipDateRecorded() const;
    // -1, 0 or 1; a group without a first date sorts before one with a date.
    int compareFirstClipDateRecorded(const RQVideoClipContainer& other) const;

    // --- Archiving
    QString archiveClassName() const override { return QStringLiteral("RQClipGroup"); }
    QStringList archiveClassChain() const override
    {
        return {archiveClassName(), QStringLiteral("RQBaseModel"), QStringLiteral("NSObject")};
    }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;
    // The older sequential form: parent, name, clips, child groups and (from
    // class version 1) the description. Entries of the wrong kind are dropped.
    void initWithLegacyFields(const platform::ObjectPtr& parent, const QString& name,
                              const RQVideoClipList& clips, const RQVideoClipContainerList& groups,
                              const QString& description);

protected:
    std::shared_ptr<RQClipGroup> self();
    std::shared_ptr<const RQClipGroup> self() const;
    void encodeParentAndName(platform::KeyedArchiver& coder) const;
    void encodeGroupsAndDescription(platform::KeyedArchiver& coder) const;
    // Parent, name, child groups and description; false after a fault.
    bool decodeCommon(platform::KeyedUnarchiver& coder);
    // Observes the children and repairs their parent links after reading.
    void adoptDecodedChildren();
    // Moves items of `list` by the reordering rule: the items are taken from
    // the last to the first and each lands at the target index.
    template <class T> static void moveItems(std::vector<T>& list, const std::vector<T>& items, int target);
    void _setClips(const RQVideoClipList& clips);
    virtual void moveClipsToIndex(const RQVideoClipList& clips, int index);
    int indexOfClipInAllClips(const RQVideoClipPtr& clip) const;
    bool acceptsChildContainer(const RQVideoClipContainerPtr& group) const override;
    void observeChildContainer(const RQVideoClipContainerPtr& group) override;

    std::weak_ptr<RQVideoClipContainer> m_parent;
    QString m_name;
    RQVideoClipList m_clips;
    QString m_groupDescription;

private:
    void childDidChange(const platform::Notification& notice);

    // One observer per notice name of the children; a delivered notice counts
    // when any of the objects that posted it during the pass is a child.
    std::map<QString, platform::ObserverToken> m_childObservers;
};

template <class T> void RQClipGroup::moveItems(std::vector<T>& list, const std::vector<T>& items, int target)
{
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        const auto found = std::find(list.begin(), list.end(), *it);
        if (found == list.end())
            continue;
        const int index = int(found - list.begin());
        if (index == target)
            continue;
        const T item = *found;
        list.erase(found);
        if (index < target)
            --target;
        list.insert(list.begin() + std::clamp(target, 0, int(list.size())), item);
    }
}
