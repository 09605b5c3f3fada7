/*
 * Collects the clips that a condition matches and serves them from three caches: the computed
 * list, a set of raw pointers for quick membership tests, and the list left after the current
 * search. allClips fills the first two on demand and displayClips builds the third from them. The
 * three go stale together, so each place that drops the computed list clears the others too.
 * Notices about clips, tapes and keywords arrive through observers set up in the constructor.
 * Keyword conditions need the catalog's handler before they are evaluated, which is why
 * prepareConditions runs after a change of catalog, handler or condition.
 */
#include "catalog/search/RQSmartClipGroup.h"

#include "catalog/keywords/RQKeywordHandler.h"
#include "catalog/model/RQChangeTypes.h"
#include "catalog/model/RQVideoClip.h"
#include "catalog/model/RQVideoClipUtilities.h"
#include "catalog/model/RQVideoSource.h"
#include "catalog/search/RQCategorizationCondition.h"
#include "catalog/search/RQClipSearchMatching.h"
#include "catalog/search/RQConditionClasses.h"
#include "catalog/search/RQConditionOperator.h"
#include "catalog/search/RQKeywordCondition.h"
#include "catalog/search/RQOrCondition.h"
#include "catalog/storage/RQMasterCatalog.h"
#include "platform/Localization.h"
#include "platform/UndoManager.h"

#include <QDebug>

RQSmartClipGroup::RQSmartClipGroup()
    : m_topLevelCondition(std::make_shared<RQOrCondition>()), m_name(platform::tr("New smart group")),
      m_groupDescription(QStringLiteral(""))
{
    // The observers capture the plain this pointer, because shared_from_this cannot be used until
    // a shared_ptr owns the group.
    observe();
}

RQSmartClipGroup::~RQSmartClipGroup()
{
    // Undo actions hold their target, so none can be left for this group here.
    if (!m_undoManager)
        qWarning().noquote() << QStringLiteral("undo manager is nil in clip group'%1'").arg(m_name);
}

std::shared_ptr<RQSmartClipGroup> RQSmartClipGroup::create()
{
    return std::make_shared<RQSmartClipGroup>();
}

// Works only while a shared_ptr owns the group, as one made by create() is.
std::shared_ptr<RQSmartClipGroup> RQSmartClipGroup::self()
{
    return std::static_pointer_cast<RQSmartClipGroup>(shared_from_this());
}

void RQSmartClipGroup::observe()
{
    auto& center = platform::NotificationCenter::defaultCenter();
    // The tokens are members: an observer never outlives this group.
    m_clipObserver =
        center.addObserver(RQNotice::VideoClipDidChange,
                           [this](const platform::Notification& notice) { clipsDidChange(notice); });
    // A change of whichever tape drops the caches without recomputing, so a run of tape changes
    // costs one computation at the next allClips.
    m_tapeObserver =
        center.addObserver(RQNotice::VideoSourceDidChange, [this](const platform::Notification&) {
            m_clips.reset();
            m_clipSet.clear();
            m_filteredClips.reset();
        });
    m_handlerObserver =
        center.addObserver(RQKeywordHandler::InvalidatedNotification,
                           [this](const platform::Notification&) { keywordHandlerWasInvalidated(); });
}

// --- Conditions and computed clips

void RQSmartClipGroup::setTopLevelCondition(const RQCompoundConditionPtr& condition)
{
    // A null condition becomes an any-of without conditions, so the pointer is set from here on.
    // The caller's object is kept, not copied, and prepareConditions may replace conditions inside
    // it.
    m_topLevelCondition = condition ? condition : std::make_shared<RQOrCondition>();
    // Comes before the announcement, so observers that read the condition find its keyword
    // conditions already holding the handler.
    prepareConditions();
    didChange();
}

RQVideoClipList RQSmartClipGroup::computeMatchingClips() const
{
    RQVideoClipList clips;
    const auto catalog = masterCatalog();
    // A group without a catalog, or whose catalog is gone, yields an empty list, which allClips
    // then caches like any other result.
    if (!catalog || !m_topLevelCondition)
        return clips;
    for (const auto& tape : catalog->videoSources()) {
        for (const auto& clip : tape->allClips()) {
            if (m_topLevelCondition->clipMatches(*clip))
                clips.push_back(clip);
        }
    }
    return clips;
}

void RQSmartClipGroup::setComputedClips(RQVideoClipList clips)
{
    // The set holds bare addresses that stay meaningful only while m_clips keeps the clips alive.
    // Left behind, an old address could be reused by a new clip and make it look like a member.
    m_clipSet.clear();
    // Has to run before the move below empties the list.
    for (const auto& clip : clips)
        m_clipSet.insert(clip.get());
    m_clips = std::move(clips);
    // The old result may hold clips that left: filter the new clips instead.
    m_filteredClips.reset();
    // Posted last, so an observer that asks for the clips in response gets the new ones.
    didChangeWithUserInfo(RQChangeType::userInfo(RQChangeType::SmartClipGroupSetNewClips));
}

void RQSmartClipGroup::updateMatchingClips()
{
    setComputedClips(computeMatchingClips());
}

RQVideoClipList RQSmartClipGroup::allClips() const
{
    // An engaged but empty list means computed with no match and is not computed again. The first
    // read posts the new-clips notice even though the method is const; m_clips is set by then, so
    // an observer calling allClips does not start another computation.
    if (!m_clips)
        const_cast<RQSmartClipGroup*>(this)->updateMatchingClips();
    return *m_clips;
}

void RQSmartClipGroup::clipsDidChange(const platform::Notification& notice)
{
    // With nothing computed there is no membership to compare, and the next request evaluates the
    // changed clips anyway.
    if (!m_clips || !m_topLevelCondition)
        return;
    // Every clip that changed during the pass, not only the one the coalesced notice names.
    for (const auto& object : notice.postingObjects) {
        const auto clip = std::dynamic_pointer_cast<RQVideoClip>(object);
        if (!clip)
            continue;
        const bool member = m_clipSet.count(clip.get()) > 0;
        // Only a difference matters: a member that still matches changes nothing, while a member
        // that stopped matching (true against false) or an outsider that now matches (false
        // against true) needs a new list.
        if (member != m_topLevelCondition->clipMatches(*clip)) {
            // One recomputation covers the whole catalog, so the remaining objects of the notice
            // need no check.
            updateMatchingClips();
            return;
        }
    }
}

// Which tape goes does not matter: dropping the lists also releases the group's hold on that
// tape's clips.
void RQSmartClipGroup::videoSourceWillBeDeleted(const std::shared_ptr<platform::Object>&)
{
    m_clips.reset();
    m_clipSet.clear();
    m_filteredClips.reset();
}

// --- Catalog and keywords

void RQSmartClipGroup::setMasterCatalog(const std::shared_ptr<RQMasterCatalog>& catalog)
{
    m_masterCatalog = catalog;
    // Has to be set before prepareConditions, which hands it out. Without a catalog it is null,
    // and the keyword conditions then receive null as well.
    m_keywordHandler = catalog ? RQKeywordHandler::sharedKeywordHandlerForMasterCatalog(catalog) : nullptr;
    m_clips.reset();
    m_clipSet.clear();
    m_filteredClips.reset();
    prepareConditions();
}

void RQSmartClipGroup::keywordHandlerWasInvalidated()
{
    const auto catalog = masterCatalog();
    if (!catalog)
        return;
    // Fetched again because the group still holds the handler that was invalidated; the keyword
    // conditions get the new one below.
    m_keywordHandler = RQKeywordHandler::sharedKeywordHandlerForMasterCatalog(catalog);
    m_clips.reset();
    m_clipSet.clear();
    m_filteredClips.reset();
    prepareConditions();
}

// Older catalogs tested clip categorizations; where a keyword carries the
// categorization's name the condition becomes a keyword condition, keeping
// its sense (is not equal to becomes does not contain). Without such a
// keyword it stays as it is and goes on testing the clip's categorization.
void RQSmartClipGroup::prepareConditions()
{
    if (!m_topLevelCondition)
        return;
    using Op = RQConditionOperator;
    // Iterates over a copy, since replaceCondition changes the condition's own list during the
    // loop. Only the direct conditions of the top level are looked at.
    const auto conditions = m_topLevelCondition->conditions();
    for (const auto& condition : conditions) {
        if (const auto keywordCondition = std::dynamic_pointer_cast<RQKeywordCondition>(condition)) {
            // Conditions converted by an earlier run end up here too, so running this again merely
            // refreshes their handler.
            keywordCondition->setKeywordHandler(m_keywordHandler);
            continue;
        }
        const auto old = std::dynamic_pointer_cast<RQCategorizationCondition>(condition);
        if (!old || !m_keywordHandler)
            continue;
        const auto categorization = old->clipCategorization();
        const auto keyword =
            categorization ? m_keywordHandler->findKeywordForName(categorization->name()) : nullptr;
        if (!keyword)
            continue;
        auto replacement = std::make_shared<RQKeywordCondition>();
        replacement->setKeywordHandler(m_keywordHandler);
        replacement->setKeyword(keyword);
        // Operators other than is not equal to turn into contains. For a categorization named
        // "Beach", is not equal to becomes does not contain the keyword "Beach".
        replacement->setConditionOperator(old->conditionOperator() == Op::isNotEqualToConditionOperator()
                                              ? Op::doesNotContainConditionOperator()
                                              : Op::containsConditionOperator());
        m_topLevelCondition->replaceCondition(old, replacement);
    }
}

// --- Name and description

void RQSmartClipGroup::setName(const QString& name)
{
    changeText(m_name, name, &RQSmartClipGroup::setName, "Group Name Change");
}

void RQSmartClipGroup::setGroupDescription(const QString& description)
{
    changeText(m_groupDescription, description, &RQSmartClipGroup::setGroupDescription,
               "Group Description Change");
}

QString RQSmartClipGroup::didChangeNotificationName() const
{
    return RQNotice::SmartClipGroupDidChange;
}

void RQSmartClipGroup::didChangeWithUserInfo(const QVariantMap& userInfo)
{
    // Newly computed clips are not saved; every other change is.
    if (!userInfo.contains(RQChangeType::Key)) {
        // A group outside a catalog has no file to mark, but still posts its notice.
        if (const auto catalog = masterCatalog())
            catalog->noteNonTapeGroupsChanged();
    }
    RQBaseModel::didChangeWithUserInfo(userInfo);
}

// --- Search

RQVideoClipList RQSmartClipGroup::displayClips() const
{
    if (!m_currentSearchCriteria)
        return allClips();
    if (!m_filteredClips) {
        // Fetched before m_filteredClips is assigned, because a first computation inside allClips
        // resets that cache.
        const RQVideoClipList clips = allClips();
        RQVideoClipList found;
        // A search that matches the group itself shows all of its clips, without testing them one
        // by one.
        if (m_currentSearchCriteria->clipContainerMatches(*this)) {
            found = clips;
        } else {
            for (const auto& clip : clips) {
                if (m_currentSearchCriteria->videoClipMatches(*clip))
                    found.push_back(clip);
            }
        }
        m_filteredClips = std::move(found);
    }
    return *m_filteredClips;
}

int RQSmartClipGroup::numberOfFilteredClips() const
{
    // Zero stands both for no search and for a search that finds nothing.
    return m_currentSearchCriteria ? int(displayClips().size()) : 0;
}

void RQSmartClipGroup::searchClipsUsingSearchCriteria(const std::shared_ptr<RQClipSearchMatching>& criteria)
{
    // Compared by address, not by content: a changed search has to arrive as a new object, or the
    // filtered clips stay. Null ends the search.
    if (criteria == m_currentSearchCriteria)
        return;
    m_currentSearchCriteria = criteria;
    m_filteredClips.reset();
}

// --- Dates and display texts

QDateTime RQSmartClipGroup::firstClipDateRecorded() const
{
    return RQVideoClipUtilities::firstDateRecordedDateInClips(allClips());
}

QDateTime RQSmartClipGroup::lastClipDateRecorded() const
{
    return RQVideoClipUtilities::lastDateRecordedDateInClips(allClips());
}

int RQSmartClipGroup::compareFirstClipDateRecorded(const RQVideoClipContainer& other) const
{
    const QDateTime mine = firstClipDateRecorded();
    const auto* smart = dynamic_cast<const RQSmartClipGroup*>(&other);
    // Containers of other classes have no such method, so their date comes from the helper in
    // RQVideoSource. For a smart group this may compute its clips first.
    const QDateTime theirs =
        smart ? smart->firstClipDateRecorded() : RQVideoSource::firstClipDateRecordedOf(other);
    return RQVideoClipUtilities::compareDatesRecorded(mine, theirs);
}

QString RQSmartClipGroup::persistentStringDescription() const
{
    // Stays -1 without a catalog or when the group is not in its list. The third group gives
    // "nonTapeClipGroup:2"; the text names a position, so it changes when the list is reordered.
    int index = -1;
    if (const auto catalog = masterCatalog()) {
        const auto& groups = catalog->nonTapeClipGroups();
        for (size_t i = 0; i < groups.size(); ++i) {
            // The class has several bases, so this is converted to its container base before the
            // addresses are compared.
            if (groups[i].get() == static_cast<const RQVideoClipContainer*>(this)) {
                index = int(i);
                break;
            }
        }
    }
    return QStringLiteral("nonTapeClipGroup:%1").arg(index);
}
