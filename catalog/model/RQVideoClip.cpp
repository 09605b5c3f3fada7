/*
 * Implements a video clip's stored properties, its cached file information and its change notices.
 * Most setters pass through applyEdit(), which takes an entry of one rule table and decides
 * whether the edit is allowed, is a real change, can be undone and posts a notice. The owning
 * tape, reached by a weak link, decides whether the clip is editable, while work on files goes to
 * an optional service that is looked up at each use. Undo and that service need the clip to be
 * owned by a shared pointer, since they receive it through self().
 */
#include "catalog/model/RQVideoClip.h"

#include "catalog/keywords/RQClipKeyword.h"
#include "catalog/keywords/RQClipKeywordSource.h"
#include "catalog/model/RQChangeTypes.h"
#include "catalog/model/RQClipOwner.h"
#include "catalog/model/RQClipType.h"
#include "catalog/model/RQVideoClipServices.h"
#include "catalog/support/ZRStringExtensions.h"
#include "platform/Assert.h"
#include "platform/Localization.h"
#include "platform/UndoManager.h"

#include <QCoreApplication>
#include <QLocale>
#include <QThread>
#include <QUuid>

#include <type_traits>

// One row of the setter table: the checks applyEdit() makes before storing a value and what it
// does around the store.
struct RQVideoClip::EditRule {
    enum class Same {
        Equal,           // unchanged when equal (images: the same image data)
        EmptyTextsEqual, // also any two empty texts (null or of length 0)
        OnlyWhileUnset,  // changes only while the old value is unset (empty, null, false, -1)
        Never,           // every call stores
    };
    // Refuses the edit, silently, when the owning tape is read-only.
    bool needsEditable;
    Same same;
    // The inverse setter passes through the rules too, so undoing registers the redo.
    bool registersUndo;
    const char* actionName; // English text, localized when set; null: no action name
    bool postsNotice;
    const QString* changeType; // null: the notice has no user info
};

namespace {

using Same = RQVideoClip::EditRule::Same;
using Rule = RQVideoClip::EditRule;
// The address is kept rather than a copy of the text, so this table does not depend on the text
// being constructed first at start-up.
const QString* const kAnamorphic = &RQChangeType::VideoClipAnamorphicChanged;

// The rules of every setter, written once.
// clang-format off
//                       editable same-value test        undo   action name                notice change type
const Rule kName         {true,  Same::Equal,           true,  "Clip Name Change",        true,  nullptr};
const Rule kDuration     {true,  Same::Equal,           true,  nullptr,                   true,  nullptr};
const Rule kDateRecorded {true,  Same::Equal,           true,  "Date Recorded Change",    true,  nullptr};
const Rule kDateAccuracy {true,  Same::Equal,           true,  "Date Accuracy Change",    true,  nullptr};
// The first import date stays: later calls with another date are ignored.
const Rule kDateImported {true,  Same::OnlyWhileUnset,  false, nullptr,                   true,  nullptr};
const Rule kCameFromDV   {true,  Same::Never,           false, nullptr,                   false, nullptr};
const Rule kSizeInBytes  {true,  Same::Equal,           false, nullptr,                   true,  nullptr};
// No notice is posted for a new image; the setter tells the file service instead.
const Rule kClipImage    {true,  Same::Equal,           true,  "Clip Image Change",       false, nullptr};
const Rule kDescription  {true,  Same::EmptyTextsEqual, true,  "Clip Description Change", true,  nullptr};
const Rule kAnamorphicR  {true,  Same::Equal,           false, nullptr,                   true,  kAnamorphic};
const Rule kExtension    {false, Same::Equal,           false, nullptr,                   true,  nullptr};
const Rule kClipType     {false, Same::Equal,           false, nullptr,                   true,  nullptr};
// These values change without a notice, so code that shows them must be told in another way.
const Rule kTiming       {true,  Same::Equal,           true,  nullptr,                   false, nullptr};  // timecodes, offsets, durations
const Rule kHasBeenSplit {true,  Same::OnlyWhileUnset,  true,  nullptr,                   false, nullptr};
// Uses the plain equality test so that undo can take the flag from true back to false, which the
// row above would refuse.
const Rule kSplitInverse {true,  Same::Equal,           true,  nullptr,                   false, nullptr};
const Rule kWasCaptured  {true,  Same::OnlyWhileUnset,  false, nullptr,                   false, nullptr};
const Rule kImportOrder  {false, Same::OnlyWhileUnset,  false, nullptr,                   false, nullptr};
const Rule kUniqueId     {false, Same::OnlyWhileUnset,  false, nullptr,                   false, nullptr};
// clang-format on

template <typename T> bool sameValue(const T& a, const T& b)
{
    // Images are compared by cache key, not by pixels: copies of one image are equal, while the
    // same picture loaded twice counts as a change. Two null images are equal.
    if constexpr (std::is_same_v<T, QImage>)
        return a.isNull() == b.isNull() && (a.isNull() || a.cacheKey() == b.cacheKey());
    else
        return a == b;
}

template <typename T> bool isUnset(const T& value)
{
    // The bool case must stand before the arithmetic one, because bool is arithmetic too and T(-1)
    // would be true, making a set flag look unset. For other numbers 0 counts as set; only -1 is
    // unset.
    if constexpr (std::is_same_v<T, QString>)
        return value.isEmpty();
    else if constexpr (std::is_same_v<T, QDateTime>)
        return value.isNull();
    else if constexpr (std::is_same_v<T, bool>)
        return !value;
    else if constexpr (std::is_arithmetic_v<T>)
        return value == T(-1);
    else
        return false;
}

template <typename T> bool isUnchanged(Same same, const T& current, const T& value)
{
    switch (same) {
    case Same::Equal:
        return sameValue(current, value);
    case Same::EmptyTextsEqual:
        if constexpr (std::is_same_v<T, QString>) {
            if (ZRStringExtensions::zr_isEmptyString(current) && ZRStringExtensions::zr_isEmptyString(value))
                return true;
        }
        return sameValue(current, value);
    case Same::OnlyWhileUnset:
        // With an empty old value, "12" is stored; a later "13" finds the value set and is
        // reported as unchanged, so the edit is dropped.
        return !isUnset(current) || sameValue(current, value);
    case Same::Never:
        return false;
    }
    return false;
}

// False as well when no application object exists, in which case no undo is registered.
bool onMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

const auto nothingAfter = [](const auto&) {};

} // namespace

RQVideoClip::RQVideoClip() = default;

RQVideoClip::~RQVideoClip() = default;

std::shared_ptr<RQVideoClip> RQVideoClip::self()
{
    // Null while no shared pointer owns the clip, as in its constructor and destructor; callers
    // that need the object test for this.
    return std::static_pointer_cast<RQVideoClip>(weak_from_this().lock());
}

void RQVideoClip::registerUndo(std::function<void(RQVideoClip&)> action, const char* actionName)
{
    // Undo is the main thread's: a worker filling a clip registers nothing.
    if (!m_undoManager || !onMainThread())
        return;
    const std::shared_ptr<RQVideoClip> clip = self();
    if (!clip)
        return;
    // The action holds a strong pointer, so the clip lives as long as its undo steps do, even
    // after it has left its tape.
    m_undoManager->registerUndo(clip, [clip, action] { action(*clip); });
    // While registration is disabled nothing was added, so the name must not be put on some other
    // step.
    if (actionName && m_undoManager->isUndoRegistrationEnabled())
        m_undoManager->setActionName(platform::tr(actionName));
}

// The single path for table-driven edits. The order matters: permission, comparison, undo, store,
// follow-up, notice. The follow-up gets the old value and already sees the new one in the clip.
template <typename T, typename Inverse, typename After>
void RQVideoClip::applyEdit(const EditRule& rule, T RQVideoClip::*field, const T& value, Inverse inverse,
                            After after)
{
    if (rule.needsEditable && !isEditable())
        return;
    T& current = this->*field;
    if (isUnchanged(rule.same, current, value))
        return;
    // A copy, since current refers to the field itself and changes with the store below.
    const T old = current;
    // The inverse is a setter that runs these same checks, so an undo is refused too if the tape
    // has become read-only.
    if (rule.registersUndo)
        registerUndo([old, inverse](RQVideoClip& clip) { std::invoke(inverse, clip, old); }, rule.actionName);
    current = value;
    // Runs before the notice, so observers find cached texts cleared and the file service
    // informed.
    after(old);
    if (rule.postsNotice)
        didChangeWithUserInfo(rule.changeType ? RQChangeType::userInfo(*rule.changeType) : QVariantMap());
}

template <typename T, typename Inverse>
void RQVideoClip::applyEdit(const EditRule& rule, T RQVideoClip::*field, const T& value, Inverse inverse)
{
    applyEdit(rule, field, value, inverse, nothingAfter);
}

// Identity and ownership.

void RQVideoClip::setUniqueId(const QString& uniqueId)
{
    // Works once: after a non-empty id is stored, another id is ignored.
    applyEdit(kUniqueId, &RQVideoClip::m_uniqueId, uniqueId, &RQVideoClip::setUniqueId);
}

QString RQVideoClip::globallyUniqueId()
{
    // Made on first request and then kept. The change is announced because a mere read has altered
    // the clip.
    if (m_globallyUniqueId.isEmpty()) {
        m_globallyUniqueId = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        didChange();
    }
    return m_globallyUniqueId;
}

void RQVideoClip::setVideoSource(const std::shared_ptr<RQClipOwner>& videoSource)
{
    m_videoSource = videoSource;
    // Keywords and the position on the tape depend on the owner, so both are forgotten whenever it
    // is set, even to null.
    m_keywords.reset();
    m_secondsFromBeginningOfTape = 0;
    // Only a clip without a file name asks for one; a clip that already has a name keeps it under
    // its new owner.
    if (videoSource && m_filesystemName.isEmpty()) {
        if (const auto files = RQVideoClipServices::current().files)
            m_filesystemName = files->nextAvailableFilesystemName(self());
    }
}

void RQVideoClip::setUndoManager(const std::shared_ptr<platform::UndoManager>& undoManager)
{
    if (undoManager == m_undoManager)
        return;
    if (m_undoManager) {
        // The old manager's actions hold this clip and would go on editing it, so they are removed
        // before the link is replaced.
        if (const auto clip = self())
            m_undoManager->removeAllActionsWithTarget(clip);
    }
    m_undoManager = undoManager;
}

bool RQVideoClip::isEditable() const
{
    const auto owner = videoSource();
    // A clip with no tape, or whose tape is gone, can be edited freely.
    return !owner || owner->isEditable();
}

QString RQVideoClip::description() const
{
    // The name is inserted last, so a "%1" inside it is not taken for a placeholder.
    return QStringLiteral("<RQVideoClip: 0x%1> - name:%2").arg(quintptr(this), 0, 16).arg(m_name);
}

// Setters.

void RQVideoClip::setName(const QString& name)
{
    // The service is called after the store: it can read the new name from the clip and gets the
    // old one as an argument.
    applyEdit(kName, &RQVideoClip::m_name, name, &RQVideoClip::setName, [this](const QString& oldName) {
        if (const auto files = RQVideoClipServices::current().files)
            files->clipWasRenamed(self(), oldName);
    });
}

void RQVideoClip::setDurationInSeconds(float seconds)
{
    applyEdit(kDuration, &RQVideoClip::m_durationInSeconds, seconds, &RQVideoClip::setDurationInSeconds);
}

void RQVideoClip::setDateRecorded(const QDateTime& date)
{
    // The search text is built from this date and cached, so it has to go when the date changes.
    applyEdit(kDateRecorded, &RQVideoClip::m_dateRecorded, date, &RQVideoClip::setDateRecorded,
              [this](const QDateTime&) { m_dateRecordedStringForSearching.clear(); });
}

void RQVideoClip::setAnalogDateAccuracy(const RQAnalogDateAccuracy& accuracy)
{
    // Reduced to its number, which is the form the field and the undo step hold.
    setAnalogDateAccuracyValue(accuracy.accuracyValue());
}

void RQVideoClip::setAnalogDateAccuracyValue(qint16 accuracyValue)
{
    applyEdit(kDateAccuracy, &RQVideoClip::m_analogDateAccuracy, accuracyValue,
              &RQVideoClip::setAnalogDateAccuracyValue);
}

std::optional<RQAnalogDateAccuracy> RQVideoClip::analogDateAccuracy() const
{
    return RQAnalogDateAccuracy::dateAccuracyForValue(m_analogDateAccuracy);
}

void RQVideoClip::setDateImported(const QDateTime& date)
{
    applyEdit(kDateImported, &RQVideoClip::m_dateImported, date, &RQVideoClip::setDateImported);
}

void RQVideoClip::setDateCameFromDVFootage(bool fromDV)
{
    // Every call stores the flag, even an equal one, and none posts a notice or registers undo.
    applyEdit(kCameFromDV, &RQVideoClip::m_dateCameFromDVFootage, fromDV,
              &RQVideoClip::setDateCameFromDVFootage);
}

void RQVideoClip::setSizeInBytes(qint64 size)
{
    applyEdit(kSizeInBytes, &RQVideoClip::m_sizeInBytes, size, &RQVideoClip::setSizeInBytes);
}

void RQVideoClip::setClipImage(const QImage& image)
{
    clipImage(); // the thumbnail on disk is the old value that undo restores
    applyEdit(kClipImage, &RQVideoClip::m_clipImage, image, &RQVideoClip::setClipImage,
              [this](const QImage&) {
                  if (const auto files = RQVideoClipServices::current().files)
                      files->clipImageWasSet(self());
              });
}

void RQVideoClip::setClipDescription(const QString& text)
{
    applyEdit(kDescription, &RQVideoClip::m_clipDescription, text, &RQVideoClip::setClipDescription);
}

void RQVideoClip::setAnamorphic(bool anamorphic)
{
    applyEdit(kAnamorphicR, &RQVideoClip::m_isAnamorphic, anamorphic, &RQVideoClip::setAnamorphic,
              [this](bool) {
                  if (const auto files = RQVideoClipServices::current().files)
                      files->clipShapeDidChange(self());
              });
}

void RQVideoClip::setCompressedMovieExtension(const QString& extension)
{
    applyEdit(kExtension, &RQVideoClip::m_compressedMovieExtension, extension,
              &RQVideoClip::setCompressedMovieExtension);
}

void RQVideoClip::setClipType(qint32 type)
{
    applyEdit(kClipType, &RQVideoClip::m_clipType, type, &RQVideoClip::setClipType);
}

void RQVideoClip::setTimecodeIn(const std::optional<RQTimecode>& timecode)
{
    // A missing timecode and one with unset fields are different values here, so going from one to
    // the other is a change.
    applyEdit(kTiming, &RQVideoClip::m_timecodeIn, timecode, &RQVideoClip::setTimecodeIn);
}

void RQVideoClip::setTimecodeOut(const std::optional<RQTimecode>& timecode)
{
    applyEdit(kTiming, &RQVideoClip::m_timecodeOut, timecode, &RQVideoClip::setTimecodeOut);
}

void RQVideoClip::setOffset(qint64 offset)
{
    applyEdit(kTiming, &RQVideoClip::m_offset, offset, &RQVideoClip::setOffset);
}

void RQVideoClip::setDurationInMovieTime(qint64 duration)
{
    applyEdit(kTiming, &RQVideoClip::m_durationInMovieTime, duration, &RQVideoClip::setDurationInMovieTime);
}

void RQVideoClip::setOffsetInFrames(qint32 frames)
{
    applyEdit(kTiming, &RQVideoClip::m_offsetInFrames, frames, &RQVideoClip::setOffsetInFrames);
}

void RQVideoClip::setDurationInFrames(qint32 frames)
{
    applyEdit(kTiming, &RQVideoClip::m_durationInFrames, frames, &RQVideoClip::setDurationInFrames);
}

void RQVideoClip::setHasBeenSplit(bool split)
{
    // Example: setting true stores it, and a later setHasBeenSplit(false) is ignored. Undo still
    // returns to false, because it calls _setHasBeenSplit() under the other rule.
    applyEdit(kHasBeenSplit, &RQVideoClip::m_hasBeenSplit, split, &RQVideoClip::_setHasBeenSplit);
}

// The inverse of setHasBeenSplit: stores without the one-way rule.
void RQVideoClip::_setHasBeenSplit(bool split)
{
    applyEdit(kSplitInverse, &RQVideoClip::m_hasBeenSplit, split, &RQVideoClip::_setHasBeenSplit);
}

void RQVideoClip::setWasCaptured(bool captured)
{
    // Can only go from false to true, and without undo.
    applyEdit(kWasCaptured, &RQVideoClip::m_wasCaptured, captured, &RQVideoClip::setWasCaptured);
}

void RQVideoClip::setImportOrdering(qint16 ordering)
{
    applyEdit(kImportOrder, &RQVideoClip::m_importOrdering, ordering, &RQVideoClip::setImportOrdering);
}

void RQVideoClip::setFilesystemName(const QString& name)
{
    // Stored directly: no editable test, undo or notice. What was cached about the files belonged
    // to the old name and is dropped.
    m_filesystemName = name;
    forgetFileFacts();
}

void RQVideoClip::setPathToOriginalClip(const QString& path)
{
    // A null path is a caller's error, but an empty one is accepted.
    RQ_ASSERT(!path.isNull(), "setPathToOriginalClip: arg was nil");
    if (!isEditable())
        return;
    m_pathToOriginalClip = path;
    forgetFileFacts();
}

void RQVideoClip::setOriginalClipCreationDate(const QDateTime& date)
{
    if (!isEditable())
        return;
    m_originalClipCreationDate = date;
}

QVariant RQVideoClip::customFieldValueForKey(const QString& key) const
{
    return m_customFieldValuesByIdentifier.value(key);
}

void RQVideoClip::setCustomFieldValue(const QVariant& value, const QString& key)
{
    // An invalid variant removes the entry, so no key is kept without a value. The notice follows
    // in either case, even if nothing changed.
    if (value.isValid())
        m_customFieldValuesByIdentifier.insert(key, value);
    else
        m_customFieldValuesByIdentifier.remove(key);
    didChange();
}

// Reads with logic.

bool RQVideoClip::hasClipDescription() const
{
    return !m_clipDescription.isEmpty();
}

QString RQVideoClip::clipDescriptionNewlinesRemoved() const
{
    // A null description becomes an empty text that is not null, so the result is never null.
    QString text = m_clipDescription.isNull() ? QString(QLatin1String("")) : m_clipDescription;
    return text.replace(QLatin1Char('\n'), QLatin1Char(' '));
}

QString RQVideoClip::dateRecordedStringForSearching() const
{
    if (!m_dateRecorded.isValid())
        return QString();
    // Built once per date; setDateRecorded() clears it. The C locale keeps month names in English
    // on every system: 4 July 2007 gives "July 07 4 2007".
    if (m_dateRecordedStringForSearching.isEmpty()) {
        // "%B %m %e %Y": month name, two-digit month, day without padding, year,
        // so "07 4 2007" finds the 4th of July 2007.
        const QDate date = m_dateRecorded.date();
        m_dateRecordedStringForSearching = QStringLiteral("%1 %2 %3 %4")
                                               .arg(QLocale::c().monthName(date.month()))
                                               .arg(date.month(), 2, 10, QLatin1Char('0'))
                                               .arg(date.day())
                                               .arg(date.year());
    }
    return m_dateRecordedStringForSearching;
}

QVariant RQVideoClip::dateRecordedYear() const
{
    // An invalid variant, not 0, stands for a missing date; the three methods below do the same.
    return m_dateRecorded.isValid() ? QVariant(m_dateRecorded.date().year()) : QVariant();
}

QVariant RQVideoClip::dateRecordedMonth() const
{
    return m_dateRecorded.isValid() ? QVariant(m_dateRecorded.date().month()) : QVariant();
}

QVariant RQVideoClip::dateImportedYear() const
{
    return m_dateImported.isValid() ? QVariant(m_dateImported.date().year()) : QVariant();
}

QVariant RQVideoClip::dateImportedMonth() const
{
    return m_dateImported.isValid() ? QVariant(m_dateImported.date().month()) : QVariant();
}

bool RQVideoClip::dateRecordedIsEditable() const
{
    // A date that did not come from DV footage can be changed whatever the tape says. Otherwise
    // the tape's kind decides, and a clip without a tape allows it.
    if (!m_dateCameFromDVFootage)
        return true;
    const auto owner = videoSource();
    return !owner || owner->clipDateRecordedIsEditable();
}

quint64 RQVideoClip::compressedSizeInBytes() const
{
    // 0 means "not known yet": if the service is absent or finds no size, the next call asks
    // again.
    if (m_compressedSizeInBytes == 0) {
        if (const auto files = RQVideoClipServices::current().files) {
            if (const auto size = files->compressedMovieFileSize(*this))
                m_compressedSizeInBytes = *size;
        }
    }
    return m_compressedSizeInBytes;
}

QImage RQVideoClip::clipImage() const
{
    // Loaded from disk on first use. A failed read leaves the image null, so it is tried again at
    // the next call.
    if (m_clipImage.isNull()) {
        if (const auto files = RQVideoClipServices::current().files)
            m_clipImage = files->readClipImage(*this);
    }
    return m_clipImage;
}

void RQVideoClip::videoSourcePathWasUpdated()
{
    // Dropping the image makes the next clipImage() read it from the new location.
    m_clipImage = QImage();
    forgetFileFacts();
}

std::optional<RQVideoClip::FileFacts> RQVideoClip::cachedFileFacts() const
{
    // All the facts share one atomic byte, so a reader on another thread cannot see half of an
    // update. Bit 1 says the byte is filled; 2, 4 and 8 are the facts. An existing DV original
    // without a compressed movie is 1 + 2 + 8 = 11.
    const quint8 bits = m_fileFacts.load(std::memory_order_relaxed);
    if (!(bits & 1))
        return std::nullopt;
    return FileFacts{(bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0};
}

void RQVideoClip::setCachedFileFacts(const FileFacts& facts) const
{
    // Bit 1 is set even when every fact is false, which tells "checked, nothing there" (1) from
    // "not checked" (0).
    m_fileFacts.store(quint8(1 | (facts.originalExists ? 2 : 0) | (facts.compressed ? 4 : 0) |
                             (facts.originalIsDV ? 8 : 0)),
                      std::memory_order_relaxed);
}

QString RQVideoClip::compressedMovieExtension() const
{
    return m_compressedMovieExtension.isEmpty() ? QStringLiteral("mov") : m_compressedMovieExtension;
}

int RQVideoClip::clipTimebase() const
{
    if (m_clipType == RQClipType::Sixty11 || m_clipType == RQClipType::Sixty13)
        return 60;
    if (m_clipType == RQClipType::PAL)
        return 25;
    // The default for NTSC, HD, an unset type and any unknown code.
    return 30;
}

bool RQVideoClip::hasTimecodeIn() const
{
    // Needs both a stored timecode and a real one: a DV stream's pattern for "no timecode" gives
    // false.
    return m_timecodeIn && m_timecodeIn->hasTimecode();
}

bool RQVideoClip::hasTimecodeOut() const
{
    return m_timecodeOut && m_timecodeOut->hasTimecode();
}

namespace {
// With both ends the text is "in / out". With only the first it is that timecode alone, and with
// only the last "n/a / out", so a single timecode without a slash is the start. With neither it is
// "n/a".
template <typename Text>
QString inOutString(const std::optional<RQTimecode>& in, const std::optional<RQTimecode>& out, Text text)
{
    const QString missing = QStringLiteral("n/a");
    if (in && out)
        return QStringLiteral("%1 / %2").arg(text(*in), text(*out));
    if (in)
        return text(*in);
    if (out)
        return QStringLiteral("%1 / %2").arg(missing, text(*out));
    return missing;
}
} // namespace

QString RQVideoClip::timecodeInOutString() const
{
    return inOutString(m_timecodeIn, m_timecodeOut, [](const RQTimecode& t) { return t.timecodeString(); });
}

QString RQVideoClip::timecodeInOutNoFramesString() const
{
    return inOutString(m_timecodeIn, m_timecodeOut,
                       [](const RQTimecode& t) { return t.timecodeStringNoFrames(); });
}

// Change notices.

QString RQVideoClip::didChangeNotificationName() const
{
    return RQNotice::VideoClipDidChange;
}

void RQVideoClip::didChangeWithUserInfo(const QVariantMap& userInfo)
{
    // Comes first, so observers that ask for the file facts during the notice do not get the old
    // ones.
    forgetFileFacts();
    RQBaseModel::didChangeWithUserInfo(userInfo);
    if (const auto files = RQVideoClipServices::current().files) {
        // The service needs a shared pointer to the clip, so it is told nothing while none owns
        // it.
        if (const auto clip = self())
            files->clipDidChange(clip);
    }
}
