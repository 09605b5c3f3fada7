#pragma once

#include "catalog/model/RQAnalogDateAccuracy.h"
#include "catalog/model/RQBaseModel.h"
#include "catalog/model/RQTimecode.h"
#include "platform/Coding.h"

#include <QDateTime>
#include <QImage>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class RQClipKeyword;
class RQClipOwner;
struct RQVideoClipLegacyFields;
namespace platform {
class UndoManager;
}

// One catalogued clip: one recorded scene on a tape. The tape owns the clip,
// gives it its undo manager and decides whether it may be edited; the clip
// keeps only a weak link back to it.
//
// Edits follow one rule table (RQVideoClip.cpp): an edit of a clip whose tape
// is not editable is ignored; an unchanged value changes, registers and posts
// nothing; otherwise the old value is registered for undo (under its action
// name where it has one), the new value stored, the follow-up file work done
// and the change notice posted. Undoing replays the setter, which registers
// the redo. Edits register undo only on the main thread.
//
// Derived values that searches and sorting ask for often are cached and
// dropped when their source changes.
class RQVideoClip : public RQBaseModel, public platform::Coding {
public:
    static constexpr int kClassVersion = 6;
    // One row of the edit rule table (defined in RQVideoClip.cpp).
    struct EditRule;

    RQVideoClip(); // import ordering and offset in frames -1, everything else empty
    ~RQVideoClip() override;
    static std::shared_ptr<RQVideoClip> create() { return std::make_shared<RQVideoClip>(); }
    // Makes the class (and the timecodes it holds) known to the unarchiver.
    static void registerArchiveClass();

    // Identity and ownership.
    QString uniqueId() const { return m_uniqueId; }
    void setUniqueId(const QString& uniqueId); // only while none is set; no notice
    QString globallyUniqueId();                // made and announced on first use
    std::shared_ptr<RQClipOwner> videoSource() const { return m_videoSource.lock(); }
    void setVideoSource(const std::shared_ptr<RQClipOwner>& videoSource); // no notice, no undo
    std::shared_ptr<platform::UndoManager> undoManager() const { return m_undoManager; }
    void setUndoManager(const std::shared_ptr<platform::UndoManager>& undoManager);
    bool isEditable() const;
    QString description() const;

    // Undoable setters; their rules are listed beside their bodies.
    void setName(const QString& name);
    void setDurationInSeconds(float seconds);
    void setDateRecorded(const QDateTime& date);
    void setAnalogDateAccuracy(const RQAnalogDateAccuracy& accuracy);
    void setDateImported(const QDateTime& date);
    void setDateCameFromDVFootage(bool fromDV);
    void setSizeInBytes(qint64 size);
    void setClipImage(const QImage& image);
    void setClipDescription(const QString& text);
    void setAnamorphic(bool anamorphic);
    void setCompressedMovieExtension(const QString& extension);
    void setClipType(qint32 type);
    void setTimecodeIn(const std::optional<RQTimecode>& timecode);
    void setTimecodeOut(const std::optional<RQTimecode>& timecode);
    void setOffset(qint64 offset);
    void setDurationInMovieTime(qint64 duration);
    void setOffsetInFrames(qint32 frames);
    void setDurationInFrames(qint32 frames);
    void setHasBeenSplit(bool split);            // only from false to true
    void setWasCaptured(bool captured);          // only from false to true
    void setImportOrdering(qint16 ordering);     // only while -1
    void setFilesystemName(const QString& name); // no undo, no notice
    // No undo, no notice; nothing changes while the tape is not editable. A
    // null path is a programming fault (an assertion).
    void setPathToOriginalClip(const QString& path);
    void setOriginalClipCreationDate(const QDateTime& date);
    // Not archived; an invalid value removes the key.
    QVariant customFieldValueForKey(const QString& key) const;
    void setCustomFieldValue(const QVariant& value, const QString& key);

    // Plain reads.
    QString name() const { return m_name; }
    float durationInSeconds() const { return m_durationInSeconds; }
    QDateTime dateRecorded() const { return m_dateRecorded; }
    QDateTime dateImported() const { return m_dateImported; }
    bool dateCameFromDVFootage() const { return m_dateCameFromDVFootage; }
    qint64 sizeInBytes() const { return m_sizeInBytes; }
    QString clipDescription() const { return m_clipDescription; }
    std::optional<RQTimecode> timecodeIn() const { return m_timecodeIn; }
    std::optional<RQTimecode> timecodeOut() const { return m_timecodeOut; }
    QString pathToOriginalClip() const { return m_pathToOriginalClip; }
    QDateTime originalClipCreationDate() const { return m_originalClipCreationDate; }
    bool hasBeenSplit() const { return m_hasBeenSplit; }
    qint64 offset() const { return m_offset; }
    qint64 durationInMovieTime() const { return m_durationInMovieTime; }
    qint32 offsetInFrames() const { return m_offsetInFrames; }
    qint32 durationInFrames() const { return m_durationInFrames; }
    qint16 categorization() const { return m_categorization; }
    qint16 analogDateAccuracyValue() const { return m_analogDateAccuracy; }
    std::optional<RQAnalogDateAccuracy> analogDateAccuracy() const; // none when no accuracy has the value
    qint16 importOrdering() const { return m_importOrdering; }
    bool isAnamorphic() const { return m_isAnamorphic; }
    bool wasCaptured() const { return m_wasCaptured; }
    QString filesystemName() const { return m_filesystemName; }
    qint32 clipType() const { return m_clipType; }
    bool isWritingMetadataFile() const { return m_isWritingMetadataFile; }
    void setWritingMetadataFile(bool writing) { m_isWritingMetadataFile = writing; }

    // Reads with logic.
    bool hasClipDescription() const;
    QString clipDescriptionNewlinesRemoved() const;
    QString dateRecordedStringForSearching() const; // "%B %m %e %Y"; empty without a date
    QVariant dateRecordedYear() const;              // int, invalid without a date
    QVariant dateRecordedMonth() const;
    QVariant dateImportedYear() const;
    QVariant dateImportedMonth() const;
    bool dateRecordedIsEditable() const;
    quint64 compressedSizeInBytes() const;
    // The preview file was made or deleted: its size is read again when next asked for.
    void noteCompressedMovieFileChanged()
    {
        m_compressedSizeInBytes = 0;
        forgetFileFacts();
    }
    QImage clipImage() const;
    QString compressedMovieExtension() const; // "mov" when none is stored
    int clipTimebase() const;
    bool hasTimecodeIn() const;
    bool hasTimecodeOut() const;
    QString timecodeInOutString() const;
    QString timecodeInOutNoFramesString() const;
    void videoSourcePathWasUpdated(); // the tape's folder moved: the thumbnail is read again

    // Answers about the clip's files that views draw often (the badges), kept
    // so that painting does not ask the disk. Every change notice of the clip
    // drops them (deleting, compressing or relocating a file posts one), and
    // so do the setters of the original's path and the file-system name.
    // Safe from any thread.
    struct FileFacts {
        bool originalExists = false;
        bool compressed = false;
        bool originalIsDV = false; // the original file holds DV footage
    };
    std::optional<FileFacts> cachedFileFacts() const;
    void setCachedFileFacts(const FileFacts& facts) const;
    void forgetFileFacts() const { m_fileFacts.store(0, std::memory_order_relaxed); }

    // Keywords, by globally unique id, in the order added.
    QStringList keywordIds() const { return m_keywordIds; }
    std::vector<std::shared_ptr<RQClipKeyword>> keywords() const;
    bool hasKeywords() const;
    bool hasKeyword(const std::shared_ptr<RQClipKeyword>& keyword) const;
    bool hasKeywordOrMatchesParent(const std::shared_ptr<RQClipKeyword>& keyword) const;
    std::vector<std::shared_ptr<RQClipKeyword>> orderedKeywords() const;
    QString keywordsForDisplay() const;
    // Work on read-only tapes too; each is one undo step with its notice.
    void addToKeywords(const QString& keywordId);
    void removeFromKeywords(const QString& keywordId);
    // Turns a legacy categorization into the keyword of the same name when the
    // tape's keyword store has one; true when it did.
    bool convertLegacyCategorization();

    // Timing.
    bool hasOffsetInMovieTime() const { return m_offset > 0; }
    bool hasOffsetInFrames() const { return m_offsetInFrames >= 0; }
    bool hasDurationInFrames() const { return m_durationInFrames > 0; }
    // Frame rate 29.97 for clip type 1, else 25, times the duration, truncated.
    qint32 calculatedDurationInFrames() const;
    // The offset converted through the movie's time scale (durationInMovieTime
    // per durationInSeconds); 0 when either duration is 0.
    qint32 calculatedOffsetInFrames() const;
    qint64 fullClipDurationInFrames() const;
    float secondsFromBeginningOfTape() const;
    bool canSplitClip() const;

    // Comparators: -1 ascending, 0 same, 1 descending. Each is a strict weak
    // order (usable with std::sort through lessByDateRecorded).
    int compareVideoClip(const RQVideoClip& other) const;
    int compareVideoClipByDateRecorded(const RQVideoClip& other) const { return compareVideoClip(other); }
    int compareVideoClipByImportOrder(const RQVideoClip& other) const;
    int compareClipsByOffset(const RQVideoClip& other) const;
    int compareClipsByOriginalPath(const RQVideoClip& other) const;
    static bool lessByDateRecorded(const std::shared_ptr<RQVideoClip>& a,
                                   const std::shared_ptr<RQVideoClip>& b);

    // Change notices: the notice is queued, then the clip metadata file rewritten.
    QString didChangeNotificationName() const override;
    void didChangeWithUserInfo(const QVariantMap& userInfo) override;

    // Archiving. The keyed form is this class's own; the older sequential
    // form is decoded by its reader, which hands the fields over here.
    QString archiveClassName() const override { return QStringLiteral("RQVideoClip"); }
    QStringList archiveClassChain() const override;
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;
    void initWithLegacyFields(const RQVideoClipLegacyFields& fields);

private:
    template <typename T, typename Inverse, typename After>
    void applyEdit(const EditRule& rule, T RQVideoClip::*field, const T& value, Inverse inverse, After after);
    template <typename T, typename Inverse>
    void applyEdit(const EditRule& rule, T RQVideoClip::*field, const T& value, Inverse inverse);
    std::shared_ptr<RQVideoClip> self();
    void registerUndo(std::function<void(RQVideoClip&)> action, const char* actionName);
    void _setHasBeenSplit(bool split);
    void setAnalogDateAccuracyValue(qint16 accuracyValue);
    void _setKeywordIds(const QStringList& keywordIds);
    void keywordsDidChange();
    // systemZoneId: QTimeZone::systemTimeZoneId(), asked for once by the caller.
    void finishDecoding(const QByteArray& systemZoneId);
    void dropUnsafeFileNames();

    std::weak_ptr<RQClipOwner> m_videoSource;
    QString m_name;
    QDateTime m_dateRecorded;
    QDateTime m_dateImported;
    qint64 m_sizeInBytes = 0;
    mutable quint64 m_compressedSizeInBytes = 0;
    mutable QImage m_clipImage;
    QString m_clipDescription;
    QString m_uniqueId;
    std::optional<RQTimecode> m_timecodeIn;
    std::optional<RQTimecode> m_timecodeOut;
    QString m_pathToOriginalClip;
    QDateTime m_originalClipCreationDate;
    qint64 m_offset = 0;
    qint64 m_durationInMovieTime = 0;
    // Made on first use; empty until then (a made text is never empty).
    mutable QString m_dateRecordedStringForSearching;
    std::shared_ptr<platform::UndoManager> m_undoManager;
    QString m_globallyUniqueId;
    QStringList m_keywordIds;
    // The keywords looked up from the ids, made on first use; null until then.
    mutable std::unique_ptr<std::vector<std::shared_ptr<RQClipKeyword>>> m_keywords;
    QString m_filesystemName;
    QVariantMap m_customFieldValuesByIdentifier;
    QString m_compressedMovieExtension;
    // The small fields sit together so the object carries no padding between them.
    float m_durationInSeconds = 0;
    mutable float m_secondsFromBeginningOfTape = 0;
    qint32 m_offsetInFrames = -1;
    qint32 m_durationInFrames = 0;
    qint32 m_clipType = 0;
    qint16 m_categorization = 0;
    qint16 m_analogDateAccuracy = 0;
    qint16 m_importOrdering = -1;
    bool m_dateCameFromDVFootage = false;
    bool m_hasBeenSplit = false;
    bool m_isAnamorphic = false;
    bool m_wasCaptured = false;
    bool m_isWritingMetadataFile = false;
    // Bit 0: known; bit 1: the original exists; bit 2: compressed.
    mutable std::atomic<quint8> m_fileFacts{0};
};
