#pragma once

#include "catalog/keywords/RQClipKeywordSource.h"
#include "catalog/keywords/RQKeyword.h"
#include "platform/NotificationCenter.h"

#include <QString>

#include <memory>
#include <optional>
#include <set>

class RQMasterCatalog;

// The keyword tree of the open catalog: read on first use, written back after
// every change. The tree lives in two files named "Keywords" (a keyed archive
// whose root is the list of root keywords; older files are sequential
// archives of the same list): one in the catalog folder, one in the
// application data folder. Both are written on every save, the catalog copy
// first.
//
// Loading tries the catalog copy (an older one is rewritten in keyed form at
// once), then the application data copy, then the bundled "DefaultKeywords"
// seed. A copy that can be read in neither form is renamed aside ("Keywords
// (unreadable)", logged) before anything could be saved over it. While no
// source yields a tree, nothing is saved and the next request tries again.
//
// One handler per process: sharedKeywordHandlerForMasterCatalog makes it for
// the first catalog it is given and keeps it until the catalog folder moves
// ("MasterCatalogDidChangeCatalogLocationNotification"); it is then dropped
// and "RQSharedKeywordHandlerInvalidatedNotification" posted. A handler
// reads and writes only the folder its catalog had when it was made.
//
// Main thread only.
class RQKeywordHandler : public platform::Object, public RQClipKeywordSource {
public:
    static inline const QString InvalidatedNotification =
        QStringLiteral("RQSharedKeywordHandlerInvalidatedNotification");
    static inline const QString KeywordsFilename = QStringLiteral("Keywords");

    static std::shared_ptr<RQKeywordHandler>
    sharedKeywordHandlerForMasterCatalog(const std::shared_ptr<RQMasterCatalog>& catalog);
    // Drops the shared handler and posts the invalidation notice.
    static void invalidateSharedKeywordHandler();

    explicit RQKeywordHandler(const std::shared_ptr<RQMasterCatalog>& catalog);
    ~RQKeywordHandler() override;

    std::shared_ptr<RQMasterCatalog> masterCatalog() const { return m_catalog.lock(); }
    QString catalogKeywordsPath() const;
    static QString applicationSupportKeywordsPath();

    // Loads first when needed; empty while no source yields a tree.
    const RQKeyword::List& rootKeywords();
    bool isLoaded() const { return m_rootKeywords.has_value(); }
    bool loadKeywords();
    // Writes both copies; false when either failed or nothing is loaded.
    bool saveKeywords();

    RQKeyword::Ptr findKeywordForUniqueId(const QString& uniqueId);
    RQKeyword::Ptr findKeywordForName(const QString& name);
    // Depth first: each keyword, then its children with their descendants.
    RQKeyword::List flattenedKeywords();

    // RQClipKeywordSource
    std::shared_ptr<RQClipKeyword> keywordForUniqueId(const QString& uniqueId) override;
    std::shared_ptr<RQClipKeyword> keywordForName(const QString& name) override;
    std::vector<std::shared_ptr<RQClipKeyword>> allKeywordsFlattened() override;

    // Root edits; each saves.
    void insertKeyword(const RQKeyword::Ptr& keyword, int index); // undoable
    void addToKeywords(const RQKeyword::Ptr& keyword);
    void removeFromKeywords(const RQKeyword::Ptr& keyword);     // not undoable
    int indexOfKeyword(const RQKeyword::Ptr& keyword) const;    // -1 when not a root
    void moveKeyword(const RQKeyword::Ptr& keyword, int index); // undoable

private:
    std::shared_ptr<platform::UndoManager> catalogUndoManager() const;
    void giveUndoManagerToRoots();
    // Reads one copy; none when it is missing or unreadable (then set aside).
    std::optional<RQKeyword::List> readKeywordsFile(const QString& path, bool* olderForm);
    bool loadDefaultKeywords();
    void _setRootKeywords(const RQKeyword::List& roots);

    std::weak_ptr<RQMasterCatalog> m_catalog;
    QString m_catalogLocation;
    std::optional<RQKeyword::List> m_rootKeywords;
    platform::ObserverToken m_keywordObserver;
    bool m_loading = false;
    // Unreadable copies that could not be renamed aside: never written.
    std::set<QString> m_blockedPaths;
};
