#pragma once

#include "catalog/model/RQClipGroup.h"

#include <memory>
#include <vector>

class RQMasterCatalog;
class RQVideoClipReference;

// A catalog-wide group: clips of any tapes in the order the user arranges,
// held as clip references (tape id, clip id) so the group is stored in the
// catalog's "NonTapeGroups" file apart from the tapes. The reference list is
// the content: allClips() is computed from it on each call, leaving out
// references that do not resolve now; those stay in place and are saved.
// Posts "NonTapeClipGroupDidChangeNotification"; every change also marks the
// catalog's group file for saving.
class RQNonTapeClipGroup : public RQClipGroup {
public:
    static std::shared_ptr<RQNonTapeClipGroup> create();

    bool doesSourceClipContainerNeedToBeFromSameSource() const override { return false; }
    RQVideoClipList allClips() const override;
    void addToClips(const RQVideoClipPtr& clip) override;      // appends; no undo
    void removeFromClips(const RQVideoClipPtr& clip) override; // one occurrence
    bool allowsDraggedClipsToBeMovedFromSource() const override { return false; }
    bool isEditable() const override { return true; }
    bool isNonTapeGroup() const override { return true; }
    QString draggingPasteboardType() const override
    {
        return QStringLiteral("non tape clip group pasteboard type");
    }
    QString persistentStringDescription() const override; // "nonTapeClipGroup:<index>"
    QString didChangeNotificationName() const override;
    void didChangeWithUserInfo(const QVariantMap& userInfo) override;
    RQVideoClipContainerList clipGroupsThatContainClip(const RQVideoClipPtr& clip) const override;

    std::shared_ptr<RQMasterCatalog> masterCatalog() const { return m_masterCatalog.lock(); }
    // Passed on to every reference and every child group.
    void setMasterCatalog(const std::shared_ptr<RQMasterCatalog>& catalog);
    const std::vector<std::shared_ptr<RQVideoClipReference>>& clipReferences() const
    {
        return m_clipReferences;
    }
    // The catalog deletes the tape: its clips leave the group (undoable).
    void videoSourceWillBeDeleted(const std::shared_ptr<platform::Object>& tape);

    QString archiveClassName() const override { return QStringLiteral("RQNonTapeClipGroup"); }
    QStringList archiveClassChain() const override;
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;
    // The older sequential form: parent, name, child groups, description, references.
    void initWithLegacyReferences(const QString& name, const RQVideoClipContainerList& groups,
                                  const QString& description,
                                  const std::vector<std::shared_ptr<RQVideoClipReference>>& references);

protected:
    void moveClipsToIndex(const RQVideoClipList& clips, int index) override;

private:
    void _setClipReferences(const std::vector<std::shared_ptr<RQVideoClipReference>>& references);
    std::vector<std::shared_ptr<RQVideoClipReference>> resolvingReferences() const;

    std::vector<std::shared_ptr<RQVideoClipReference>> m_clipReferences;
    std::weak_ptr<RQMasterCatalog> m_masterCatalog;
};
