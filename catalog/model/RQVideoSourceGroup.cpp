/*
 * Edits, sorts and archives an ordered tape list that is stored as ids and turned into live tapes
 * by one lookup pass through the catalog. Ids read from an archive show no tapes until a catalog
 * is set, yet they keep their places. Callers count positions among the shown tapes while the list
 * also holds unresolved ids, so edits translate between the two kinds of index. An undoable edit
 * registers its inverse along with the change and ends by announcing it, which also marks the
 * catalog for saving. Reading an archive replaces the entries and reopens the lookup.
 */
#include "catalog/model/RQVideoSourceGroup.h"

#include "catalog/model/RQChangeTypes.h"
#include "catalog/model/RQVideoSource.h"
#include "catalog/storage/RQMasterCatalog.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/Localization.h"
#include "platform/UndoManager.h"

#include <algorithm>

namespace {
// These keys are part of the stored format: with a changed key, the value in an existing archive
// would no longer be found.
const QString NameKey = QStringLiteral("video-source-group-name");
const QString DescriptionKey = QStringLiteral("video-source-group-description");
const QString IdsKey = QStringLiteral("video-source-group-source-id");
const QString UngroupedKey = QStringLiteral("video-source-group-is-default-ungrouped-group");
const char* const UngroupedName = "Ungrouped";
} // namespace

RQVideoSourceGroup::RQVideoSourceGroup() : m_name(platform::tr("New tape group")) {}

std::shared_ptr<RQVideoSourceGroup> RQVideoSourceGroup::create()
{
    return std::make_shared<RQVideoSourceGroup>();
}

std::shared_ptr<RQVideoSourceGroup> RQVideoSourceGroup::createDefaultUngroupedGroup()
{
    auto group = create();
    group->m_name = platform::tr(UngroupedName);
    group->m_isDefaultUngroupedGroup = true;
    return group;
}

std::shared_ptr<RQVideoSourceGroup> RQVideoSourceGroup::createWithRemovableMediaPath(const QString& path)
{
    auto group = create();
    group->m_isOnRemovableMedia = true;
    group->m_mediaPath = path;
    // This group starts without ids and gets its tapes directly from appendRemovableVideoSource,
    // so there is nothing to look up.
    group->m_resolved = true;
    return group;
}

void RQVideoSourceGroup::registerArchiveClass()
{
    // The name must equal what archiveClassName() returns, since that ties an archived group to
    // this factory.
    platform::KeyedUnarchiver::registerClass(QStringLiteral("RQVideoSourceGroup"),
                                             [] { return std::make_shared<RQVideoSourceGroup>(); });
}

std::shared_ptr<RQVideoSourceGroup> RQVideoSourceGroup::self()
{
    // Needs a shared_ptr that already owns the group, so it cannot be called from the constructor
    // or on a group created on the stack.
    return std::static_pointer_cast<RQVideoSourceGroup>(shared_from_this());
}

void RQVideoSourceGroup::registerUndo(std::function<void()> action, const char* actionName)
{
    // Without an undo manager the edit still goes ahead; it just cannot be undone.
    if (!m_undoManager || m_isOnRemovableMedia)
        return;
    m_undoManager->registerUndo(self(), std::move(action));
    m_undoManager->setActionName(platform::tr(actionName));
}

QString RQVideoSourceGroup::didChangeNotificationName() const
{
    return RQNotice::VideoSourceGroupDidChange;
}

void RQVideoSourceGroup::didChangeWithUserInfo(const QVariantMap& userInfo)
{
    // Marked here, not in an observer: coalesced notices name only one group.
    if (!m_isOnRemovableMedia) {
        if (const auto catalog = masterCatalog())
            catalog->noteVideoSourceGroupsChanged();
    }
    RQBaseModel::didChangeWithUserInfo(userInfo);
}

QString RQVideoSourceGroup::name() const
{
    // The stored English name shows in the current language.
    return m_isDefaultUngroupedGroup ? platform::tr(m_name.toUtf8().constData()) : m_name;
}

void RQVideoSourceGroup::setName(const QString& name)
{
    if (name == m_name)
        return;
    const QString old = m_name;
    auto me = self();
    // The inverse goes through the setter, so undoing registers its own inverse and announces the
    // change like any other edit.
    registerUndo([me, old] { me->setName(old); }, "Group Name Change");
    m_name = name;
    didChange();
}

void RQVideoSourceGroup::setGroupDescription(const QString& description)
{
    if (description == m_groupDescription)
        return;
    const QString old = m_groupDescription;
    auto me = self();
    registerUndo([me, old] { me->setGroupDescription(old); }, "Group Description Change");
    m_groupDescription = description;
    didChange();
}

void RQVideoSourceGroup::setUndoManager(const std::shared_ptr<platform::UndoManager>& undoManager)
{
    if (undoManager == m_undoManager)
        return;
    // Actions are registered with this group as their target, so the group can withdraw just its
    // own before it leaves the old manager.
    if (m_undoManager)
        m_undoManager->removeAllActionsWithTarget(self());
    m_undoManager = undoManager;
}

// --- The tape list

void RQVideoSourceGroup::resolve()
{
    if (m_resolved)
        return;
    const auto catalog = masterCatalog();
    // Returning before the flag is set lets a later call try again once the catalog is there.
    // After a pass with a catalog, ids that were not found are not looked up again until the
    // entries are read anew.
    if (!catalog)
        return;
    m_resolved = true;
    const auto me = self();
    for (auto& entry : m_entries) {
        const auto tape = catalog->videoSourceForUniqueId(entry.id);
        // If an id is listed twice, the first entry gets the tape and the second stays unresolved,
        // so no tape shows twice.
        if (!tape || entryIndexOf(tape) >= 0)
            continue;
        // A tape belongs to one group; a second listing stays unresolved.
        const auto owner = tape->videoSourceGroup();
        if (owner && owner != me)
            continue;
        entry.tape = tape;
        tape->setVideoSourceGroup(me);
    }
}

std::vector<std::shared_ptr<RQVideoSource>> RQVideoSourceGroup::videoSources()
{
    resolve();
    std::vector<std::shared_ptr<RQVideoSource>> tapes;
    tapes.reserve(m_entries.size());
    for (const auto& entry : m_entries) {
        if (entry.tape)
            tapes.push_back(entry.tape);
    }
    return tapes;
}

QStringList RQVideoSourceGroup::sourceIds() const
{
    QStringList ids;
    ids.reserve(m_entries.size());
    // A resolved tape is asked for its current id, because newGloballyUniqueId can replace the one
    // noted in the entry.
    for (const auto& entry : m_entries)
        ids.append(entry.tape ? entry.tape->globallyUniqueId() : entry.id);
    return ids;
}

int RQVideoSourceGroup::entryIndexOf(const std::shared_ptr<RQVideoSource>& tape) const
{
    // Unresolved entries hold a null tape, so a null argument would otherwise match the first of
    // them.
    if (!tape)
        return -1;
    const auto it =
        std::find_if(m_entries.begin(), m_entries.end(), [&tape](const Entry& e) { return e.tape == tape; });
    return it == m_entries.end() ? -1 : int(it - m_entries.begin());
}

// Skips unresolved entries while counting. With entries A, x, B where x is unresolved, shown index
// 0 gives 0, 1 gives 2, and 2 gives 3, the end of the list. An index past the last shown tape also
// gives the end, behind trailing unresolved ids.
int RQVideoSourceGroup::entryIndexForShownIndex(int index) const
{
    int shown = 0;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (!m_entries[i].tape)
            continue;
        if (shown == index)
            return int(i);
        ++shown;
    }
    return int(m_entries.size());
}

int RQVideoSourceGroup::indexOfVideoSource(const std::shared_ptr<RQVideoSource>& tape)
{
    const auto tapes = videoSources();
    const auto it = std::find(tapes.begin(), tapes.end(), tape);
    return it == tapes.end() ? -1 : int(it - tapes.begin());
}

bool RQVideoSourceGroup::containsVideoSource(const std::shared_ptr<RQVideoSource>& tape)
{
    resolve();
    return entryIndexOf(tape) >= 0;
}

void RQVideoSourceGroup::addToVideoSources(const std::shared_ptr<RQVideoSource>& tape)
{
    insertVideoSource(tape, int(videoSources().size()));
}

void RQVideoSourceGroup::insertVideoSource(const std::shared_ptr<RQVideoSource>& tape, int index)
{
    resolve();
    if (!tape || m_isOnRemovableMedia || entryIndexOf(tape) >= 0)
        return;
    const auto me = self();
    // The old group has to let go first: its removal clears the tape's group link and drops the
    // tape from the catalog's cache, which would undo the steps below if it ran after them.
    if (const auto other = std::dynamic_pointer_cast<RQVideoSourceGroup>(tape->videoSourceGroup());
        other && other != me)
        other->removeFromVideoSources(tape);
    const int shownCount = int(videoSources().size());
    // Out-of-range positions are clamped: with two shown tapes, -1 inserts before the first and 9
    // appends.
    const int at = entryIndexForShownIndex(std::clamp(index, 0, shownCount));
    m_entries.insert(m_entries.begin() + at, Entry{tape->globallyUniqueId(), tape});
    tape->setVideoSourceGroup(me);
    if (const auto catalog = masterCatalog())
        catalog->addToVideoSourceCache(tape);
    registerUndo([me, tape] { me->removeFromVideoSources(tape); }, "Tape Added to Group");
    didChange();
}

void RQVideoSourceGroup::removeFromVideoSources(const std::shared_ptr<RQVideoSource>& tape)
{
    resolve();
    const int at = entryIndexOf(tape);
    if (at < 0 || m_isOnRemovableMedia)
        return;
    // Taken before the entry is erased, and counted in shown tapes because insertVideoSource
    // expects that. For A, x, B with x unresolved, B sits at entry 2 but is remembered as shown
    // index 1.
    const int shownIndex = indexOfVideoSource(tape);
    tape->setVideoSourceGroup(nullptr);
    m_entries.erase(m_entries.begin() + at);
    if (const auto catalog = masterCatalog())
        catalog->removeFromVideoSourceCache(tape);
    auto me = self();
    // Undo puts the tape back where it was, not at the end.
    registerUndo([me, tape, shownIndex] { me->insertVideoSource(tape, shownIndex); },
                 "Tape Removed to Group");
    didChange();
}

void RQVideoSourceGroup::moveVideoSource(const std::shared_ptr<RQVideoSource>& tape, int index)
{
    const int current = indexOfVideoSource(tape);
    if (current >= 0 && current != index && !m_isOnRemovableMedia) {
        // The whole list is copied, so undo also restores how the tapes stood among the unresolved
        // ids.
        const auto old = m_entries;
        auto me = self();
        registerUndo([me, old] { me->_setEntries(old); }, "Tape Move");
        const int at = entryIndexOf(tape);
        const Entry entry = m_entries[size_t(at)];
        m_entries.erase(m_entries.begin() + at);
        // The index refers to the list before the tape was taken out, so a move towards the end
        // shifts down by one. Moving A to 2 in A, B, C gives target 1 and the order B, A, C;
        // moving C to 0 needs no shift and gives C, A, B.
        const int target = current < index ? index - 1 : index;
        m_entries.insert(m_entries.begin() + entryIndexForShownIndex(std::max(target, 0)), entry);
    }
    didChange();
}

// Replaces only the order. Group links and the catalog's tape cache are left alone, so the given
// list must hold the same tapes as the current one.
void RQVideoSourceGroup::_setEntries(const std::vector<Entry>& entries)
{
    if (entries == m_entries)
        return;
    const auto old = m_entries;
    auto me = self();
    registerUndo([me, old] { me->_setEntries(old); }, "Tape Reordering");
    m_entries = entries;
    didChangeWithUserInfo(RQChangeType::userInfo(RQChangeType::ClipContainerAdded));
}

// Posts no change notice, and ignores a null tape or one already listed.
void RQVideoSourceGroup::appendRemovableVideoSource(const std::shared_ptr<RQVideoSource>& tape)
{
    if (!tape || entryIndexOf(tape) >= 0)
        return;
    m_entries.push_back(Entry{tape->globallyUniqueId(), tape});
    tape->setVideoSourceGroup(self());
}

// --- Dates and sorting

QDateTime RQVideoSourceGroup::firstClipDateRecorded()
{
    // Takes the first tape in shown order that has a date, not the earliest date: tapes starting
    // in 2003 and 2001, in that order, give 2003.
    for (const auto& tape : videoSources()) {
        const QDateTime date = tape->firstClipDateRecorded();
        if (date.isValid())
            return date;
    }
    return {};
}

QDateTime RQVideoSourceGroup::lastClipDateRecorded()
{
    const auto tapes = videoSources();
    // Searches from the end, so the last dated tape in shown order decides, even if an earlier one
    // has a later date.
    for (auto it = tapes.rbegin(); it != tapes.rend(); ++it) {
        const QDateTime date = (*it)->lastClipDateRecorded();
        if (date.isValid())
            return date;
    }
    return {};
}

// Sorts only the resolved entries and deals them back into the places they held. Sorting B, x, A
// by name with x unresolved collects places 0 and 2 and gives A, x, B. The sort is stable, so
// tapes that compare equal keep their order.
void RQVideoSourceGroup::sortResolved(
    const std::function<bool(const RQVideoSource&, const RQVideoSource&)>& less)
{
    resolve();
    std::vector<size_t> places;
    std::vector<Entry> resolved;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].tape) {
            places.push_back(i);
            resolved.push_back(m_entries[i]);
        }
    }
    std::stable_sort(resolved.begin(), resolved.end(),
                     [&less](const Entry& a, const Entry& b) { return less(*a.tape, *b.tape); });
    for (size_t i = 0; i < places.size(); ++i)
        m_entries[places[i]] = resolved[i];
    didChange();
}

void RQVideoSourceGroup::sortVideoSourcesAccordingToDate()
{
    // Tapes without a recording date go first.
    sortResolved([](const RQVideoSource& a, const RQVideoSource& b) {
        const QDateTime left = a.firstClipDateRecorded();
        const QDateTime right = b.firstClipDateRecorded();
        // Two undated tapes must compare as equal, giving false both ways, or the ordering would
        // be inconsistent and std::stable_sort undefined.
        if (!left.isValid() || !right.isValid())
            return !left.isValid() && right.isValid();
        return left < right;
    });
}

void RQVideoSourceGroup::sortVideoSourcesAscendingByName()
{
    sortResolved([](const RQVideoSource& a, const RQVideoSource& b) { return a.compareByName(b) < 0; });
}

QString RQVideoSourceGroup::persistentStringDescription() const
{
    // Stays -1 when there is no catalog or the catalog does not list this group. The third group
    // gives "tapeGroup:2", so the text changes when groups are reordered.
    int index = -1;
    if (const auto catalog = masterCatalog()) {
        const auto groups = catalog->videoSourceGroups();
        for (size_t i = 0; i < groups.size(); ++i) {
            if (groups[i].get() == this)
                index = int(i);
        }
    }
    return QStringLiteral("tapeGroup:%1").arg(index);
}

// --- Archiving

void RQVideoSourceGroup::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    // Writes the stored name rather than name(), which would put the translation for the current
    // language into the archive.
    coder.encodeValue(m_name, NameKey);
    coder.encodeValue(m_groupDescription.isNull() ? QVariant() : QVariant(m_groupDescription),
                      DescriptionKey);
    QVariantList ids;
    for (const QString& id : sourceIds())
        ids.append(id);
    coder.encodeValue(ids, IdsKey);
    coder.encodeBool(m_isDefaultUngroupedGroup, UngroupedKey);
}

void RQVideoSourceGroup::initWithCoder(platform::KeyedUnarchiver& coder)
{
    const QVariant name = coder.decodeValue(NameKey);
    const QVariant description = coder.decodeValue(DescriptionKey);
    const QVariant ids = coder.decodeValue(IdsKey);
    const auto isText = [](const QVariant& v) {
        return !v.isValid() || v.metaType() == QMetaType::fromType<QString>();
    };
    // Missing values are accepted, but one of the wrong type fails the decoding before any field
    // of the group has been touched.
    if (!isText(name) || !isText(description) ||
        (ids.isValid() && ids.metaType() != QMetaType::fromType<QVariantList>())) {
        coder.failWithError(QStringLiteral("a tape group holds a value of the wrong kind"));
        return;
    }
    QStringList list;
    for (const QVariant& id : ids.toList()) {
        // A bad id is dropped on its own instead of failing the whole group: "a", 7 and an empty
        // string leave just "a".
        if (id.metaType() == QMetaType::fromType<QString>() && !id.toString().isEmpty())
            list.append(id.toString());
    }
    initWithLegacyFields(name.toString(), description.isValid() ? description.toString() : QString(), list,
                         coder.decodeBool(UngroupedKey));
}

void RQVideoSourceGroup::initWithLegacyFields(const QString& name, const QString& description,
                                              const QStringList& ids, bool isDefaultUngroupedGroup)
{
    m_name = name;
    m_groupDescription = description;
    m_isDefaultUngroupedGroup = isDefaultUngroupedGroup;
    m_entries.clear();
    for (const QString& id : ids)
        m_entries.push_back(Entry{id, nullptr});
    // The entries hold ids only, so the next call that needs tapes has to run the lookup again.
    m_resolved = false;
}
