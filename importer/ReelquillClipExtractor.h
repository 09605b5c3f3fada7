#pragma once

#include <KFileMetaData/ExtractorPlugin>

// Feeds one clip metadata file ("clip_<number>.reelquill", an XML property
// list written by the application) to desktop search. It reads nothing but
// the file it is handed and keeps nothing between calls. Every value's type
// is checked: a value of the wrong type is skipped, and a file that is not a
// property-list dictionary yields nothing at all.
//
// Mapping: "videoTapeName" -> Album, "name" -> Title, "keywords" (split at
// ", ") -> one Keywords value each, "description" -> Description,
// "duration" (seconds) -> Duration, "dateRecorded" (seconds since 1970 UTC,
// a 32-bit float) -> CreationDate, and always "Reelquill" as Generator. The
// display name "<name> (<tape>)-RQ", or "<name> - RQ" without a tape name,
// has no property of its own and goes in as plain text.
class ReelquillClipExtractor : public KFileMetaData::ExtractorPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.kde.kf5.kfilemetadata.ExtractorPlugin" FILE "reelquillextractor.json")
    Q_INTERFACES(KFileMetaData::ExtractorPlugin)

public:
    explicit ReelquillClipExtractor(QObject* parent = nullptr);

    QStringList mimetypes() const override;
    void extract(KFileMetaData::ExtractionResult* result) override;
};
