#pragma once

#include "catalog/keywords/RQClipKeyword.h"
#include "catalog/model/RQBaseModel.h"
#include "platform/Coding.h"

#include <QString>

#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

namespace platform {
class TypedStreamReader;
class UndoManager;
} // namespace platform

// One keyword of the catalog's keyword tree. A keyword owns its children and
// keeps a weak link to its parent; the tree never holds a keyword twice and
// never holds a cycle (insertions that would make one are refused). Copies of
// a keyword are the keyword itself: keywords are compared by identity.
//
// Edits register their inverse with the keyword's undo manager (the catalog's,
// handed down to every child) and post "RQKeywordDidChangeNotification"; the
// keyword handler saves the tree on that notice.
//
// Keyed archive: "keyword-name", "keyword-unique-id" (absent while none was
// made), "keyword-child-keywords" (absent without children). The older
// sequential form holds name, identifier and child list in that order.
class RQKeyword : public RQBaseModel, public platform::Coding, public RQClipKeyword {
public:
    using Ptr = std::shared_ptr<RQKeyword>;
    using List = std::vector<Ptr>;

    RQKeyword(); // named with the localized "New Keyword"
    static Ptr create();
    static Ptr create(const QString& name);
    static void registerArchiveClass();
    // Teaches a sequential-archive reader the older form of the class.
    static void registerLegacyDecoder(platform::TypedStreamReader& reader);

    QString name() const override { return m_name; }
    void setName(const QString& name); // undoable; an equal name does nothing
    // Made, kept and announced on first request.
    QString globallyUniqueId();
    QString uniqueId() override { return globallyUniqueId(); }
    // Without making one.
    QString storedUniqueId() const { return m_uniqueId; }

    // This keyword or the first match among its descendants, depth first in
    // child order; null for an empty text or no match.
    Ptr keywordForUniqueId(const QString& uniqueId);
    Ptr keywordForName(const QString& name);

    bool hasChildKeywords() const { return !m_childKeywords.empty(); }
    const List& childKeywords() const { return m_childKeywords; }
    Ptr parent() const { return m_parent.lock(); }
    std::shared_ptr<RQClipKeyword> parentKeyword() const override { return parent(); }
    int indexOfChildKeyword(const Ptr& child) const; // -1 when not a child
    // Every descendant, breadth first.
    List everyChildKeyword() const;
    // Whether `keyword` is an ancestor of this keyword.
    bool keywordIsParent(const Ptr& keyword) const;

    // The index is clamped to the list. A keyword that is already in the tree
    // above or at this one, or already a child, is refused.
    void insertChildKeyword(const Ptr& child, int index);
    void addToChildKeywords(const Ptr& child);
    void removeFromChildKeywords(const Ptr& child);
    // The child lands at `index` of the list before the move, less one when it
    // came from below it.
    void moveChildKeyword(const Ptr& child, int index);
    // Installs a whole child list (undo and redo of a reorder).
    void _setChildKeywords(const List& children);

    std::shared_ptr<platform::UndoManager> undoManager() const { return m_undoManager; }
    void setUndoManager(const std::shared_ptr<platform::UndoManager>& undoManager) override;

    QString didChangeNotificationName() const override;

    QString archiveClassName() const override { return QStringLiteral("RQKeyword"); }
    QStringList archiveClassChain() const override;
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

    // Sets the parent links below this keyword and drops every child that is
    // already in the tree elsewhere (a damaged file may share or nest a
    // keyword in itself); answers how many were dropped. `seen` collects the
    // keywords of the tree walked so far.
    int adoptChildren(std::unordered_set<const RQKeyword*>& seen, int depth = 0);

private:
    Ptr self();
    void registerUndo(std::function<void(RQKeyword&)> action, const char* actionName);
    bool isInSubtreeOf(const RQKeyword* keyword) const;

    QString m_name;
    QString m_uniqueId;
    List m_childKeywords;
    std::weak_ptr<RQKeyword> m_parent;
    std::shared_ptr<platform::UndoManager> m_undoManager;
};
