#pragma once

#include "catalog/model/RQVideoSource.h"

#include <QVariantMap>

#include <optional>

// The only kind of tape the catalog creates: a tape with a medium type and a
// nominal length. Archived as "RQVideoTape": the RQVideoSource keys first,
// then its own.
class RQVideoTape : public RQVideoSource {
public:
    // Internal tape type values, as stored and archived.
    static inline const QString UnknownType = QStringLiteral("Unknown");
    static inline const QString AnalogType = QStringLiteral("Analog Hi-8 tape");
    static inline const QString DVType = QStringLiteral("DV tape");
    static inline const QString Digital8Type = QStringLiteral("Digital-8 tape");
    static inline const QString DVDType = QStringLiteral("DVD");

    // A new tape named "New Tape" (that first rename tries a save, which
    // writes nothing before the tape has a folder).
    static std::shared_ptr<RQVideoTape> create();
    // create(), then the internal type of the display type (none for a text
    // that names no type) and the length.
    static std::shared_ptr<RQVideoTape> createWithType(const QString& displayType,
                                                       qint32 tapeLengthInMinutes);
    // Null when the display type is not one of possibleTapeTypes().
    static std::shared_ptr<RQVideoTape> videoTapeWithType(const QString& displayType,
                                                          qint32 tapeLengthInMinutes);
    // The display texts of the types (localized), in menu order.
    static QStringList possibleTapeTypes();
    // Nominal lengths in minutes, as texts.
    static QStringList possibleTapeLengths();
    // Makes the tape, its clips and their timecodes known to the unarchiver.
    static void registerArchiveClass();
    // Reads a tape archive file: the keyed "cataloged_tape.data" form. Null
    // and *error on any fault.
    static std::shared_ptr<RQVideoTape> readFromFile(const QString& path, QString* error = nullptr);
    // Reads the tape of a tape folder: "cataloged_tape.data" when it exists,
    // else "object.data"; an archive that does not read as a keyed archive is
    // read as the older sequential form (*oldForm then true, and the caller
    // saves the tape in the keyed form). Null and *error on any fault; an
    // older archive read only in part gives its tape and *error says so.
    static std::shared_ptr<RQVideoTape> readFromFolder(const QString& folder, bool* oldForm = nullptr,
                                                       QString* error = nullptr);

    qint32 tapeLengthInMinutes() const { return m_tapeLengthInMinutes; }
    QString internalTapeType() const { return m_tapeType; }
    // The display text of the stored type (empty for a type not in the table).
    QString videoTapeType() const;
    // Undoable; ignored when the tape is not editable or the type is unchanged.
    void setVideoTapeType(const QString& displayType);
    bool allowDVDatesToBeEditable() const { return m_allowDVDatesToBeEditable; }
    void setAllowsDVDatesToBeEditable(bool allow); // notice when it changes; no undo

    // Analog tapes always allow it; others as the flag says.
    bool clipDateRecordedIsEditable() const override;

    // Size of the entries directly in the tape folder, cached per flag.
    qint64 tapeSizeOnDiskExcludingDVFiles(bool excludeDV);
    // Drops the cached size (a preview was made or removed).
    void noteSizeOnDiskChanged() { m_tapeSizeOnDisk.reset(); }
    void addToClips(const RQVideoClipPtr& clip) override;
    void removeFromClips(const RQVideoClipPtr& clip) override;

    // Intake of a DV file the capture engine finished, in two steps. Prepare
    // makes the clip from the file and the engine's info ("timecode_in",
    // "timecode_out": RQTimecode; "anamorphic": bool; any may be missing) and
    // names it at once (using up a clip number); it does not join the tape
    // yet. Null when the tape is not editable.
    std::shared_ptr<RQVideoClip> prepareToAddCapturedClipFromPath(const QString& path,
                                                                  const QDateTime& importDate,
                                                                  const QVariantMap& fileInfo);
    // Completes a prepared clip from its DV file (RQDVFileReader) and adds it.
    // False with a reason (also written to the log) when the tape is not
    // editable or the file cannot be read; the clip is then left out.
    bool finishAddingCapturedClip(const std::shared_ptr<RQVideoClip>& clip, QString* error = nullptr);

    QString archiveClassName() const override { return QStringLiteral("RQVideoTape"); }
    QStringList archiveClassChain() const override;
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;
    void initWithLegacyFields(const RQVideoSourceLegacyFields& fields) override;

protected:
    void clipsDidChange(const platform::Notification& notice) override;

private:
    static QString internalTapeTypeForType(const QString& displayType);
    static QString tapeTypeForInternalTapeType(const QString& internalType);

    qint32 m_tapeLengthInMinutes = 0;
    QString m_tapeType;
    std::optional<qint64> m_tapeSizeOnDisk;
    bool m_cachedSizeExcludesDV = false;
    bool m_allowDVDatesToBeEditable = false;
};
