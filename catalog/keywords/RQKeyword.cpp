/*
 * Keeps a tree of named keywords in which a parent owns its children and a child refers back
 * weakly. An edit of the name or the child list registers its inverse with the undo manager,
 * changes the field and then sends the change notice; the inverse runs through the same methods,
 * so it registers its own inverse in turn. Archive readers fill the fields directly, without undo
 * or notices, and adoptChildren() then turns whatever was read into a proper tree.
 */
#include "catalog/keywords/RQKeyword.h"

#include "catalog/model/RQChangeTypes.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/Localization.h"
#include "platform/TypedStreamReader.h"
#include "platform/UndoManager.h"

#include <QCoreApplication>
#include <QThread>
#include <QUuid>

#include <algorithm>
#include <deque>

namespace {
const QString kName = QStringLiteral("keyword-name");
const QString kUniqueId = QStringLiteral("keyword-unique-id");
const QString kChildren = QStringLiteral("keyword-child-keywords");

// Deeper trees than this only come from damaged files.
constexpr int kMaxDepth = 200;

bool onMainThread()
{
    const auto* app = QCoreApplication::instance();
    // Without an application object any thread counts as the main one, so undo still works there.
    return !app || QThread::currentThread() == app->thread();
}
} // namespace

RQKeyword::RQKeyword() : m_name(platform::tr("New Keyword")) {}

RQKeyword::Ptr RQKeyword::create()
{
    return std::make_shared<RQKeyword>();
}

RQKeyword::Ptr RQKeyword::create(const QString& name)
{
    auto keyword = create();
    keyword->m_name = name.isNull() ? QStringLiteral("") : name;
    return keyword;
}

void RQKeyword::registerArchiveClass()
{
    platform::KeyedUnarchiver::registerClass(QStringLiteral("RQKeyword"), [] { return create(); });
}

void RQKeyword::registerLegacyDecoder(platform::TypedStreamReader& reader)
{
    reader.registerClass(
        QStringLiteral("RQKeyword"), [](platform::TypedStreamReader& r, platform::TypedStreamObject& object) {
            auto keyword = create();
            // Attached before the children are decoded, so an entry that refers back to this
            // object can already yield the keyword; the loop below leaves such an entry out.
            object.setPayload(platform::ObjectPtr(keyword));
            // The values carry no keys: the order name, id, children is all that tells them apart.
            const QVariant name = r.decodeObject();
            const QVariant id = r.decodeObject();
            const QVariant children = r.decodeObject();
            keyword->m_name = name.toString();
            keyword->m_uniqueId = id.toString();
            for (const QVariant& item : children.toList()) {
                const auto child = platform::TypedStreamObject::fromVariant(item);
                auto k = child ? std::dynamic_pointer_cast<RQKeyword>(child->payloadAs<platform::ObjectPtr>())
                               : nullptr;
                if (k && k != keyword) {
                    k->m_parent = keyword;
                    keyword->m_childKeywords.push_back(std::move(k));
                }
            }
        });
}

RQKeyword::Ptr RQKeyword::self()
{
    // shared_from_this() needs an owning shared pointer, so a keyword has to come from create()
    // and not live on the stack.
    return std::static_pointer_cast<RQKeyword>(shared_from_this());
}

void RQKeyword::registerUndo(std::function<void(RQKeyword&)> action, const char* actionName)
{
    // Off the main thread the edit itself still goes ahead; it just cannot be undone.
    if (!m_undoManager || !onMainThread())
        return;
    const Ptr keyword = self();
    // The action holds a shared pointer, so a keyword removed from the tree stays alive as long as
    // an undo step may need it.
    m_undoManager->registerUndo(keyword, [keyword, action] { action(*keyword); });
    if (m_undoManager->isUndoRegistrationEnabled())
        m_undoManager->setActionName(platform::tr(actionName));
}

void RQKeyword::setName(const QString& name)
{
    const QString text = name.isNull() ? QStringLiteral("") : name;
    if (text == m_name)
        return;
    const QString old = m_name;
    // Renaming "A" to "B" registers setName("A"); running that registers setName("B").
    registerUndo([old](RQKeyword& k) { k.setName(old); }, "Keyword Name Change");
    m_name = text;
    didChange();
}

QString RQKeyword::globallyUniqueId()
{
    if (m_uniqueId.isEmpty()) {
        // Stored before the notice goes out, so a listener that asks for the id gets this one and
        // does not make a second.
        m_uniqueId = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        didChange();
    }
    return m_uniqueId;
}

RQKeyword::Ptr RQKeyword::keywordForUniqueId(const QString& uniqueId)
{
    // An empty id would match the first keyword that has not been given one yet.
    if (uniqueId.isEmpty())
        return nullptr;
    if (m_uniqueId == uniqueId)
        return self();
    for (const auto& child : m_childKeywords) {
        if (auto found = child->keywordForUniqueId(uniqueId))
            return found;
    }
    return nullptr;
}

RQKeyword::Ptr RQKeyword::keywordForName(const QString& name)
{
    // Qt compares a null string equal to an empty one, so a null name would find a keyword with an
    // empty name.
    if (name.isNull())
        return nullptr;
    if (m_name == name)
        return self();
    for (const auto& child : m_childKeywords) {
        if (auto found = child->keywordForName(name))
            return found;
    }
    return nullptr;
}

int RQKeyword::indexOfChildKeyword(const Ptr& child) const
{
    const auto it = std::find(m_childKeywords.begin(), m_childKeywords.end(), child);
    return it == m_childKeywords.end() ? -1 : int(it - m_childKeywords.begin());
}

RQKeyword::List RQKeyword::everyChildKeyword() const
{
    List all;
    // Breadth first, without this keyword itself: children A and B, where A has the child A1, give
    // A, B, A1.
    std::deque<Ptr> work(m_childKeywords.begin(), m_childKeywords.end());
    while (!work.empty()) {
        Ptr next = work.front();
        work.pop_front();
        work.insert(work.end(), next->m_childKeywords.begin(), next->m_childKeywords.end());
        all.push_back(std::move(next));
    }
    return all;
}

// True when the argument is an ancestor of this keyword, not the other way round; a keyword is not
// its own parent here.
bool RQKeyword::keywordIsParent(const Ptr& keyword) const
{
    if (!keyword)
        return false;
    for (auto p = parent(); p; p = p->parent()) {
        if (p == keyword)
            return true;
    }
    return false;
}

// Unlike keywordIsParent(), this counts the keyword itself as part of its subtree.
bool RQKeyword::isInSubtreeOf(const RQKeyword* keyword) const
{
    for (const RQKeyword* k = this; k; k = k->m_parent.lock().get()) {
        if (k == keyword)
            return true;
    }
    return false;
}

void RQKeyword::insertChildKeyword(const Ptr& child, int index)
{
    // The last test refuses this keyword and its ancestors as children, which would close a loop
    // and make the parent walks endless.
    if (!child || indexOfChildKeyword(child) >= 0 || isInSubtreeOf(child.get()))
        return;
    index = std::clamp(index, 0, int(m_childKeywords.size()));
    m_childKeywords.insert(m_childKeywords.begin() + index, child);
    // The whole subtree under the child takes this keyword's undo manager, and steps it had in a
    // different one are dropped.
    child->setUndoManager(m_undoManager);
    child->m_parent = self();
    registerUndo([child](RQKeyword& k) { k.removeFromChildKeywords(child); }, "Child Keyword Added");
    didChange();
}

void RQKeyword::addToChildKeywords(const Ptr& child)
{
    insertChildKeyword(child, int(m_childKeywords.size()));
}

void RQKeyword::removeFromChildKeywords(const Ptr& child)
{
    const int index = indexOfChildKeyword(child);
    if (index < 0)
        return;
    // The child may already sit under another keyword, whose link must then stay.
    if (child->parent().get() == this)
        child->m_parent.reset();
    // The index is taken before the erase, so undo puts the child back in its old place.
    registerUndo([child, index](RQKeyword& k) { k.insertChildKeyword(child, index); },
                 "Child Keyword Removed");
    m_childKeywords.erase(m_childKeywords.begin() + index);
    didChange();
}

void RQKeyword::moveChildKeyword(const Ptr& child, int index)
{
    const int old = indexOfChildKeyword(child);
    if (old >= 0 && old != index) {
        const List previous = m_childKeywords;
        registerUndo([previous](RQKeyword& k) { k._setChildKeywords(previous); }, "Keyword Reordering");
        m_childKeywords.erase(m_childKeywords.begin() + old);
        // The index names a gap in the list as it was before the erase, so a move towards the end
        // shifts by one: in A, B, C, moving A to 3 gives target 2 and B, C, A, while moving C to 0
        // gives C, A, B.
        const int target = std::clamp(old < index ? index - 1 : index, 0, int(m_childKeywords.size()));
        m_childKeywords.insert(m_childKeywords.begin() + target, child);
    }
    didChange();
}

// Restores an earlier order of the same children. It neither clears the parent of a child left out
// nor hands the undo manager to a new one, so adding and removing go through the other methods.
void RQKeyword::_setChildKeywords(const List& children)
{
    if (children == m_childKeywords)
        return;
    const List previous = m_childKeywords;
    registerUndo([previous](RQKeyword& k) { k._setChildKeywords(previous); }, "Keyword Reordering");
    m_childKeywords = children;
    for (const auto& child : m_childKeywords)
        child->m_parent = self();
    didChange();
}

void RQKeyword::setUndoManager(const std::shared_ptr<platform::UndoManager>& undoManager)
{
    if (undoManager == m_undoManager)
        return;
    // Steps aimed at this keyword are taken out of the old manager first; it would otherwise still
    // change a keyword that now records elsewhere.
    if (m_undoManager)
        m_undoManager->removeAllActionsWithTarget(self());
    m_undoManager = undoManager;
    for (const auto& child : m_childKeywords)
        child->setUndoManager(undoManager);
}

QString RQKeyword::didChangeNotificationName() const
{
    return RQNotice::KeywordDidChange;
}

QStringList RQKeyword::archiveClassChain() const
{
    return {archiveClassName(), QStringLiteral("RQBaseModel"), QStringLiteral("NSObject")};
}

void RQKeyword::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    coder.encodeValue(m_name, kName);
    // An id that was never asked for is left out rather than made here, since encoding must not
    // change the keyword.
    if (!m_uniqueId.isEmpty())
        coder.encodeValue(m_uniqueId, kUniqueId);
    if (!m_childKeywords.empty())
        coder.encodeObjects({m_childKeywords.begin(), m_childKeywords.end()}, kChildren);
}

void RQKeyword::initWithCoder(platform::KeyedUnarchiver& coder)
{
    m_name = coder.decodeValue(kName).toString();
    if (m_name.isNull())
        m_name = QStringLiteral("");
    m_uniqueId = coder.decodeValue(kUniqueId).toString();
    for (const auto& object : coder.decodeObjects(kChildren)) {
        // Entries of another class and a direct reference to itself are skipped; longer loops and
        // repeats are left to adoptChildren().
        if (auto child = std::dynamic_pointer_cast<RQKeyword>(object); child && child.get() != this) {
            child->m_parent = self();
            m_childKeywords.push_back(std::move(child));
        }
    }
}

// Walks the tree depth first and keeps only the first entry that reaches each keyword, so a loop
// ends at a keyword already in the set. If A lists B and C, and C lists B again, B stays under A
// and the result is 1. A dropped entry counts once, whatever lies below it.
int RQKeyword::adoptChildren(std::unordered_set<const RQKeyword*>& seen, int depth)
{
    seen.insert(this);
    int dropped = 0;
    List kept;
    for (const auto& child : m_childKeywords) {
        if (seen.count(child.get()) || depth >= kMaxDepth) {
            ++dropped;
            continue;
        }
        // Reading may have left the parent set to a different keyword that also listed this child;
        // the one that keeps it wins.
        child->m_parent = self();
        dropped += child->adoptChildren(seen, depth + 1);
        kept.push_back(child);
    }
    m_childKeywords = std::move(kept);
    return dropped;
}
