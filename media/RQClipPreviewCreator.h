#pragma once

#include "media/RQCompressionSetting.h"
#include "media/RQMovieExporter.h"

class RQVideoClip;

#include <atomic>
#include <functional>
#include <memory>

// Makes the compressed preview movie of one clip with a compression setting:
// the clip's segment of its original DV movie, encoded by the exporter the
// setting picks, written at the clip's preview path with the setting's
// extension (replacing an earlier file only once the new one is complete).
// A 16:9 clip gets a 16:9 picture size (widescreenExportSize()).
//
// Thread-agnostic: a creator serves one clip at a time on the calling thread,
// which is also where the progress callback runs. cancel() may come from any
// thread; it stops the current preview and every later one of this creator.
class RQClipPreviewCreator {
public:
    // What a preview needs from the clip, read by the caller on the model's thread.
    struct Request {
        QString clipName;
        QString sourcePath;     // the original DV movie; empty when there is none
        qint64 firstFrame = 0;  // index of the segment's first picture in the movie
        qint64 frameCount = -1; // -1: to the end of the movie
        bool anamorphic = false;
        QString previewBasePath;                          // tape folder + the clip's file-system name
        QString previewExtension = QStringLiteral("mov"); // the clip's current preview extension
    };
    struct Result {
        bool completed = false; // false: cancelled
        QString path;           // the preview movie
        QString extension;      // to store in the clip
        double seconds = 0;
    };

    // The request for a clip whose tape folder is tapeFolderPath; read on the
    // model's thread. The clip's segment comes from its offset and duration in
    // frames when it has either (frame n of the stored numbering is picture
    // n - 2 of the movie, see RQDVMovieInfo), else from its movie-time offset
    // and duration, else it is the whole movie. The caller stores the result's
    // extension with setCompressedMovieExtension(), again on the model's thread.
    static Request requestForVideoClip(const RQVideoClip& clip, const QString& tapeFolderPath);

    // Percent done; answer false to stop (no exception, no preview left behind).
    using ProgressCallback = std::function<bool(int percent)>;

    RQClipPreviewCreator() = default;

    void setCompressionSetting(const RQCompressionSettingPtr& setting) { m_compressionSetting = setting; }
    RQCompressionSettingPtr compressionSetting() const { return m_compressionSetting; }
    void setProgressCallback(ProgressCallback callback) { m_progress = std::move(callback); }
    void cancel() { m_cancelled = true; }
    bool isCancelled() const { return m_cancelled; }

    // Throws RQMovieCreationException when the clip already has a preview, its
    // original is not available, no exporter can be made or the encoding fails.
    Result createCompressedMovie(const Request& request);

    // A preview exists: the file is readable and not empty.
    static bool hasBeenCompressed(const QString& path);

    // The exporter for the setting, configured for a 16:9 clip or not; the
    // preview encoding options follow from it.
    std::unique_ptr<RQMovieExporter> exportComponentInstance(bool isAnamorphicClip);
    bool usingMp4() const { return m_usingMp4; }

private:
    std::optional<RQMovieExporter::Kind> exportComponentToUse();
    void configureComponent(RQMovieExporter& exporter, bool isAnamorphicClip) const;
    bool updatePercentDone(int percent);

    bool m_usingMp4 = false;
    ProgressCallback m_progress;
    RQCompressionSettingPtr m_compressionSetting;
    std::atomic_bool m_cancelled{false};
};
