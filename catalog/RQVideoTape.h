#pragma once

#include "catalog/RQVideoSource.h"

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
    // Makes the tape, its clips and their timecodes known to the unarchiver.
    static void registerArchiveClass();
    // Reads a tape archive file: the keyed "cataloged_tape.data" form. Null
    // and *error on any fault.
    static std::shared_ptr<RQVideoTape> readFromFile(const QString& path, QString* error = nullptr);
    // Reads the tape of a tape folder: "cataloged_tape.data" when it exists,
    // else "object.data"; an archive that does not read as a keyed archive is
    // read as the older sequential form (*oldForm then true, and the caller
    // saves the tape in the keyed form). Null and *error on any fault.
    static std::shared_ptr<RQVideoTape> readFromFolder(const QString& folder, bool* oldForm = nullptr,
                                                       QString* error = nullptr);

    qint32 tapeLengthInMinutes() const { return m_tapeLengthInMinutes; }
    QString internalTapeType() const { return m_tapeType; }
    bool allowDVDatesToBeEditable() const { return m_allowDVDatesToBeEditable; }
    void setAllowsDVDatesToBeEditable(bool allow); // notice when it changes; no undo

    // Analog tapes always allow it; others as the flag says.
    bool clipDateRecordedIsEditable() const override;

    // Size of the entries directly in the tape folder, cached per flag.
    qint64 tapeSizeOnDiskExcludingDVFiles(bool excludeDV);
    void addToClips(const RQVideoClipPtr& clip) override;
    void removeFromClips(const RQVideoClipPtr& clip) override;

    QString archiveClassName() const override { return QStringLiteral("RQVideoTape"); }
    QStringList archiveClassChain() const override;
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;
    void initWithLegacyFields(const RQVideoSourceLegacyFields& fields) override;

protected:
    void clipsDidChange(const platform::Notification& notice) override;

private:
    qint32 m_tapeLengthInMinutes = 0;
    QString m_tapeType;
    std::optional<qint64> m_tapeSizeOnDisk;
    bool m_cachedSizeExcludesDV = false;
    bool m_allowDVDatesToBeEditable = false;
};
