// The archive forms of RQVideoClip.
#include "catalog/model/RQVideoClip.h"

#include "catalog/legacy/RQVideoClipLegacyFields.h"
#include "catalog/model/RQClipOwner.h"
#include "catalog/model/RQTimecodeObject.h"
#include "platform/CalendarDate.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>

namespace {

// Keyed archive keys, in the order they are written.
const QString kName = QStringLiteral("video-clip-name");
const QString kTape = QStringLiteral("video-tape");
const QString kDurationSeconds = QStringLiteral("video-clip-duration-seconds");
const QString kSizeInBytes = QStringLiteral("video-clip-size-in-bytes");
const QString kDateRecorded = QStringLiteral("video-clip-date-recorded");
const QString kDateImported = QStringLiteral("video-clip-date-imported");
const QString kDescription = QStringLiteral("video-clip-description");
const QString kUniqueId = QStringLiteral("video-clip-unique-id");
const QString kDateCameFromDV = QStringLiteral("video-clip-date-came-from-dv");
const QString kPathToOriginal = QStringLiteral("video-clip-path-to-original-clip");
const QString kOriginalCreationDate = QStringLiteral("video-clip-original-clip-creation-date");
const QString kTimecodeIn = QStringLiteral("video-clip-timecode-in");
const QString kTimecodeOut = QStringLiteral("video-clip-timecode-out");
const QString kOffset = QStringLiteral("video-clip-offset");
// Belongs together with the duration in frames: when both read as 0, the clip is taken to have no
// frame counts.
const QString kOffsetInFrames = QStringLiteral("video-clip-offset-in-frames");
const QString kHasBeenSplit = QStringLiteral("video-clip-has-been-split");
const QString kDurationInMovieTime = QStringLiteral("video-clip-duration-in-movie-time");
const QString kDurationInFrames = QStringLiteral("video-clip-duration-in-frames");
const QString kCategorization = QStringLiteral("video-clip-categorization");
const QString kImportOrdering = QStringLiteral("video-clip-import-ordering");
const QString kGloballyUniqueId = QStringLiteral("video-clip-globally-unique-id");
const QString kKeywordIds = QStringLiteral("video-clip-keyword-ids");
const QString kWasCaptured = QStringLiteral("video-clip-was-captured");
const QString kIsAnamorphic = QStringLiteral("video-clip-is-anamorphic");
const QString kFilesystemName = QStringLiteral("video-clip-filesystem-name");
const QString kClipType = QStringLiteral("video-clip-type");
const QString kCompressedExtension = QStringLiteral("video-clip-compressed-movie-extension");

// The display format calendar dates are written with.
const QString kCalendarFormat = QStringLiteral("%Y-%m-%d %H:%M:%S %z");

// Keeps null apart from empty: null text is stored as no value and empty text as text, and
// decodeText brings both back as they were.
QVariant textValue(const QString& text)
{
    return text.isNull() ? QVariant() : QVariant(text);
}

// For dates kept with their display format. An invalid date is stored as no value and so reads
// back as invalid.
QVariant calendarValue(const QDateTime& date)
{
    if (!date.isValid())
        return QVariant();
    return QVariant::fromValue(platform::CalendarDate{date, kCalendarFormat});
}

// For dates stored plainly, without a display format; only the original clip's creation date uses
// this.
QVariant dateValue(const QDateTime& date)
{
    return date.isValid() ? QVariant(date) : QVariant();
}

platform::ObjectPtr timecodeObject(const std::optional<RQTimecode>& timecode)
{
    return timecode ? RQTimecodeObject::make(*timecode) : nullptr;
}

// Decoded values of an unexpected type read as absent: a damaged clip keeps
// what can be read instead of failing its whole tape.
QString decodeText(platform::KeyedUnarchiver& coder, const QString& key)
{
    const QVariant value = coder.decodeValue(key);
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

// Takes both kinds of date that the encoding writes, whichever key it is asked for. Anything else
// gives an invalid date.
QDateTime decodeDate(platform::KeyedUnarchiver& coder, const QString& key)
{
    const QVariant value = coder.decodeValue(key);
    if (value.typeId() == qMetaTypeId<platform::CalendarDate>())
        return value.value<platform::CalendarDate>().dateTime;
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    return QDateTime();
}

std::optional<RQTimecode> decodeTimecode(platform::KeyedUnarchiver& coder, const QString& key)
{
    return RQTimecodeObject::timecodeOf(coder.decodeObject(key));
}

// Members that are not text are left out and the rest keep their order. A missing value gives an
// empty list.
QStringList decodeTexts(platform::KeyedUnarchiver& coder, const QString& key)
{
    QStringList texts;
    for (const QVariant& member : coder.decodeValue(key).toList()) {
        if (member.typeId() == QMetaType::QString)
            texts.append(member.toString());
    }
    return texts;
}

// A date stored in another time zone shows the same wall-clock time here: it
// is rebuilt from its "%Y-%m-%d %H:%M:%S" text read in the local time zone.
QDateTime withLocalWallClock(const QDateTime& date, const QByteArray& systemZoneId)
{
    // Zones are equal when their ids are; comparing ids spares making the
    // system zone for every date.
    if (!date.isValid() || date.timeSpec() == Qt::LocalTime || date.timeZone().id() == systemZoneId)
        return date;
    // Takes over the clock reading, not the moment in time. 14:30:05.250 stored at +09:00 becomes
    // 14:30:05 in the local zone; the fraction of a second is lost, since the text form has none.
    const QTime time = date.time();
    return QDateTime(date.date(), QTime(time.hour(), time.minute(), time.second()));
}

} // namespace

// A clip's archive holds its timecodes as objects, so their class has to be known to the
// unarchiver as well.
void RQVideoClip::registerArchiveClass()
{
    platform::KeyedUnarchiver::registerClass(QStringLiteral("RQVideoClip"),
                                             [] { return RQVideoClip::create(); });
    RQTimecodeObject::registerArchiveClass();
}

QStringList RQVideoClip::archiveClassChain() const
{
    return {archiveClassName(), QStringLiteral("RQBaseModel"), QStringLiteral("NSObject")};
}

// Writes every stored field under its key. initWithCoder must read each one with the matching
// type, so a new field has to be added in both methods. Images, resolved keywords and search text
// are not stored, because finishDecoding resets them.
void RQVideoClip::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    QVariantList keywordIds;
    for (const QString& id : m_keywordIds)
        keywordIds.append(id);

    coder.encodeValue(textValue(m_name), kName);
    // A conditional reference, as in Cocoa's keyed archives: the tape is linked only if something
    // else in the archive stores it. Archiving a clip by itself thus does not pull in its tape and
    // all the tape's other clips.
    coder.encodeConditionalObject(std::dynamic_pointer_cast<platform::Object>(videoSource()), kTape);
    coder.encodeFloat(m_durationInSeconds, kDurationSeconds);
    coder.encodeInt64(m_sizeInBytes, kSizeInBytes);
    coder.encodeValue(calendarValue(m_dateRecorded), kDateRecorded);
    coder.encodeValue(calendarValue(m_dateImported), kDateImported);
    coder.encodeValue(textValue(m_clipDescription), kDescription);
    coder.encodeValue(textValue(m_uniqueId), kUniqueId);
    coder.encodeBool(m_dateCameFromDVFootage, kDateCameFromDV);
    coder.encodeValue(textValue(m_pathToOriginalClip), kPathToOriginal);
    coder.encodeValue(dateValue(m_originalClipCreationDate), kOriginalCreationDate);
    // An absent timecode is passed as a null object, which keeps it apart from a timecode of zero.
    coder.encodeObject(timecodeObject(m_timecodeIn), kTimecodeIn);
    coder.encodeObject(timecodeObject(m_timecodeOut), kTimecodeOut);
    coder.encodeInt64(m_offset, kOffset);
    coder.encodeInt32(m_offsetInFrames, kOffsetInFrames);
    coder.encodeBool(m_hasBeenSplit, kHasBeenSplit);
    coder.encodeInt64(m_durationInMovieTime, kDurationInMovieTime);
    coder.encodeInt32(m_durationInFrames, kDurationInFrames);
    coder.encodeInt32(m_categorization, kCategorization);
    coder.encodeInt32(m_importOrdering, kImportOrdering);
    coder.encodeValue(textValue(m_globallyUniqueId), kGloballyUniqueId);
    coder.encodeValue(keywordIds, kKeywordIds);
    coder.encodeBool(m_wasCaptured, kWasCaptured);
    coder.encodeBool(m_isAnamorphic, kIsAnamorphic);
    coder.encodeValue(textValue(m_filesystemName), kFilesystemName);
    coder.encodeInt32(m_clipType, kClipType);
    coder.encodeValue(textValue(m_compressedMovieExtension), kCompressedExtension);
}

// Reads the fields by key, so their order here is free, apart from finishDecoding, which must come
// last because it corrects the values read before it.
void RQVideoClip::initWithCoder(platform::KeyedUnarchiver& coder)
{
    m_name = decodeText(coder, kName);
    // Stays null when the archive holds no tape for the clip or an object of another kind.
    m_videoSource = std::dynamic_pointer_cast<RQClipOwner>(coder.decodeObject(kTape));
    m_durationInSeconds = coder.decodeFloat(kDurationSeconds);
    m_sizeInBytes = coder.decodeInt64(kSizeInBytes);
    m_dateRecorded = decodeDate(coder, kDateRecorded);
    m_dateImported = decodeDate(coder, kDateImported);
    m_clipDescription = decodeText(coder, kDescription);
    m_uniqueId = decodeText(coder, kUniqueId);
    m_dateCameFromDVFootage = coder.decodeBool(kDateCameFromDV);
    m_pathToOriginalClip = decodeText(coder, kPathToOriginal);
    m_originalClipCreationDate = decodeDate(coder, kOriginalCreationDate);
    m_timecodeIn = decodeTimecode(coder, kTimecodeIn);
    m_timecodeOut = decodeTimecode(coder, kTimecodeOut);
    m_offset = coder.decodeInt64(kOffset);
    m_offsetInFrames = coder.decodeInt32(kOffsetInFrames);
    m_hasBeenSplit = coder.decodeBool(kHasBeenSplit);
    m_durationInMovieTime = coder.decodeInt64(kDurationInMovieTime);
    m_durationInFrames = coder.decodeInt32(kDurationInFrames);
    // Stored with 32 bits but held in 16, so a value outside -32768 to 32767 does not survive:
    // 70000 would become 4464.
    m_categorization = static_cast<qint16>(coder.decodeInt32(kCategorization));
    m_importOrdering = static_cast<qint16>(coder.decodeInt32(kImportOrdering));
    m_globallyUniqueId = decodeText(coder, kGloballyUniqueId);
    m_keywordIds = decodeTexts(coder, kKeywordIds);
    m_wasCaptured = coder.decodeBool(kWasCaptured);
    m_isAnamorphic = coder.decodeBool(kIsAnamorphic);
    m_clipType = coder.decodeInt32(kClipType);
    m_filesystemName = decodeText(coder, kFilesystemName);
    m_compressedMovieExtension = decodeText(coder, kCompressedExtension);
    // Not part of the archive, so it starts again at 0.
    m_analogDateAccuracy = 0;
    finishDecoding(coder.systemTimeZoneId());
}

// Takes the values that the older format's reader has collected, then runs the same finishing step
// as the keyed form.
void RQVideoClip::initWithLegacyFields(const RQVideoClipLegacyFields& fields)
{
    m_name = fields.name;
    m_videoSource = std::dynamic_pointer_cast<RQClipOwner>(fields.tape);
    m_durationInSeconds = fields.durationInSeconds;
    m_sizeInBytes = fields.sizeInBytes;
    m_dateRecorded = fields.dateRecorded;
    m_dateImported = fields.dateImported;
    m_clipDescription = fields.clipDescription;
    m_uniqueId = fields.uniqueId;
    m_dateCameFromDVFootage = fields.dateCameFromDVFootage;
    m_pathToOriginalClip = fields.pathToOriginalClip;
    m_originalClipCreationDate = fields.originalClipCreationDate;
    m_timecodeIn = fields.timecodeIn;
    m_timecodeOut = fields.timecodeOut;
    m_offset = fields.offset;
    m_hasBeenSplit = fields.hasBeenSplit;
    m_durationInMovieTime = fields.durationInMovieTime;
    m_categorization = fields.categorization;
    m_importOrdering = fields.importOrdering;
    m_globallyUniqueId = fields.globallyUniqueId;
    m_keywordIds = fields.keywordIds;
    m_wasCaptured = fields.wasCaptured;
    m_isAnamorphic = fields.isAnamorphic;
    // The older form holds no frame counts, clip type, file-system name or preview extension.
    m_offsetInFrames = 0;
    // Together with the zero offset above, this makes finishDecoding set the offset to -1.
    m_durationInFrames = 0;
    m_clipType = 0;
    m_filesystemName.clear();
    m_compressedMovieExtension.clear();
    m_analogDateAccuracy = 0;
    // There is no keyed coder to supply the zone id here, so the system is asked.
    finishDecoding(QTimeZone::systemTimeZoneId());
    // Only fields of version 3 or lower hold the earlier categorization and are converted; later
    // ones are taken as they are.
    if (fields.version <= 3)
        convertLegacyCategorization();
}

// Shared by both forms, so the same clip reads back the same whichever form
// stored it: without frame counts the offset in frames is "none" (-1).
void RQVideoClip::finishDecoding(const QByteArray& systemZoneId)
{
    // Both must be 0. An offset of 0 with a duration of 250 frames is a real position at the very
    // start and stays 0.
    if (m_offsetInFrames == 0 && m_durationInFrames == 0)
        m_offsetInFrames = -1;
    m_dateRecorded = withLocalWallClock(m_dateRecorded, systemZoneId);
    m_dateImported = withLocalWallClock(m_dateImported, systemZoneId);
    // From here on, values worked out from the stored fields are reset, so nothing held before the
    // decoding stays beside the new data.
    m_dateRecordedStringForSearching.clear();
    m_keywords.reset();
    m_clipImage = QImage();
    m_compressedSizeInBytes = 0;
    m_secondsFromBeginningOfTape = 0;
    dropUnsafeFileNames();
    // The finite test is needed as well, because NaN is not less than 0 and would pass the second
    // one. NaN, infinities and negative durations all become 0.
    if (!std::isfinite(m_durationInSeconds) || m_durationInSeconds < 0)
        m_durationInSeconds = 0;
}

// The clip's number, file-system name and preview extension name files in
// the tape folder. From a file they are outside input: each must be one plain
// path component, or the clip could reach files outside its folder. An unsafe
// one is dropped (the clip then has no file of that kind).
void RQVideoClip::dropUnsafeFileNames()
{
    // Digits only, and at most 18 of them, so the number always fits a signed 64-bit integer,
    // whose largest value has 19.
    static const QRegularExpression number(QStringLiteral("^[0-9]{1,18}$"));
    // "Beach.mov" passes, while "..", "a/b" and names longer than 200 characters do not. Empty
    // names also fail here, so the checks below test for them first: an empty field just means
    // there is none.
    const auto component = [](const QString& name) {
        return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
               !name.contains(QLatin1Char('/')) && !name.contains(QChar(0)) && name.size() <= 200;
    };
    if (!m_uniqueId.isEmpty() && !number.match(m_uniqueId).hasMatch())
        m_uniqueId.clear();
    if (!m_filesystemName.isEmpty() && !component(m_filesystemName))
        m_filesystemName.clear();
    // An extension must also be free of dots: "mov" is kept and "tar.gz" is dropped.
    if (!m_compressedMovieExtension.isEmpty() &&
        (!component(m_compressedMovieExtension) || m_compressedMovieExtension.contains(QLatin1Char('.'))))
        m_compressedMovieExtension.clear();
}
