/*
 * Surrounds a real RQVideoTape with a catalog, clip files and clip groups that a test can inspect.
 * TapeInCatalog links a tape to a FakeCatalog, whose temporary folder is a real one on disk, and
 * to an undo manager. InstalledTapeFiles makes a FakeTapeFiles the process-wide clip-file work; it
 * builds its paths from the folder of the clip's tape, so they stay empty until the tape has one.
 * FakeClipGroup takes part in undo only after it has been given an undo manager.
 */
#pragma once

// Stand-ins for what a tape calls into: its catalog, the clip-file work, clip
// groups and search criteria, each recording what it was asked.
#include "catalog/files/RQTapeClipFiles.h"
#include "catalog/model/RQBaseModel.h"
#include "catalog/model/RQChangeTypes.h"
#include "catalog/model/RQClipGroupNode.h"
#include "catalog/model/RQTapeCatalog.h"
#include "catalog/model/RQVideoClip.h"
#include "catalog/model/RQVideoTape.h"
#include "catalog/search/RQClipSearchMatching.h"
#include "platform/NotificationQueue.h"
#include "platform/UndoManager.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

namespace tapetest {

class FakeCatalog : public RQTapeCatalog {
public:
    QString nextVideoClipUniqueId() override
    {
        // Counts up first and pads with zeros to eight digits, so the first id is "00000001" and
        // the second "00000002".
        return QStringLiteral("%1").arg(++counter, 8, 10, QLatin1Char('0'));
    }
    QString catalogLocation() const override { return folder.path(); }
    std::vector<std::shared_ptr<RQVideoSource>> allTapes() const override { return tapes; }
    // Only the request is noted and no file is touched. Being a set, it holds a path once however
    // often it is added, and one removal takes it out.
    void addToFilesToRemoveWhenQuitting(const QString& path) override { toRemove.insert(path); }
    void removeFromFilesToRemoveWhenQuitting(const QString& path) override { toRemove.erase(path); }
    // The tape stays in tapes, so allTapes() still returns it after this call.
    void removeVideoSource(const std::shared_ptr<RQVideoSource>& tape) override { removed.push_back(tape); }
    std::shared_ptr<RQClipKeywordSource> keywordSource() override { return keywords; }

    int counter = 0;
    // Deleted from disk with the catalog. Declared ahead of the tape lists, so it is destroyed
    // after they have let go of their tapes.
    QTemporaryDir folder;
    std::vector<std::shared_ptr<RQVideoSource>> tapes;
    std::set<QString> toRemove;
    std::vector<std::shared_ptr<RQVideoSource>> removed;
    // Null unless a test sets it, so a tape that asks for keywords by default gets no source.
    std::shared_ptr<RQClipKeywordSource> keywords;
};

// Clip files named after the clip's file-system name in its tape's folder.
class FakeTapeFiles : public RQTapeClipFiles {
public:
    static QString folderOf(const RQVideoClip& clip)
    {
        // A clip without a tape, or with an owner that is not an RQVideoSource, gives an empty
        // folder, which the path methods pass on as an empty path.
        const auto tape = std::dynamic_pointer_cast<RQVideoSource>(clip.videoSource());
        return tape ? tape->videoSourcePath() : QString();
    }
    QString clipImagePath(const RQVideoClip& clip) override
    {
        const QString folder = folderOf(clip);
        // For the folder /T and the file-system name "A" this is /T/A_Image.jpg. The file need not
        // exist.
        return folder.isEmpty() ? QString() : folder + "/" + clip.filesystemName() + "_Image.jpg";
    }
    QString compressedMoviePath(const RQVideoClip& clip) override
    {
        const QString folder = folderOf(clip);
        return folder.isEmpty() ? QString() : folder + "/" + clip.filesystemName() + ".mov";
    }
    bool doesOriginalClipStillExist(const RQVideoClip& clip) override
    {
        return QFileInfo::exists(clip.pathToOriginalClip());
    }
    bool hasClipBeenCompressed(const RQVideoClip& clip) override
    {
        // A clip without a folder has an empty path, for which exists() is false, so it counts as
        // not compressed.
        return QFileInfo::exists(compressedMoviePath(clip));
    }
    void writeMetadataFileIfNonexistant(const std::shared_ptr<RQVideoClip>& clip) override
    {
        calls << "write " + clip->name();
    }
    void rewriteMetadataFile(const std::shared_ptr<RQVideoClip>& clip) override
    {
        calls << "rewrite " + clip->name();
    }
    void removeMetadataFile(const std::shared_ptr<RQVideoClip>& clip) override
    {
        calls << "remove " + clip->name();
    }
    void videoSourcePathWasSet(const std::shared_ptr<RQVideoClip>& clip) override
    {
        // A name that is already set is kept. Without this step, unnamed clips in one folder would
        // all share the same paths. Nothing here makes the names unique, so clips with equal names
        // still collide.
        if (clip->filesystemName().isEmpty())
            clip->setFilesystemName(clip->name());
    }
    void deleteOriginalDVClip(const std::shared_ptr<RQVideoClip>&) override {}
    bool changePathToOriginalClipUsingPath(const std::shared_ptr<RQVideoClip>& clip,
                                           const QString& folder) override
    {
        // Keeps the file name and swaps the folder: "/Movies/A.dv" with the folder "/New" becomes
        // "/New/A.dv". If no such file exists, the clip is left untouched and the result is false.
        const QString path = QDir(folder).filePath(QFileInfo(clip->pathToOriginalClip()).fileName());
        if (!QFileInfo::exists(path))
            return false;
        clip->setPathToOriginalClip(path);
        // Announced after the new path is in place, so whoever reacts to the change reads the new
        // value.
        clip->didChange();
        return true;
    }

    QStringList calls;
};

struct InstalledTapeFiles {
    InstalledTapeFiles() { RQTapeClipFiles::install(files); }
    // Leaves nothing installed, even if something was before, so two of these must not overlap.
    ~InstalledTapeFiles() { RQTapeClipFiles::install(nullptr); }
    std::shared_ptr<FakeTapeFiles> files = std::make_shared<FakeTapeFiles>();
};

// A clip group with its own clip list and children: enough of the container
// interface for a tape's operations on its groups. Not archivable.
class FakeClipGroup : public RQBaseModel, public RQVideoClipContainer, public RQClipGroupNode {
public:
    explicit FakeClipGroup(QString name = QStringLiteral("Group")) : m_name(std::move(name)) {}

    QString name() const override { return m_name; }
    void setName(const QString& name) override
    {
        m_name = name;
        // Like the undo code in removeFromClips(), this is meant for a group owned by a
        // shared_ptr; do not create one on the stack.
        didChange();
    }
    QString containerDescription() const override { return {}; }
    bool hasClipContainers() const override { return !children.empty(); }
    bool isClipContainerFromSameSource(const RQVideoClipContainerPtr&) const override { return true; }
    bool doesSourceClipContainerNeedToBeFromSameSource() const override { return true; }
    RQVideoClipContainerList clipContainers() const override { return children; }
    void addToClipContainers(const RQVideoClipContainerPtr& c) override { children.push_back(c); }
    // Through this interface child groups can be added but not removed, inserted or moved, and
    // their index is always kNotFound. Tests that need another order have to change children
    // directly.
    void removeFromClipContainers(const RQVideoClipContainerPtr&) override {}
    int indexOfClipContainer(const RQVideoClipContainerPtr&) const override { return kNotFound; }
    void insertClipContainer(const RQVideoClipContainerPtr&, int) override {}
    void moveVideoClipContainer(const RQVideoClipContainerPtr&, int) override {}
    bool hasClips() const override { return !clips.empty(); }
    RQVideoClipList allClips() const override { return clips; }
    // Searching has no effect on this group, so the displayed clips are simply all of its clips.
    bool hasDisplayClips() const override { return hasClips(); }
    RQVideoClipList displayClips() const override { return clips; }
    // Adds without a check for duplicates and without registering undo; in this class only
    // removeFromClips() can be undone.
    void addToClips(const RQVideoClipPtr& clip) override { clips.push_back(clip); }
    void addVideoClipsToClips(const RQVideoClipList& list) override
    {
        clips.insert(clips.end(), list.begin(), list.end());
    }
    bool canRemoveClips() const override { return true; }
    bool confirmClipRemoval() const override { return false; }
    void removeFromClips(const RQVideoClipPtr& clip) override
    {
        // Takes out the first occurrence only. A clip that is not in the list changes nothing and
        // registers no undo action.
        const auto it = std::find(clips.begin(), clips.end(), clip);
        if (it == clips.end())
            return;
        // Worked out before erase(), which invalidates the iterator.
        const int index = int(it - clips.begin());
        clips.erase(it);
        if (m_undo) {
            auto group = std::static_pointer_cast<FakeClipGroup>(shared_from_this());
            // Removing B from A, B, C records index 1, and undo puts it back between A and C. The
            // index fits only if later changes to the list have been undone first. The action
            // holds the group, which holds the undo manager, so its actions have to be cleared for
            // either to be freed.
            m_undo->registerUndo(
                group, [group, clip, index] { group->clips.insert(group->clips.begin() + index, clip); });
        }
    }
    void moveClipsBeforeClip(const RQVideoClipList&, const RQVideoClipPtr&) override {}
    void moveClipsAfterClip(const RQVideoClipList&, const RQVideoClipPtr&) override {}
    int numberOfFilteredClips() const override { return 0; }
    bool canMoveClipsOutOfContainer() const override { return true; }
    bool allowsDraggedClipsToBeMovedFromSource() const override { return true; }
    void removeSelfFromParent() override {}
    bool isEditable() const override { return true; }
    RQVideoClipPtr clipBeforeVideoClip(const RQVideoClipPtr&) const override { return nullptr; }
    RQVideoClipPtr clipAfterVideoClip(const RQVideoClipPtr&) const override { return nullptr; }
    void searchClipsUsingSearchCriteria(const std::shared_ptr<RQClipSearchMatching>&) override {}
    bool isCurrentlySearchingClips() const override { return false; }
    std::shared_ptr<platform::UndoManager> undoManager() const override { return m_undo; }
    void setUndoManager(const std::shared_ptr<platform::UndoManager>& undo) override { m_undo = undo; }
    void sortGroupsByClipDate() override {}
    RQVideoClipContainerPtr parentVideoClipContainer() const override { return m_parent.lock(); }
    void setParentVideoClipContainer(const RQVideoClipContainerPtr& parent) override { m_parent = parent; }
    // Goes up one level only, so for a nested group this is its direct parent.
    RQVideoClipContainerPtr rootVideoClipContainer() const override { return m_parent.lock(); }
    bool isNonTapeGroup() const override { return false; }
    QString draggingPasteboardType() const override { return QStringLiteral("ClipGroupPboardType"); }
    QString numberOfClipsString() const override { return QString::number(clips.size()); }
    QString totalLengthOfAllClipsString() const override { return {}; }
    QString numberOfCompressedClipsString() override { return {}; }
    QString numberOfOriginalClipsString() override { return {}; }
    QString persistentStringDescription() const override { return {}; }
    QString didChangeNotificationName() const override { return RQNotice::ClipGroupDidChange; }

    RQVideoClipContainerList clipGroupsThatContainClip(const RQVideoClipPtr& clip) const override
    {
        RQVideoClipContainerList found;
        // Looks at this group's own list and does not descend into children. The const cast is
        // needed because the method is const while the returned list holds non-const pointers.
        if (std::find(clips.begin(), clips.end(), clip) != clips.end())
            found.push_back(std::const_pointer_cast<FakeClipGroup>(
                std::static_pointer_cast<const FakeClipGroup>(shared_from_this())));
        return found;
    }
    void clearSearchCriteria() override { ++searchClears; }
    // Whatever the test put into firstDate; it is not worked out from the clips.
    QDateTime firstClipDateRecorded() const override { return firstDate; }

    RQVideoClipList clips;
    RQVideoClipContainerList children;
    QDateTime firstDate;
    int searchClears = 0;

private:
    QString m_name;
    // Weak because a parent owns its children through shared pointers; a strong pointer back would
    // keep both alive forever.
    std::weak_ptr<RQVideoClipContainer> m_parent;
    std::shared_ptr<platform::UndoManager> m_undo;
};

// Matches clips and groups by name.
class NameCriteria : public RQClipSearchMatching {
public:
    // Matches whole names, case-sensitively: "Clip" finds neither "clip" nor "Clip 1".
    explicit NameCriteria(QStringList names) : names(std::move(names)) {}
    bool clipContainerMatches(const RQVideoClipContainer& c) const override
    {
        return names.contains(c.name());
    }
    bool videoClipMatches(const RQVideoClip& clip) const override { return names.contains(clip.name()); }
    QStringList names;
};

// Without a valid date the clip keeps whatever date it was created with. The length is fixed at 10
// seconds, so three such clips total 30.
inline RQVideoClipPtr makeClip(const QString& name, const QDateTime& recorded = {}, qint32 offsetInFrames = 0)
{
    auto clip = RQVideoClip::create();
    clip->setName(name);
    if (recorded.isValid())
        clip->setDateRecorded(recorded);
    clip->setOffsetInFrames(offsetInFrames);
    clip->setDurationInSeconds(10);
    return clip;
}

inline QStringList namesOf(const RQVideoClipList& clips)
{
    QStringList names;
    for (const auto& clip : clips)
        names << clip->name();
    return names;
}

// A tape of the fake catalog with an undo manager of its own.
struct TapeInCatalog {
    // The default catalog is created anew for each call, so two tapes share a catalog only when
    // the same one is passed to both.
    explicit TapeInCatalog(const std::shared_ptr<FakeCatalog>& catalog = std::make_shared<FakeCatalog>(),
                           const QString& name = QStringLiteral("Tape"))
        : catalog(catalog)
    {
        undo->setLevelsOfUndo(10);
        tape->setMasterCatalog(catalog);
        tape->setUndoManager(undo);
        tape->setName(name);
        // The tape was named with the undo manager already attached, so clearing here keeps the
        // setup out of the test's undo stack.
        undo->removeAllActions();
        catalog->tapes.push_back(tape);
    }
    // Notices still queued hold the tape and would reach it after its folder
    // is gone; undo actions hold the tape, which holds the undo manager.
    ~TapeInCatalog()
    {
        // Flushed first because a notice handler may register new undo actions, which the next
        // line then drops too.
        platform::NotificationQueue::defaultQueue().flush();
        undo->removeAllActions();
    }
    std::shared_ptr<FakeCatalog> catalog;
    std::shared_ptr<platform::UndoManager> undo = std::make_shared<platform::UndoManager>();
    std::shared_ptr<RQVideoTape> tape = std::make_shared<RQVideoTape>();
};

} // namespace tapetest
