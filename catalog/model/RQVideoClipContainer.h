#pragma once

#include <QString>

#include <memory>
#include <vector>

class RQClipSearchMatching;
class RQVideoClip;
class RQVideoClipContainer;
namespace platform {
class UndoManager;
}

using RQVideoClipPtr = std::shared_ptr<RQVideoClip>;
using RQVideoClipList = std::vector<RQVideoClipPtr>;
using RQVideoClipContainerPtr = std::shared_ptr<RQVideoClipContainer>;
using RQVideoClipContainerList = std::vector<RQVideoClipContainerPtr>;

// What the outline, the clip area and the commands ask of anything that holds
// clips: a tape, a clip group inside a tape, a catalog-wide group or a smart
// group. Every implementation is also a model object (RQBaseModel), so a
// container can be cast to platform::Object for notices, undo and archives.
//
// Edits of a container that is not editable are ignored. Edits register their
// inverse with the container's undo manager and post the container's change
// notice.
class RQVideoClipContainer {
public:
    // Answered by indexOfClipContainer for a container that is not a child.
    static constexpr int kNotFound = 2147483647;

    virtual ~RQVideoClipContainer() = default;

    virtual QString name() const = 0;
    virtual void setName(const QString& name) = 0;
    virtual QString containerDescription() const = 0;

    // Child containers.
    virtual bool hasClipContainers() const = 0;
    virtual bool isClipContainerFromSameSource(const RQVideoClipContainerPtr& other) const = 0;
    virtual bool doesSourceClipContainerNeedToBeFromSameSource() const = 0;
    virtual RQVideoClipContainerList clipContainers() const = 0;
    virtual void addToClipContainers(const RQVideoClipContainerPtr& container) = 0;
    virtual void removeFromClipContainers(const RQVideoClipContainerPtr& container) = 0;
    virtual int indexOfClipContainer(const RQVideoClipContainerPtr& container) const = 0;
    virtual void insertClipContainer(const RQVideoClipContainerPtr& container, int index) = 0;
    virtual void moveVideoClipContainer(const RQVideoClipContainerPtr& container, int index) = 0;

    // Clips.
    virtual bool hasClips() const = 0;
    virtual RQVideoClipList allClips() const = 0;
    virtual bool hasDisplayClips() const = 0;
    // The search result while searching, else allClips().
    virtual RQVideoClipList displayClips() const = 0;
    virtual void addToClips(const RQVideoClipPtr& clip) = 0;
    virtual void addVideoClipsToClips(const RQVideoClipList& clips) = 0;
    virtual bool canRemoveClips() const = 0;
    virtual bool confirmClipRemoval() const = 0;
    virtual void removeFromClips(const RQVideoClipPtr& clip) = 0;
    // The clips land, in their given order, at the index of `clip` (before)
    // or after it; a target clip that is not in the container changes nothing.
    virtual void moveClipsBeforeClip(const RQVideoClipList& clips, const RQVideoClipPtr& clip) = 0;
    virtual void moveClipsAfterClip(const RQVideoClipList& clips, const RQVideoClipPtr& clip) = 0;
    virtual int numberOfFilteredClips() const = 0;
    virtual bool canMoveClipsOutOfContainer() const = 0;
    virtual bool allowsDraggedClipsToBeMovedFromSource() const = 0;
    virtual void removeSelfFromParent() = 0;
    virtual bool isEditable() const = 0;
    // Neighbours in displayClips(); null for the ends, a clip not shown or null.
    virtual RQVideoClipPtr clipBeforeVideoClip(const RQVideoClipPtr& clip) const = 0;
    virtual RQVideoClipPtr clipAfterVideoClip(const RQVideoClipPtr& clip) const = 0;

    // Search.
    virtual void searchClipsUsingSearchCriteria(const std::shared_ptr<RQClipSearchMatching>& criteria) = 0;
    virtual bool isCurrentlySearchingClips() const = 0;

    virtual std::shared_ptr<platform::UndoManager> undoManager() const = 0;
    virtual void setUndoManager(const std::shared_ptr<platform::UndoManager>& undoManager) = 0;
    virtual void sortGroupsByClipDate() = 0;

    // Tree: the parent link never owns.
    virtual RQVideoClipContainerPtr parentVideoClipContainer() const = 0;
    virtual void setParentVideoClipContainer(const RQVideoClipContainerPtr& parent) = 0;
    virtual RQVideoClipContainerPtr rootVideoClipContainer() const = 0;
    virtual bool isNonTapeGroup() const = 0;
    virtual QString draggingPasteboardType() const = 0;

    // Display texts.
    virtual QString numberOfClipsString() const = 0;
    virtual QString totalLengthOfAllClipsString() const = 0;
    virtual QString numberOfCompressedClipsString() = 0;
    virtual QString numberOfOriginalClipsString() = 0;
    // A text the outline stores to find the container again after a restart.
    virtual QString persistentStringDescription() const = 0;
    virtual QString didChangeNotificationName() const = 0;
};
