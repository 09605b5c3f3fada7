/*
 * Turns one sequential archive into a tape with its clips and clip groups. readTape gives a stream
 * reader the built-in and the registered decoders and decodes the root object; nested objects are
 * decoded on the way, and each decoder leaves its result in the object's payload. Faults gather as
 * the reader's error, which the clip and tape decoders test before they initialise their model
 * object. Two thread-local pointers, set for the length of one readTape, let the decoders note
 * which clips have an old class version and how far the tape was read, and keptPartOf builds a
 * partial tape from these notes.
 */
#include "catalog/legacy/RQLegacyArchive.h"

#include "catalog/legacy/RQVideoClipLegacyFields.h"
#include "catalog/legacy/RQVideoSourceLegacyFields.h"
#include "catalog/model/RQTimecode.h"
#include "catalog/model/RQVideoClip.h"
#include "catalog/model/RQVideoTape.h"
#include "catalog/support/RQLogger.h"
#include "platform/TypedStreamObject.h"

#include <QFile>
#include <QHash>
#include <QMutex>

#include <any>
#include <set>
#include <utility>

using platform::TypedStreamObject;
using platform::TypedStreamReader;

namespace {
// Old tape archives are small; anything larger is not one.
constexpr qint64 kMaxArchiveSize = 256 * 1024 * 1024;

// Guards registry(). Both are function-local statics, built on first use, so a registerClass call
// from another file's static initialiser finds them ready whatever the initialisation order.
QMutex& registryLock()
{
    static QMutex mutex;
    return mutex;
}

QHash<QString, TypedStreamReader::Decoder>& registry()
{
    static QHash<QString, TypedStreamReader::Decoder> decoders;
    return decoders;
}

// Clips of versions 0 to 3 read during the current readTape on this thread:
// their categorization becomes a keyword once the tape knows its catalog.
thread_local std::set<const RQVideoClip*>* t_clipsWithLegacyCategorization = nullptr;

// What the current readTape on this thread has read so far, so that a tape
// whose reading stops inside a clip keeps the clips before that one.
struct PartialTape {
    // Set when the outermost tape is about to read its clips. While it is null nothing can be
    // kept, as when the tape's name or one of its dates already failed.
    std::shared_ptr<RQVideoTape> tape;
    RQVideoSourceLegacyFields fields; // the tape's fields read before its clips
    RQVideoClipList clips;            // every clip read completely, in order
    // True just while that tape's clip list is decoded, so a clip first met in the clip groups is
    // not recorded here.
    bool inClip = false;
    // Optional because a clip whose name is nil or unreadable still counts as the stop: the text
    // is then null, but the value is present.
    std::optional<QString> stoppedInClip; // the name of the clip the reading stopped in
};
thread_local PartialTape* t_partialTape = nullptr;

void fail(TypedStreamReader& reader, const char* field, const char* expected)
{
    // The field reads as the subject of the message: "tape type" and "a text" give "tape type is
    // not a text".
    reader.setError(QStringLiteral("%1 is not %2").arg(QLatin1String(field), QLatin1String(expected)));
}

std::optional<RQTimecode> decodeTimecode(TypedStreamReader& reader, const char* field)
{
    const QVariant value = reader.decodeObject();
    // Nil means a clip without this timecode and is not a fault.
    if (!value.isValid())
        return std::nullopt;
    const auto object = TypedStreamObject::fromVariant(value);
    // The pointer form of any_cast answers null for a payload of another type instead of throwing.
    // Timecodes are carried as plain RQTimecode values, not as ObjectPtr, so decodeModelObject
    // cannot read them.
    const RQTimecode* timecode = object ? std::any_cast<RQTimecode>(&object->payload()) : nullptr;
    if (!timecode) {
        fail(reader, field, "a timecode");
        return std::nullopt;
    }
    return *timecode;
}

// Four 32-bit integers: frames, hours, minutes, seconds.
void decodeTimecodeObject(TypedStreamReader& reader, TypedStreamObject& object)
{
    RQTimecode timecode;
    timecode.setFrames(reader.decodeInt32());
    timecode.setHours(reader.decodeInt32());
    timecode.setMinutes(reader.decodeInt32());
    timecode.setSeconds(reader.decodeInt32());
    object.setPayload(timecode);
}

void decodeClip(TypedStreamReader& reader, TypedStreamObject& object)
{
    const auto clip = RQVideoClip::create();
    // Set before any field is read, so that a nested object referring back to this clip finds its
    // model object, though one without its fields until initWithLegacyFields runs below.
    object.setPayload(platform::ObjectPtr(clip));
    RQVideoClipLegacyFields f;
    f.version =
        RQLegacyArchive::versionOf(reader, object, QStringLiteral("RQVideoClip"), RQVideoClip::kClassVersion);
    if (f.version < 0)
        return;
    f.name = RQLegacyArchive::decodeText(reader, "clip name");
    // Usually met while decodeTape is still inside its clip list: the tape object exists by then,
    // but has not been given its fields yet, so nothing here may depend on them.
    f.tape = RQLegacyArchive::decodeModelObject(reader, "clip tape");
    f.durationInSeconds = reader.decodeFloat();
    f.sizeInBytes = reader.decodeNonNegativeInt64();
    f.dateRecorded = RQLegacyArchive::decodeDate(reader, "recording date");
    f.dateImported = RQLegacyArchive::decodeDate(reader, "import date");
    f.clipDescription = RQLegacyArchive::decodeText(reader, "clip description");
    f.uniqueId = RQLegacyArchive::decodeText(reader, "clip number");
    f.dateCameFromDVFootage = reader.decodeBool();
    f.pathToOriginalClip = RQLegacyArchive::decodeText(reader, "original path");
    f.originalClipCreationDate = RQLegacyArchive::decodeDate(reader, "original creation date");
    f.timecodeIn = decodeTimecode(reader, "timecode in");
    f.timecodeOut = decodeTimecode(reader, "timecode out");
    f.offset = reader.decodeNonNegativeInt64();
    f.hasBeenSplit = reader.decodeBool();
    f.durationInMovieTime = reader.decodeNonNegativeInt64();
    // The values follow one another in the stream, so reading one that the stored version lacks
    // would consume whatever comes next. A version 3 clip, for example, reads categorization,
    // ordering and id, and leaves the keyword ids and both later flags at their defaults.
    if (f.version >= 1)
        f.categorization = reader.decodeInt16();
    if (f.version >= 2)
        f.importOrdering = reader.decodeInt16();
    if (f.version >= 3)
        f.globallyUniqueId = RQLegacyArchive::decodeText(reader, "clip id");
    if (f.version >= 4)
        f.keywordIds = RQLegacyArchive::decodeTexts(reader, "keyword ids");
    if (f.version >= 5)
        f.wasCaptured = reader.decodeBool();
    if (f.version >= 6)
        f.isAnamorphic = reader.decodeBool();
    // Comes before the error test below, so that a reference to some other kind of object rejects
    // the clip like an unreadable field.
    if (f.tape && !std::dynamic_pointer_cast<RQVideoSource>(f.tape))
        fail(reader, "clip tape", "a tape");
    if (reader.hasError()) {
        // The first clip to fail sets the name. If it was nested in another clip, the outer one
        // also ends here with the error set, and must not replace it.
        if (t_partialTape && t_partialTape->inClip && !t_partialTape->stoppedInClip)
            t_partialTape->stoppedInClip = f.name;
        return;
    }
    clip->initWithLegacyFields(f);
    // Only the address is kept, for decodeTape and keptPartOf to look up. Version 4 is the first
    // to store keyword ids, so versions 0 to 3 are the ones noted.
    if (f.version <= 3 && t_clipsWithLegacyCategorization)
        t_clipsWithLegacyCategorization->insert(clip.get());
    if (t_partialTape && t_partialTape->inClip)
        t_partialTape->clips.push_back(clip);
}

void decodeTape(TypedStreamReader& reader, TypedStreamObject& object)
{
    // The payload is set first: the clips refer back to the tape.
    const auto tape = std::make_shared<RQVideoTape>();
    object.setPayload(platform::ObjectPtr(tape));
    RQVideoSourceLegacyFields f;
    // The version that decides the layout is the base class's, RQVideoSource. The tape's own
    // length and type are read last, whatever that version is.
    f.version = RQLegacyArchive::versionOf(reader, object, QStringLiteral("RQVideoSource"),
                                           RQVideoSource::kClassVersion);
    if (f.version < 0)
        return;
    auto calendarDate = [&reader](const char* field) -> std::optional<platform::CalendarDate> {
        const QDateTime date = RQLegacyArchive::decodeDate(reader, field);
        return date.isValid() ? std::optional(platform::CalendarDate{date, {}}) : std::nullopt;
    };
    f.name = RQLegacyArchive::decodeText(reader, "tape name");
    f.dateAdded = calendarDate("date added");
    f.recordingStartDate = calendarDate("recording start date");
    f.recordingEndDate = calendarDate("recording end date");
    // The outermost tape's clips are what a stop inside a clip keeps.
    PartialTape* partial =
        t_partialTape && !t_partialTape->tape && !reader.hasError() ? t_partialTape : nullptr;
    // A tape decoded inside this one finds partial->tape already set and gets null here, so it
    // cannot overwrite the outer tape's record.
    if (partial) {
        partial->tape = tape;
        // A copy taken now holds the version, name and dates; everything later in the struct is
        // still at its default, which is what keptPartOf starts from.
        partial->fields = f;
        partial->inClip = true;
    }
    const auto clipObjects = RQLegacyArchive::decodeModelObjects(reader, "tape clips");
    if (partial)
        partial->inClip = false;
    for (const auto& item : clipObjects) {
        const auto clip = std::dynamic_pointer_cast<RQVideoClip>(item);
        if (!clip) {
            fail(reader, "a tape clip", "a clip");
            return;
        }
        f.clips.push_back(clip);
        // Looked up here rather than in decodeClip because the list belongs to the tape's fields;
        // it keeps the order of the clips.
        if (t_clipsWithLegacyCategorization && t_clipsWithLegacyCategorization->count(clip.get()))
            f.clipsWithLegacyCategorization.push_back(clip);
    }
    for (const auto& item : RQLegacyArchive::decodeModelObjects(reader, "tape clip groups")) {
        auto group = std::dynamic_pointer_cast<RQVideoClipContainer>(item);
        if (!group) {
            fail(reader, "a tape clip group", "a clip group");
            return;
        }
        f.clipGroups.push_back(std::move(group));
    }
    f.allClipsImported = reader.decodeBool();
    f.nextClipNumber = reader.decodeInt32();
    f.sourceDescription =
        f.version >= 1 ? RQLegacyArchive::decodeText(reader, "tape description") : QString("");
    // Not a lower bound like the other tests: version 4 no longer stores the sort position, and
    // reading one there would take the start of the id for an integer.
    if (f.version == 2 || f.version == 3)
        f.sortOrder = reader.decodeInt32();
    if (f.version >= 3)
        f.globallyUniqueId = RQLegacyArchive::decodeText(reader, "tape id");
    if (f.version >= 5) {
        f.newClipNamePrefix = RQLegacyArchive::decodeText(reader, "clip name prefix");
        f.isEditable = reader.decodeBool();
    }
    f.tapeLengthInMinutes = reader.decodeInt32();
    f.tapeType = RQLegacyArchive::decodeText(reader, "tape type");
    // After an error the tape stays without its fields; readTape then either drops it or lets
    // keptPartOf initialise it.
    if (!reader.hasError())
        tape->initWithLegacyFields(f);
}
// The tape as far as it was read: its fields before the clips and the clips
// read completely before the one that stopped the reading. The rest of the
// archive (the later clips, the groups, the tape's later fields) is lost to
// this reading, so the caller keeps the archive file.
std::shared_ptr<RQVideoTape> keptPartOf(PartialTape& partial, const std::set<const RQVideoClip*>& categorized,
                                        const QString& why, QString* error)
{
    // Needs partial.tape and partial.stoppedInClip to be set, which readTape checks before the
    // call.
    RQVideoSourceLegacyFields fields = partial.fields;
    fields.clips = partial.clips;
    for (const auto& clip : fields.clips) {
        if (categorized.count(clip.get()))
            fields.clipsWithLegacyCategorization.push_back(clip);
    }
    // Initialises the very object decodeTape put in its payload, the one the clips' back
    // references lead to, so the kept clips and the tape stay linked.
    partial.tape->initWithLegacyFields(fields);
    const QString message =
        QStringLiteral("The older tape archive of '%1' could not be read past the clip '%2' (%3); the %4 "
                       "clips before it are kept.")
            .arg(fields.name, *partial.stoppedInClip, why)
            .arg(fields.clips.size());
    RQLogger::appendln(message);
    // Here a tape is returned and *error is set as well, so callers cannot take a non-null result
    // to mean a complete read.
    if (error)
        *error = message;
    return partial.tape;
}

} // namespace

void RQLegacyArchive::registerClass(const QString& className, TypedStreamReader::Decoder decoder)
{
    QMutexLocker locker(&registryLock());
    // Registering a name again replaces its earlier decoder. A readTape already past its copying
    // of the table does not see the change.
    registry().insert(className, std::move(decoder));
}

std::shared_ptr<RQVideoTape> RQLegacyArchive::readTape(const QByteArray& data, QString* error)
{
    TypedStreamReader reader(data);
    reader.registerClass(QStringLiteral("RQTimecode"), decodeTimecodeObject);
    reader.registerClass(QStringLiteral("RQVideoClip"), decodeClip);
    reader.registerClass(QStringLiteral("RQVideoTape"), decodeTape);
    {
        // The lock covers only the copying. It is released before decoding starts, so a decoder
        // that calls registerClass does not block on this non-recursive mutex.
        QMutexLocker locker(&registryLock());
        for (auto it = registry().cbegin(); it != registry().cend(); ++it)
            reader.registerClass(it.key(), it.value());
    }
    std::set<const RQVideoClip*> clipsWithLegacyCategorization;
    PartialTape partial;
    // The earlier pointers are saved so that a readTape called from within a decoder on the same
    // thread leaves the outer call's records intact.
    auto* outer = std::exchange(t_clipsWithLegacyCategorization, &clipsWithLegacyCategorization);
    auto* outerPartial = std::exchange(t_partialTape, &partial);
    const auto root = TypedStreamObject::fromVariant(reader.decodeObject());
    // Must happen before any return: both pointers refer to locals of this call.
    t_clipsWithLegacyCategorization = outer;
    t_partialTape = outerPartial;
    // Only a stop inside a clip is rescued. A fault in the clip groups or the later tape fields
    // leaves stoppedInClip empty and falls through to the null result.
    if (reader.hasError() && partial.tape && partial.stoppedInClip)
        return keptPartOf(partial, clipsWithLegacyCategorization, reader.errorString(), error);
    std::shared_ptr<RQVideoTape> tape;
    if (!reader.hasError()) {
        tape =
            std::dynamic_pointer_cast<RQVideoTape>(root ? root->payloadAs<platform::ObjectPtr>() : nullptr);
        // Reached when the stream itself was sound but its root is nil or some other object, such
        // as a lone clip.
        if (!tape)
            reader.setError(QStringLiteral("the archive does not hold a tape"));
    }
    if (reader.hasError()) {
        if (error)
            *error = reader.errorString();
        return nullptr;
    }
    return tape;
}

std::shared_ptr<RQVideoTape> RQLegacyArchive::readTapeFromFile(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return nullptr;
    }
    // Checked before readAll, so an oversized file is never loaded into memory. The limit is
    // 268435456 bytes, and a file of exactly that size still passes.
    if (file.size() > kMaxArchiveSize) {
        if (error)
            *error = QStringLiteral("%1 is too large for a tape archive").arg(path);
        return nullptr;
    }
    return readTape(file.readAll(), error);
}

QString RQLegacyArchive::decodeText(TypedStreamReader& reader, const char* field)
{
    const QVariant value = reader.decodeObject();
    if (!value.isValid())
        return {};
    // The exact type is compared because toString would also convert other kinds, turning the
    // number 5 into "5" and hiding a misread stream.
    if (value.metaType() != QMetaType::fromType<QString>()) {
        fail(reader, field, "a text");
        return {};
    }
    return value.toString();
}

QDateTime RQLegacyArchive::decodeDate(TypedStreamReader& reader, const char* field)
{
    const QVariant value = reader.decodeObject();
    if (!value.isValid())
        return {};
    // As in decodeText, the exact type is required: toDateTime would also parse a text in ISO
    // form.
    if (value.metaType() != QMetaType::fromType<QDateTime>()) {
        fail(reader, field, "a date");
        return {};
    }
    return value.toDateTime();
}

QStringList RQLegacyArchive::decodeTexts(TypedStreamReader& reader, const char* field)
{
    const QVariant value = reader.decodeObject();
    if (!value.isValid())
        return {};
    if (value.metaType() != QMetaType::fromType<QVariantList>()) {
        fail(reader, field, "a list of texts");
        return {};
    }
    QStringList texts;
    for (const QVariant& item : value.toList()) {
        // One element of another type, nil included, rejects the whole list; no partial list is
        // returned.
        if (item.metaType() != QMetaType::fromType<QString>()) {
            fail(reader, field, "a list of texts");
            return {};
        }
        texts.append(item.toString());
    }
    return texts;
}

platform::ObjectPtr RQLegacyArchive::decodeModelObject(TypedStreamReader& reader, const char* field)
{
    const QVariant value = reader.decodeObject();
    if (!value.isValid())
        return nullptr;
    // The payload may belong to an object still being decoded, which is why decoders set it before
    // reading their fields.
    const auto object = TypedStreamObject::fromVariant(value);
    const auto model = object ? object->payloadAs<platform::ObjectPtr>() : nullptr;
    if (!model)
        fail(reader, field, "a catalog object");
    return model;
}

std::vector<platform::ObjectPtr> RQLegacyArchive::decodeModelObjects(TypedStreamReader& reader,
                                                                     const char* field)
{
    const QVariant value = reader.decodeObject();
    if (!value.isValid())
        return {};
    if (value.metaType() != QMetaType::fromType<QVariantList>()) {
        fail(reader, field, "a list");
        return {};
    }
    std::vector<platform::ObjectPtr> objects;
    for (const QVariant& item : value.toList()) {
        const auto object = TypedStreamObject::fromVariant(item);
        auto model = object ? object->payloadAs<platform::ObjectPtr>() : nullptr;
        if (!model) {
            fail(reader, field, "a list of catalog objects");
            return {};
        }
        objects.push_back(std::move(model));
    }
    return objects;
}

int RQLegacyArchive::versionOf(TypedStreamReader& reader, const TypedStreamObject& object,
                               const QString& className, int highest)
{
    const int version = object.versionForClassName(className);
    // A negative number means the class is not in the object's chain; 0 is a valid version. With
    // highest 6, versions 0 to 6 pass and 7 sets the error.
    if (version < 0 || version > highest) {
        reader.setError(QStringLiteral("%1 of version %2 cannot be read").arg(className).arg(version));
        return -1;
    }
    return version;
}
