// The keyword operations of RQVideoClip.
#include "catalog/model/RQVideoClip.h"

#include "catalog/keywords/RQClipKeyword.h"
#include "catalog/keywords/RQClipKeywordSource.h"
#include "catalog/model/RQChangeTypes.h"
#include "catalog/model/RQClipCategorization.h"
#include "catalog/model/RQClipOwner.h"

#include <algorithm>
#include <unordered_set>

// Resolves the stored identifiers through the owner's keyword source and caches the result, even
// an empty one, until keywordsDidChange drops it. An identifier the source does not know is left
// out here but stays in m_keywordIds.
std::vector<std::shared_ptr<RQClipKeyword>> RQVideoClip::keywords() const
{
    if (m_keywords)
        return *m_keywords;
    std::vector<std::shared_ptr<RQClipKeyword>> found;
    const auto owner = videoSource();
    const auto source = owner ? owner->keywordSource() : nullptr;
    if (source) {
        for (const QString& id : m_keywordIds) {
            if (auto keyword = source->keywordForUniqueId(id)) {
                // Gives the keyword the clip's undo manager, so edits to the keyword and to the
                // clip are registered in the same place.
                keyword->setUndoManager(m_undoManager);
                found.push_back(std::move(keyword));
            }
        }
    }
    m_keywords = std::make_unique<std::vector<std::shared_ptr<RQClipKeyword>>>(found);
    return found;
}

// Counts resolved keywords, so a clip whose identifiers are all unknown to the source answers
// false.
bool RQVideoClip::hasKeywords() const
{
    return !keywords().empty();
}

// Tests the stored identifiers without resolving them, so it works without a keyword source.
// Asking an RQKeyword for its identifier creates one if it has none yet.
bool RQVideoClip::hasKeyword(const std::shared_ptr<RQClipKeyword>& keyword) const
{
    return keyword && m_keywordIds.contains(keyword->uniqueId());
}

// True for a keyword of the clip or an ancestor of one. If the clip has B and B's parent is A,
// both A and B match, but a child of B does not.
bool RQVideoClip::hasKeywordOrMatchesParent(const std::shared_ptr<RQClipKeyword>& keyword) const
{
    if (!keyword)
        return false;
    const QString id = keyword->uniqueId();
    if (m_keywordIds.contains(id))
        return true;
    for (const auto& own : keywords()) {
        // A keyword store is a tree; the step limit only guards against a corrupt one.
        int steps = 0;
        for (auto parent = own->parentKeyword(); parent && steps < 10000;
             parent = parent->parentKeyword(), ++steps) {
            if (parent->uniqueId() == id)
                return true;
        }
    }
    return false;
}

// Puts the clip's keywords in tree order instead of the order they were added: with the tree A, B,
// C and the clip holding C, A, the result is A, C. Matching is by object identity, which works
// because both lists come from the same source.
std::vector<std::shared_ptr<RQClipKeyword>> RQVideoClip::orderedKeywords() const
{
    const auto own = keywords();
    const auto owner = videoSource();
    const auto source = owner ? owner->keywordSource() : nullptr;
    if (!source || own.empty())
        return {};
    // Holds raw pointers; `own` keeps the keywords alive while the set is in use.
    const std::unordered_set<RQClipKeyword*> members = [&] {
        std::unordered_set<RQClipKeyword*> set;
        for (const auto& keyword : own)
            set.insert(keyword.get());
        return set;
    }();
    std::vector<std::shared_ptr<RQClipKeyword>> ordered;
    for (const auto& keyword : source->allKeywordsFlattened()) {
        if (members.count(keyword.get()))
            ordered.push_back(keyword);
    }
    return ordered;
}

QString RQVideoClip::keywordsForDisplay() const
{
    QStringList names;
    for (const auto& keyword : orderedKeywords())
        names.append(keyword->name());
    return names.join(QStringLiteral(", "));
}

// The cache goes before the notice, so a listener that calls keywords() sees the new list.
void RQVideoClip::keywordsDidChange()
{
    m_keywords.reset();
    didChangeWithUserInfo(RQChangeType::userInfo(RQChangeType::VideoClipKeywordsChanged));
}

// Keyword edits take no editability test: keywords may be given to clips of read-only tapes.
void RQVideoClip::addToKeywords(const QString& keywordId)
{
    if (keywordId.isEmpty() || m_keywordIds.contains(keywordId))
        return;
    // The complete former list is captured before the change, so undo restores the order as well
    // as the content.
    const QStringList old = m_keywordIds;
    registerUndo([old](RQVideoClip& clip) { clip._setKeywordIds(old); }, "Keyword Addition");
    m_keywordIds.append(keywordId);
    keywordsDidChange();
}

void RQVideoClip::removeFromKeywords(const QString& keywordId)
{
    if (!m_keywordIds.contains(keywordId))
        return;
    const QStringList old = m_keywordIds;
    registerUndo([old](RQVideoClip& clip) { clip._setKeywordIds(old); }, "Keyword Removal");
    m_keywordIds.removeAll(keywordId);
    keywordsDidChange();
}

// Replaces the whole list (undo and redo of the two edits above).
void RQVideoClip::_setKeywordIds(const QStringList& keywordIds)
{
    // An equal list registers no undo step, yet the cache is still dropped and the change still
    // announced. Otherwise the inverse is registered first, which turns an undo into a redo and
    // back.
    if (keywordIds != m_keywordIds) {
        const QStringList old = m_keywordIds;
        registerUndo([old](RQVideoClip& clip) { clip._setKeywordIds(old); }, "Keyword Addition/Removal");
        m_keywordIds = keywordIds;
    }
    keywordsDidChange();
}

// Turns the older numeric category into a keyword of the same name. A negative value means there
// is nothing to convert. If the source, name or keyword is missing, the number is left in place,
// so a later call can try again.
bool RQVideoClip::convertLegacyCategorization()
{
    if (m_categorization < 0)
        return false;
    const auto owner = videoSource();
    const auto source = owner ? owner->keywordSource() : nullptr;
    if (!source)
        return false;
    const QString name = RQClipCategorization::nameForCatValue(m_categorization);
    if (name.isEmpty())
        return false;
    const auto keyword = source->keywordForName(name);
    if (!keyword)
        return false;
    addToKeywords(keyword->uniqueId());
    // Marks the conversion as done, also when the clip already had the keyword and addToKeywords
    // changed nothing.
    m_categorization = -1;
    return true;
}
