#pragma once

#include "catalog/model/RQBaseModel.h"
#include "catalog/model/RQVideoClipContainer.h"

#include <functional>
#include <memory>
#include <optional>

// What the tape, the clip groups and the smart groups share as clip
// containers: the owned list of child groups and its undoable edits, the undo
// manager and the registration of undo steps against the container itself,
// the neighbours of a clip among the shown clips, and the count texts.
//
// Children are owned; each points back through its non-owning parent link and
// shares this container's undo manager. A subclass decides which children it
// takes, whether its list may change now, what its undo steps are called and
// how it watches its children. Every edit of the list registers its inverse
// and posts the container's notice with the change type ClipContainerAdded.
class RQClipContainerBase : public RQBaseModel, public RQVideoClipContainer {
public:
    bool hasClipContainers() const override { return !m_clipGroups.empty(); }
    RQVideoClipContainerList clipContainers() const override { return m_clipGroups; }
    void addToClipContainers(const RQVideoClipContainerPtr& group) override;
    void removeFromClipContainers(const RQVideoClipContainerPtr& group) override;
    int indexOfClipContainer(const RQVideoClipContainerPtr& group) const override;
    // Clamped to the list's bounds; undoable like an addition.
    void insertClipContainer(const RQVideoClipContainerPtr& group, int index) override;
    // The group lands before the one that was at `index` (the end when past it).
    void moveVideoClipContainer(const RQVideoClipContainerPtr& group, int index) override;

    bool hasClips() const override { return !allClips().empty(); }
    bool hasDisplayClips() const override { return !displayClips().empty(); }
    // The search result while searching, else allClips().
    RQVideoClipList displayClips() const override;
    int numberOfFilteredClips() const override;
    bool isCurrentlySearchingClips() const override { return m_currentSearchCriteria != nullptr; }
    RQVideoClipPtr clipBeforeVideoClip(const RQVideoClipPtr& clip) const override;
    RQVideoClipPtr clipAfterVideoClip(const RQVideoClipPtr& clip) const override;

    // Counted over allClips(); the tape keeps its own cached counts.
    QString numberOfClipsString() const override;
    QString totalLengthOfAllClipsString() const override;
    QString numberOfCompressedClipsString() override;
    QString numberOfOriginalClipsString() override;

    std::shared_ptr<platform::UndoManager> undoManager() const override { return m_undoManager; }
    // Drops the old manager's steps of this container and hands the manager
    // on to every child group.
    void setUndoManager(const std::shared_ptr<platform::UndoManager>& undoManager) override;

protected:
    struct ChildActionNames {
        const char* addition;
        const char* deletion;
    };

    // Whether `group` may become a child; false by default.
    virtual bool acceptsChildContainer(const RQVideoClipContainerPtr& group) const;
    // False while the list must not change (a locked tape).
    virtual bool canChangeChildContainers() const { return true; }
    virtual ChildActionNames childActionNames() const { return {"Group Addition", "Group Deletion"}; }
    // Called for each new child, after its parent link is set.
    virtual void observeChildContainer(const RQVideoClipContainerPtr& group) {}

    // Registers `action` as the undo step of this container, named `actionName`
    // (no name when null); nothing without an undo manager.
    void registerUndo(std::function<void()> action, const char* actionName);
    void _setClipGroups(const RQVideoClipContainerList& groups);
    // Stores a text field with an undo step that gives the old text back
    // through `setter`, and posts the notice; nothing when it is unchanged.
    template <class Self>
    void changeText(QString& field, const QString& value, void (Self::*setter)(const QString&),
                    const char* actionName);

    // The answers of the child groups, in order.
    RQVideoClipContainerList childGroupsThatContainClip(const RQVideoClipPtr& clip) const;
    // Drops the search result and the criteria here and in every child group.
    void clearSearch();
    // A removed clip leaves the search result too (one occurrence of it).
    void dropFromFilteredClips(const RQVideoClipPtr& clip);
    // The search result over the children and `own`: breadth first, a matching
    // descendant brings all its clips and hides its children; then the clips
    // of `own` that match; each clip once.
    RQVideoClipList searchResult(const RQClipSearchMatching& criteria, const RQVideoClipList& own) const;

    RQVideoClipContainerList m_clipGroups;
    std::shared_ptr<platform::UndoManager> m_undoManager;
    std::shared_ptr<RQClipSearchMatching> m_currentSearchCriteria;
    // Computed on request by a container whose clips are computed too.
    mutable std::optional<RQVideoClipList> m_filteredClips;

private:
    std::shared_ptr<RQClipContainerBase> container();
    void didAddChildContainer(const RQVideoClipContainerPtr& group);
};

template <class Self>
void RQClipContainerBase::changeText(QString& field, const QString& value,
                                     void (Self::*setter)(const QString&), const char* actionName)
{
    if (value == field)
        return;
    const QString old = field;
    auto me = std::static_pointer_cast<Self>(shared_from_this());
    registerUndo([me, old, setter] { ((*me).*setter)(old); }, actionName);
    field = value;
    didChange();
}
