/*
 * Reads, edits and writes the keyword tree of one catalog folder, and hands out the handler that
 * the process shares. Lookups go through rootKeywords, which loads on demand; loading fills
 * m_rootKeywords and then gives the roots the catalog's undo manager. Root edits save by
 * themselves, while an edit deeper in the tree arrives as a change notice, is traced up to its
 * root and saves if that root is one of ours. An active m_keywordObserver doubles as the sign that
 * this handler is still in service: once invalidation resets it, saveKeywords refuses to write.
 */
#include "catalog/keywords/RQKeywordHandler.h"
#include "catalog/support/RQStorageProblem.h"

#include "catalog/legacy/RQGroupLegacyReading.h"
#include "catalog/model/RQChangeTypes.h"
#include "catalog/storage/RQMasterCatalog.h"
#include "catalog/support/RQLogger.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/Localization.h"
#include "platform/PropertyList.h"
#include "platform/Resources.h"
#include "platform/UndoManager.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <unordered_set>

namespace {

// The handler in use and the subscription that retires it when the catalog folder moves. Both
// outlive single calls and are emptied together by releaseSharedState.
struct SharedState {
    std::shared_ptr<RQKeywordHandler> handler;
    platform::ObserverToken locationObserver;
};

// The shared handler goes when the application object does, while Qt and
// the notification centre still work: left to the end of the process, its
// destructor (which logs) and its keywords' would run after Qt's own
// globals are gone.
void releaseSharedState();

// The static is built on the first call, so the post routine is registered exactly once, and only
// in a process that asked for the state.
SharedState& shared()
{
    static SharedState state = [] {
        qAddPostRoutine(&releaseSharedState);
        return SharedState();
    }();
    return state;
}

// Drops the references directly instead of calling invalidateSharedKeywordHandler, so no
// invalidation notice goes out while the application is closing.
void releaseSharedState()
{
    SharedState& state = shared();
    state.handler.reset();
    state.locationObserver.reset();
}

// The root of the tree a keyword belongs to.
RQKeyword::Ptr rootOf(RQKeyword::Ptr keyword)
{
    // A null keyword comes back as null, and a keyword without a living parent is its own root.
    // For A > B > C, starting at C, the loop steps to B, then A, and answers A.
    for (auto parent = keyword ? keyword->parent() : nullptr; parent; parent = parent->parent())
        keyword = parent;
    return keyword;
}

// A free name beside `path` for a file that could not be read.
QString unreadablePath(const QString& path)
{
    // The first candidate has no number and the next is "(unreadable 2)", up to 99. If all are
    // taken the result is empty, which the caller treats like a failed rename: the path is blocked
    // instead of overwritten.
    for (int i = 1; i < 100; ++i) {
        const QString candidate =
            path + (i == 1 ? QStringLiteral(" (unreadable)") : QStringLiteral(" (unreadable %1)").arg(i));
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
    return {};
}

} // namespace

// Answers the current handler when its catalog is alive and still at the recorded folder,
// whichever catalog is passed in. Otherwise that handler is retired and a new one made for the
// given catalog. With a null catalog nothing is made, so the answer may be null.
std::shared_ptr<RQKeywordHandler>
RQKeywordHandler::sharedKeywordHandlerForMasterCatalog(const std::shared_ptr<RQMasterCatalog>& catalog)
{
    SharedState& state = shared();
    // Subscribed on the first request and kept across handlers, since it calls the static
    // invalidation and is tied to no particular instance.
    if (!state.locationObserver.isActive()) {
        state.locationObserver = platform::NotificationCenter::defaultCenter().addObserver(
            RQMasterCatalog::CatalogLocationDidChangeNotification,
            [](const platform::Notification&) { invalidateSharedKeywordHandler(); });
    }
    // A handler made before the folder moved must not be handed out (the
    // catalog reads its groups before it announces the move), nor one whose
    // catalog is gone.
    if (state.handler) {
        const auto owner = state.handler->masterCatalog();
        // Compares the folder recorded at construction with the catalog's present one. This
        // catches a move whose notice has not arrived yet.
        if (!owner || owner->catalogLocation() != state.handler->m_catalogLocation)
            invalidateSharedKeywordHandler();
    }
    if (!state.handler && catalog) {
        state.handler = std::make_shared<RQKeywordHandler>(catalog);
        catalog->setKeywordSource(state.handler);
    }
    return state.handler;
}

void RQKeywordHandler::invalidateSharedKeywordHandler()
{
    SharedState& state = shared();
    // The local pointer keeps the old handler alive through the block while the shared slot is
    // already empty, so it can still be detached from its catalog.
    if (const auto old = std::move(state.handler)) {
        state.handler.reset();
        // Retired: it neither saves nor answers for the catalog any more.
        old->m_keywordObserver.reset();
        if (const auto catalog = old->masterCatalog())
            catalog->setKeywordSource(nullptr);
    }
    // Posted even when there was no handler to drop. It comes last, so a listener that asks for
    // the shared handler finds the slot empty and gets a new one.
    platform::NotificationCenter::defaultCenter().post(InvalidatedNotification, nullptr);
}

// Copies the folder path now, because the catalog may move later while this handler must stay with
// the files it was made for. No file is read here; that waits for the first request.
RQKeywordHandler::RQKeywordHandler(const std::shared_ptr<RQMasterCatalog>& catalog)
    : m_catalog(catalog), m_catalogLocation(catalog ? catalog->catalogLocation() : QString())
{
    m_keywordObserver = platform::NotificationCenter::defaultCenter().addObserver(
        RQNotice::KeywordDidChange, [this](const platform::Notification& notice) {
            // Building a tree can itself post change notices. Until the tree is in place they must
            // not trigger a save, which would write an incomplete list.
            if (m_loading || !m_rootKeywords)
                return;
            // Only changes of this tree: a retired handler's keywords may still be about.
            for (const auto& object : notice.postingObjects) {
                const auto root = rootOf(std::dynamic_pointer_cast<RQKeyword>(object));
                if (root && std::find(m_rootKeywords->begin(), m_rootKeywords->end(), root) !=
                                m_rootKeywords->end()) {
                    // One save writes the whole tree, so the first keyword of ours is enough and
                    // the remaining posting objects need no look.
                    saveKeywords();
                    return;
                }
            }
        });
}

RQKeywordHandler::~RQKeywordHandler()
{
    qInfo().noquote() << QStringLiteral("deallocing the keyword handler?");
}

// An empty result means the catalog had no folder; loadKeywords and saveKeywords then skip the
// catalog copy and work with the application data copy alone.
QString RQKeywordHandler::catalogKeywordsPath() const
{
    return m_catalogLocation.isEmpty() ? QString() : QDir(m_catalogLocation).filePath(KeywordsFilename);
}

QString RQKeywordHandler::applicationSupportKeywordsPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(KeywordsFilename);
}

std::shared_ptr<platform::UndoManager> RQKeywordHandler::catalogUndoManager() const
{
    const auto catalog = masterCatalog();
    return catalog ? catalog->undoManager() : nullptr;
}

// Requires a loaded tree, as m_rootKeywords is dereferenced unchecked. Passing it to the roots
// suffices, because a keyword hands the manager down to its children.
void RQKeywordHandler::giveUndoManagerToRoots()
{
    const auto undoManager = catalogUndoManager();
    for (const auto& keyword : *m_rootKeywords)
        keyword->setUndoManager(undoManager);
}

// The reference points into m_rootKeywords and so follows later root edits; copy the list before
// looping over it if the loop adds, removes or moves roots. After a failed load the static empty
// list is returned and the next call tries to load again.
const RQKeyword::List& RQKeywordHandler::rootKeywords()
{
    static const RQKeyword::List none;
    if (!m_rootKeywords)
        loadKeywords();
    return m_rootKeywords ? *m_rootKeywords : none;
}

// Does nothing once a tree is present, so it cannot serve as a reload. An empty list read from a
// file counts as loaded; only the absence of a list sends the search on to the next source.
bool RQKeywordHandler::loadKeywords()
{
    if (m_rootKeywords)
        return true;
    m_loading = true;
    const QString catalogPath = catalogKeywordsPath();
    const QString supportPath = applicationSupportKeywordsPath();
    bool olderForm = false;
    std::optional<RQKeyword::List> roots;
    if (!catalogPath.isEmpty())
        roots = readKeywordsFile(catalogPath, &olderForm);
    if (roots && olderForm) {
        QString error;
        std::vector<platform::ObjectPtr> objects(roots->begin(), roots->end());
        // A failed rewrite is logged and otherwise ignored: the tree has been read and stays
        // usable, and a later save writes the keyed form again.
        if (!platform::KeyedArchiver::archiveRootObjectsToFile(objects, catalogPath, &error))
            RQLogger::appendln(
                QStringLiteral("Could not rewrite '%1' as a keyed archive: %2").arg(catalogPath, error));
    }
    // When both paths name the same file, a second attempt is pointless. An older form found here
    // is not rewritten at once, but the next save replaces it.
    if (!roots && QFileInfo(supportPath) != QFileInfo(catalogPath))
        roots = readKeywordsFile(supportPath, &olderForm);
    // Cleared before the seed is tried. The notices raised while the seed tree is built are still
    // ignored, because m_rootKeywords stays unset until that tree is complete.
    m_loading = false;
    if (roots) {
        m_rootKeywords = std::move(*roots);
        giveUndoManagerToRoots();
        return true;
    }
    if (loadDefaultKeywords())
        return true;
    RQLogger::appendln(QStringLiteral("Could not load keywords from anyplace we tried."));
    return false;
}

// Tries the keyed form, then the sequential one, and accepts the file as a whole or not at all.
// The flag behind olderForm means something only when a list is returned.
std::optional<RQKeyword::List> RQKeywordHandler::readKeywordsFile(const QString& path, bool* olderForm)
{
    *olderForm = false;
    if (!QFileInfo::exists(path))
        return std::nullopt;
    RQKeyword::registerArchiveClass();
    std::vector<platform::ObjectPtr> objects;
    QString keyedError;
    QString olderError;
    bool read = platform::KeyedUnarchiver::unarchiveObjectsWithFile(path, &objects, &keyedError);
    if (!read) {
        read = RQGroupLegacyReading::readObjectArrayFile(path, &objects, &olderError);
        *olderForm = read;
    }
    RQKeyword::List roots;
    for (const auto& object : objects) {
        // A single object that is not a keyword fails the entire file. Loading the rest would let
        // the next save overwrite the file and lose what was skipped.
        if (auto keyword = std::dynamic_pointer_cast<RQKeyword>(object))
            roots.push_back(std::move(keyword));
        else
            read = false;
    }
    if (!read) {
        const QString aside = unreadablePath(path);
        const bool moved = !aside.isEmpty() && QFile::rename(path, aside);
        RQLogger::appendln(QStringLiteral("Could not read the keywords in '%1' (%2; %3); %4")
                               .arg(path, keyedError, olderError,
                                    moved
                                        ? QStringLiteral("it was kept as '%1'.").arg(aside)
                                        : QStringLiteral("it could not be kept aside and is not written.")));
        // The file is still at its original path, so that path is remembered and saveKeywords
        // passes over it. The path is stored in absolute form because that is what saveKeywords
        // compares.
        if (!moved)
            m_blockedPaths.insert(QFileInfo(path).absoluteFilePath());
        return std::nullopt;
    }
    // A damaged file may share or nest keywords; the tree keeps each once.
    std::unordered_set<const RQKeyword*> seen;
    RQKeyword::List tree;
    int dropped = 0;
    for (const auto& root : roots) {
        // Catches a root listed twice or already met below an earlier root. With roots A and B,
        // where A also has B as a child, B stays under A and is dropped as a root, leaving the
        // list [A]. In the order B, A it stays a root and adoptChildren removes it from A.
        if (seen.count(root.get())) {
            ++dropped;
            continue;
        }
        dropped += root->adoptChildren(seen);
        tree.push_back(root);
    }
    if (dropped > 0)
        RQLogger::appendln(QStringLiteral("Left out %1 repeated keywords of '%2'.").arg(dropped).arg(path));
    return tree;
}

// Expects a list of maps, each with the text "keyword" and a list "children" of plain names, so
// the seed is two levels deep. A missing resource leaves an invalid variant, which fails the type
// test just as a wrong root type does.
bool RQKeywordHandler::loadDefaultKeywords()
{
    const QString path = platform::Resources::pathForResource(QStringLiteral("DefaultKeywords"), QString());
    const QVariant seed = path.isEmpty() ? QVariant() : platform::PropertyList::readFile(path);
    if (seed.metaType() != QMetaType::fromType<QVariantList>())
        return false;
    // Loading is no edit: the tree is built before it gets the undo manager,
    // so no undo step is registered (and none holds this handler).
    RQKeyword::List roots;
    for (const QVariant& item : seed.toList()) {
        const QVariantMap entry = item.toMap();
        auto root = RQKeyword::create(entry.value(QStringLiteral("keyword")).toString());
        for (const QVariant& child : entry.value(QStringLiteral("children")).toList())
            root->addToChildKeywords(RQKeyword::create(child.toString()));
        roots.push_back(std::move(root));
    }
    m_rootKeywords = std::move(roots);
    giveUndoManagerToRoots();
    // Writes the seed out at once, so that the next start finds a keyword file and does not fall
    // back to the seed again.
    saveKeywords();
    return true;
}

// Also answers false for a retired handler, whose observer has been reset. A path that is skipped
// does not count as a failure, and a failed write to one path does not keep the other from being
// tried.
bool RQKeywordHandler::saveKeywords()
{
    if (!m_rootKeywords || !m_keywordObserver.isActive())
        return false;
    std::vector<platform::ObjectPtr> objects(m_rootKeywords->begin(), m_rootKeywords->end());
    bool ok = true;
    QStringList written;
    for (const QString& path : {catalogKeywordsPath(), applicationSupportKeywordsPath()}) {
        const QString absolute = QFileInfo(path).absoluteFilePath();
        // The absolute form is compared so that two spellings of one file are written once.
        // Blocked paths hold a file that could be neither read nor renamed, and writing would
        // destroy it.
        if (path.isEmpty() || written.contains(absolute) || m_blockedPaths.count(absolute))
            continue;
        written.append(absolute);
        // The folder may not exist yet, for instance the application data folder on a first run.
        QDir().mkpath(QFileInfo(path).path());
        QString error;
        if (!platform::KeyedArchiver::archiveRootObjectsToFile(objects, path, &error)) {
            ok = false;
            RQStorageProblem::reportFailedSave(path, error);
        }
    }
    return ok;
}

RQKeyword::Ptr RQKeywordHandler::findKeywordForUniqueId(const QString& uniqueId)
{
    if (uniqueId.isEmpty())
        return nullptr;
    for (const auto& root : rootKeywords()) {
        if (auto found = root->keywordForUniqueId(uniqueId))
            return found;
    }
    return nullptr;
}

RQKeyword::Ptr RQKeywordHandler::findKeywordForName(const QString& name)
{
    if (name.isNull())
        return nullptr;
    for (const auto& root : rootKeywords()) {
        if (auto found = root->keywordForName(name))
            return found;
    }
    return nullptr;
}

// Uses its own stack instead of recursion, so a deep tree does not deepen the call stack. Lists
// are pushed in reverse because the last entry is taken first: for roots A (children B, C) and D
// the stack starts as D, A; taking A pushes C, B, and the result is A, B, C, D.
RQKeyword::List RQKeywordHandler::flattenedKeywords()
{
    RQKeyword::List all;
    const auto& roots = rootKeywords();
    std::vector<RQKeyword::Ptr> work(roots.rbegin(), roots.rend());
    while (!work.empty()) {
        RQKeyword::Ptr next = work.back();
        work.pop_back();
        const auto& children = next->childKeywords();
        // `children` refers into the keyword held by `next`, so it has to be copied to the stack
        // before `next` is moved into the result.
        work.insert(work.end(), children.rbegin(), children.rend());
        all.push_back(std::move(next));
    }
    return all;
}

std::shared_ptr<RQClipKeyword> RQKeywordHandler::keywordForUniqueId(const QString& uniqueId)
{
    return findKeywordForUniqueId(uniqueId);
}

std::shared_ptr<RQClipKeyword> RQKeywordHandler::keywordForName(const QString& name)
{
    return findKeywordForName(name);
}

std::vector<std::shared_ptr<RQClipKeyword>> RQKeywordHandler::allKeywordsFlattened()
{
    const auto all = flattenedKeywords();
    return {all.begin(), all.end()};
}

// Takes a keyword that has no parent and is not yet a root; anything else is ignored, which keeps
// a keyword from standing in the tree twice.
void RQKeywordHandler::insertKeyword(const RQKeyword::Ptr& keyword, int index)
{
    if (!keyword || keyword->parent())
        return;
    // Called for its loading. Without it an insertion into an unloaded handler would start a new
    // list, and the following save would replace the stored tree with that single keyword.
    rootKeywords();
    if (!m_rootKeywords)
        m_rootKeywords = RQKeyword::List();
    auto& roots = *m_rootKeywords;
    if (std::find(roots.begin(), roots.end(), keyword) != roots.end())
        return;
    // With three roots, index 9 becomes 3 and appends, while -1 becomes 0.
    index = std::clamp(index, 0, int(roots.size()));
    roots.insert(roots.begin() + index, keyword);
    const auto undoManager = catalogUndoManager();
    keyword->setUndoManager(undoManager);
    if (undoManager) {
        const auto me = std::static_pointer_cast<RQKeywordHandler>(shared_from_this());
        // The step holds the handler strongly, so the undo manager may keep a retired handler
        // alive. Undoing such a step changes that handler's own list, but saveKeywords writes
        // nothing for it.
        undoManager->registerUndo(me, [me, keyword] { me->removeFromKeywords(keyword); });
        if (undoManager->isUndoRegistrationEnabled())
            undoManager->setActionName(platform::tr("Child Keyword Added"));
    }
    saveKeywords();
}

void RQKeywordHandler::addToKeywords(const RQKeyword::Ptr& keyword)
{
    insertKeyword(keyword, m_rootKeywords ? int(m_rootKeywords->size()) : 0);
}

// Does not load, so it has no effect before the tree is read. Once removed, the keyword no longer
// leads to one of our roots, and its later changes cause no save.
void RQKeywordHandler::removeFromKeywords(const RQKeyword::Ptr& keyword)
{
    const int index = indexOfKeyword(keyword);
    if (index < 0)
        return;
    m_rootKeywords->erase(m_rootKeywords->begin() + index);
    saveKeywords();
}

int RQKeywordHandler::indexOfKeyword(const RQKeyword::Ptr& keyword) const
{
    if (!m_rootKeywords)
        return -1;
    const auto it = std::find(m_rootKeywords->begin(), m_rootKeywords->end(), keyword);
    return it == m_rootKeywords->end() ? -1 : int(it - m_rootKeywords->begin());
}

// `index` is a position in the list before the move. In [A, B, C, D], moving A to 3 first leaves
// [B, C, D]; the target becomes 2 and the result is [B, C, A, D]. Moving D to 1 needs no
// correction and gives [A, D, B, C].
void RQKeywordHandler::moveKeyword(const RQKeyword::Ptr& keyword, int index)
{
    const int old = indexOfKeyword(keyword);
    if (old < 0 || old == index)
        return;
    // Copied before the erase, since undo puts back this complete list. The copy shares the
    // keywords themselves, so edits made inside them are kept.
    const RQKeyword::List previous = *m_rootKeywords;
    auto& roots = *m_rootKeywords;
    roots.erase(roots.begin() + old);
    const int target = std::clamp(old < index ? index - 1 : index, 0, int(roots.size()));
    roots.insert(roots.begin() + target, keyword);
    if (const auto undoManager = catalogUndoManager()) {
        const auto me = std::static_pointer_cast<RQKeywordHandler>(shared_from_this());
        undoManager->registerUndo(me, [me, previous] { me->_setRootKeywords(previous); });
        if (undoManager->isUndoRegistrationEnabled())
            undoManager->setActionName(platform::tr("Keyword Reordering"));
    }
    saveKeywords();
}

// Registers its own inverse before returning, so the same method serves undo and then redo of a
// reorder.
void RQKeywordHandler::_setRootKeywords(const RQKeyword::List& roots)
{
    const RQKeyword::List previous = m_rootKeywords ? *m_rootKeywords : RQKeyword::List();
    m_rootKeywords = roots;
    if (const auto undoManager = catalogUndoManager()) {
        const auto me = std::static_pointer_cast<RQKeywordHandler>(shared_from_this());
        undoManager->registerUndo(me, [me, previous] { me->_setRootKeywords(previous); });
        if (undoManager->isUndoRegistrationEnabled())
            undoManager->setActionName(platform::tr("Keyword Reordering"));
    }
    saveKeywords();
}
