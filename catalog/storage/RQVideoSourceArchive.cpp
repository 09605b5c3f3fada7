// The tape's keyed archive form, the hand-over of its older sequential form
// and the repair of links that follows either.
#include "catalog/model/RQVideoSource.h"

#include "catalog/legacy/RQVideoSourceLegacyFields.h"
#include "catalog/model/RQClipGroupNode.h"
#include "catalog/model/RQVideoClip.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

#include <QDebug>

#include <unordered_set>

namespace Key {
const QString Name = QStringLiteral("video-tape-name");
const QString DateAdded = QStringLiteral("video-tape-date-added");
const QString RecordingStartDate = QStringLiteral("video-tape-recording-start-date");
const QString RecordingEndDate = QStringLiteral("video-tape-recording-end-date");
const QString Clips = QStringLiteral("video-tape-clips");
const QString ClipGroups = QStringLiteral("video-tape-clip-groups");
const QString AllClipsImported = QStringLiteral("video-tape-all-clips-imported");
const QString NextClipNumber = QStringLiteral("video-tape-next-clip-number");
const QString Description = QStringLiteral("video-tape-description");
const QString GloballyUniqueId = QStringLiteral("video-tape-globally-unique-id");
const QString NewClipNamePrefix = QStringLiteral("video-tape-new-clip-name-prefix");
const QString IsEditable = QStringLiteral("video-tape-is-editable");
} // namespace Key

namespace {
// A null text is stored as $null, so that it reads back as "none".
QVariant textOrNull(const QString& text)
{
    // An empty text that is not null is stored as it stands, so "no description" and "an emptied
    // description" stay two different values.
    return text.isNull() ? QVariant() : QVariant(text);
}

// An absent date becomes an invalid variant, the form that decodeDate turns back into an absent
// date.
QVariant dateOrNull(const std::optional<platform::CalendarDate>& date)
{
    return date ? QVariant::fromValue(*date) : QVariant();
}

// A calendar date, or a plain date taken as one; anything else is a fault.
std::optional<platform::CalendarDate> decodeDate(platform::KeyedUnarchiver& coder, const QString& key)
{
    const QVariant value = coder.decodeValue(key);
    if (!value.isValid())
        return std::nullopt;
    // The stored type is compared exactly instead of being converted, so a text that merely looks
    // like a date is refused.
    if (value.metaType() == QMetaType::fromType<platform::CalendarDate>())
        return value.value<platform::CalendarDate>();
    if (value.metaType() == QMetaType::fromType<QDateTime>())
        return platform::CalendarDate{value.toDateTime(), {}};
    // The caller gets the same empty result for a missing date and for a bad one; only the coder's
    // failure state tells them apart.
    coder.failWithError(QStringLiteral("\"%1\" is not a date").arg(key));
    return std::nullopt;
}

// Counterpart of textOrNull: a stored null comes back as a null text. A value of another type
// marks the coder as failed and also gives a null text.
QString decodeText(platform::KeyedUnarchiver& coder, const QString& key)
{
    const QVariant value = coder.decodeValue(key);
    if (!value.isValid())
        return {};
    if (value.metaType() != QMetaType::fromType<QString>()) {
        coder.failWithError(QStringLiteral("\"%1\" is not a text").arg(key));
        return {};
    }
    return value.toString();
}
} // namespace

QStringList RQVideoSource::archiveClassChain() const
{
    return {QStringLiteral("RQVideoSource"), QStringLiteral("RQBaseModel"), QStringLiteral("NSObject")};
}

// Each value written here is read back under the same key by initWithCoder, so a new stored field
// needs a line in both methods.
void RQVideoSource::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    // The name is handed over as a text even when it is null, unlike the three optional texts
    // further down.
    coder.encodeValue(m_name, Key::Name);
    coder.encodeValue(dateOrNull(m_dateAdded), Key::DateAdded);
    coder.encodeValue(dateOrNull(m_recordingStartDate), Key::RecordingStartDate);
    coder.encodeValue(dateOrNull(m_recordingEndDate), Key::RecordingEndDate);
    coder.encodeObjects(std::vector<platform::ObjectPtr>(m_clips.begin(), m_clips.end()), Key::Clips);
    std::vector<platform::ObjectPtr> groups;
    groups.reserve(m_clipGroups.size());
    // The groups are held by their container interface, which does not convert to an archive
    // object by itself, hence the cast at run time. A group that is not a platform::Object would
    // become a null entry.
    for (const auto& group : m_clipGroups)
        groups.push_back(std::dynamic_pointer_cast<platform::Object>(group));
    coder.encodeObjects(groups, Key::ClipGroups);
    coder.encodeBool(m_allClipsImported, Key::AllClipsImported);
    coder.encodeInt32(m_nextClipNumber, Key::NextClipNumber);
    coder.encodeValue(textOrNull(m_sourceDescription), Key::Description);
    coder.encodeValue(textOrNull(m_globallyUniqueId), Key::GloballyUniqueId);
    coder.encodeValue(textOrNull(m_newClipNamePrefix), Key::NewClipNamePrefix);
    coder.encodeBool(m_isEditable, Key::IsEditable);
}

// Fields are overwritten as they are read, so a failed decoding leaves the tape partly filled. The
// failure is reported through the coder alone, and the links are then not repaired.
void RQVideoSource::initWithCoder(platform::KeyedUnarchiver& coder)
{
    m_name = decodeText(coder, Key::Name);
    m_dateAdded = decodeDate(coder, Key::DateAdded);
    m_recordingStartDate = decodeDate(coder, Key::RecordingStartDate);
    m_recordingEndDate = decodeDate(coder, Key::RecordingEndDate);
    m_clips.clear();
    for (const auto& object : coder.decodeObjects(Key::Clips)) {
        const auto clip = std::dynamic_pointer_cast<RQVideoClip>(object);
        if (!clip) {
            coder.failWithError(QStringLiteral("\"%1\" holds something that is not a clip").arg(Key::Clips));
            return;
        }
        m_clips.push_back(clip);
    }
    m_clipGroups.clear();
    for (const auto& object : coder.decodeObjects(Key::ClipGroups)) {
        auto group = std::dynamic_pointer_cast<RQVideoClipContainer>(object);
        // Both casts are needed. A tape is itself an RQVideoClipContainer and would pass the first
        // one; the second admits only real group nodes.
        if (!group || !std::dynamic_pointer_cast<RQClipGroupNode>(object)) {
            coder.failWithError(
                QStringLiteral("\"%1\" holds something that is not a clip group").arg(Key::ClipGroups));
            return;
        }
        m_clipGroups.push_back(std::move(group));
    }
    m_allClipsImported = coder.decodeBool(Key::AllClipsImported);
    m_nextClipNumber = coder.decodeInt32(Key::NextClipNumber);
    m_sourceDescription = decodeText(coder, Key::Description);
    m_globallyUniqueId = decodeText(coder, Key::GloballyUniqueId);
    m_newClipNamePrefix = decodeText(coder, Key::NewClipNamePrefix);
    m_isEditable = coder.decodeBool(Key::IsEditable);
    // A date or text of the wrong type does not end the method early, so this is where such a
    // failure keeps the tape from being finished.
    if (!coder.hasFailed())
        finishDecoding();
}

// Null clips and groups are dropped here instead of failing the whole tape, and with no coder that
// could have failed the links are repaired in every case.
void RQVideoSource::initWithLegacyFields(const RQVideoSourceLegacyFields& fields)
{
    m_name = fields.name;
    m_dateAdded = fields.dateAdded;
    m_recordingStartDate = fields.recordingStartDate;
    m_recordingEndDate = fields.recordingEndDate;
    m_clips.clear();
    for (const auto& clip : fields.clips) {
        if (clip)
            m_clips.push_back(clip);
    }
    m_clipGroups.clear();
    for (const auto& group : fields.clipGroups) {
        if (group)
            m_clipGroups.push_back(group);
    }
    m_allClipsImported = fields.allClipsImported;
    m_nextClipNumber = fields.nextClipNumber;
    m_sourceDescription = fields.sourceDescription;
    m_sortOrder = fields.sortOrder;
    m_globallyUniqueId = fields.globallyUniqueId;
    m_newClipNamePrefix = fields.newClipNamePrefix;
    m_isEditable = fields.isEditable;
    // These clips are only remembered for now. Their conversion needs a keyword source, so it
    // waits for setMasterCatalog.
    m_clipsWithLegacyCategorization = fields.clipsWithLegacyCategorization;
    finishDecoding();
}

// Common end of both ways of reading a tape. Duplicates go first, then clips and groups are linked
// to this tape, then the observers start, and last the save batching is reset.
void RQVideoSource::finishDecoding()
{
    const auto tape = self();
    // The same clip listed twice would be adopted twice.
    RQVideoClipList unique;
    // Clips are told apart by identity, not by content, and the first place of each is kept: A, B,
    // A becomes A, B.
    std::unordered_set<const RQVideoClip*> seen;
    for (const auto& clip : m_clips) {
        if (seen.insert(clip.get()).second)
            unique.push_back(clip);
    }
    m_clips = std::move(unique);
    for (const auto& clip : m_clips) {
        // The cast gives both pointers the same base type before they are compared. A clip that
        // already names this tape is left alone.
        if (clip->videoSource().get() != static_cast<const RQClipOwner*>(this))
            clip->setVideoSource(tape);
    }
    for (const auto& group : m_clipGroups) {
        if (group->parentVideoClipContainer().get() != static_cast<const RQVideoClipContainer*>(this)) {
            group->setParentVideoClipContainer(tape);
            qWarning().noquote() << QStringLiteral("had to set clip group's parent: %1").arg(group->name());
        }
    }
    ensureObservingChildren();
    // No batch of changes can be open on a tape that has just been read, so holds and requests
    // left from before or during the repair are dropped.
    m_saveDisabledCount = 0;
    m_saveRequestedByBatch = false;
}

void RQVideoSource::setMasterCatalog(const std::shared_ptr<RQTapeCatalog>& catalog)
{
    m_masterCatalog = catalog;
    convertLegacyCategorizations();
}

void RQVideoSource::convertLegacyCategorizations()
{
    // Without a keyword source the list is kept, so a later call of setMasterCatalog tries again.
    if (m_clipsWithLegacyCategorization.empty() || !keywordSource())
        return;
    for (const auto& clip : m_clipsWithLegacyCategorization) {
        // A clip that has gone to another tape in the meantime is no longer this tape's to
        // convert.
        if (clip->videoSource().get() == static_cast<const RQClipOwner*>(this))
            clip->convertLegacyCategorization();
    }
    // Emptying the list makes the conversion happen once, however often a catalog is set.
    m_clipsWithLegacyCategorization.clear();
}
