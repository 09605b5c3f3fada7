#pragma once

#include <QString>
#include <QVariantMap>

#include <memory>

class RQVideoClip;

// The clip metadata file "Metadata/clip_<clip number>.reelquill" in the tape
// folder: an XML property list that desktop search reads. Root dictionary:
//   "videoTapeName"        string, only when the tape has a name
//   "videoTapeUniqueKey"   string, the tape's globally unique id
//   "name", "description"  strings, "" when none
//   "isAnamorphic"         string "Y" or "N"
//   "uniqueKey"            string, the clip's globally unique id
//   "keywords"             string, keyword names in keyword-tree order joined by ", "
//   "pathToOriginalDVFile" string, RQClipFiles::pathToOriginalClip
//   "compressedMoviePath"  string, where the preview is or would be
//   "duration"             real, seconds, a 32-bit float value
//   "timecodeIn", "timecodeOut" strings "hh:mm:ss;ff", "n/a" when none
//   "dateRecorded"         real, seconds since 1970-01-01 00:00 UTC held as a
//                          32-bit float, only when the clip has a date
// Written only for tapes with a folder that are not on a removable volume.
//
// Writes hold a recursive lock per clip and the clip's writing flag: the
// import worker may write a clip's file while the main thread writes it from
// a change notice, and asking for a globally unique id while writing makes the
// id, whose change notice comes straight back here; the flag turns that
// nested write into nothing. A file that cannot be written is not reported;
// the next change writes it again.
class RQClipMetadataFile {
public:
    RQClipMetadataFile() = delete;

    // Empty when the tape has no folder (or the clip no number).
    static QString metadataStoragePath(const RQVideoClip& clip);
    static bool shouldWriteMetadataFile(const RQVideoClip& clip);
    // The dictionary above; makes the clip's and the tape's ids on first use.
    static QVariantMap metadataDictionary(RQVideoClip& clip);

    static void writeMetadataFile(const std::shared_ptr<RQVideoClip>& clip);
    static void writeMetadataFileIfNonexistant(const std::shared_ptr<RQVideoClip>& clip);
    static void removeMetadataFile(const std::shared_ptr<RQVideoClip>& clip);
    // The file's icon is a desktop feature this platform lacks; withIcon is
    // kept so callers say what they mean.
    static void writeMetadataFileAndImage(const std::shared_ptr<RQVideoClip>& clip, bool withIcon);
};
