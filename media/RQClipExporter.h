#pragma once

#include "catalog/model/RQVideoClipContainer.h"
#include "media/RQCompressionSetting.h"

#include <QString>

#include <atomic>
#include <functional>

// The older preview maker of the Export sheet: a clip's compressed preview
// with the compression setting named by the compressionQuality preference
// (the MPEG-4 exporter when it can be made, else the movie exporter), its
// progress reported only when it grew by more than 10 points. A preview is
// written complete or not at all: a failed or cancelled export leaves no file
// and the clip without a preview. Thread-agnostic; the clip is read and
// changed on the main thread.
class RQClipExporter {
public:
    // Percent done; false cancels the export.
    using Delegate = std::function<bool(int percent)>;

    RQClipExporter();
    ~RQClipExporter();

    void setDelegate(Delegate delegate) { m_delegate = std::move(delegate); }
    // For tests and the sheet: the setting used (default: the preference's).
    void setCompressionSetting(const RQCompressionSettingPtr& setting) { m_setting = setting; }
    RQCompressionSettingPtr compressionSetting() const { return m_setting; }
    bool usingMp4() const { return m_usingMp4; }

    // Throws RQMovieCreationException with a sentence for the user. Answers
    // false when the delegate cancelled.
    bool createCompressedMovieForVideoClip(const RQVideoClipPtr& clip);
    // Nothing: the older exporter made no separate preview movies.
    void createPreviewMovieForVideoClip(const RQVideoClipPtr&) {}

    // Whether a report of `percent` reaches the delegate after `last`.
    static bool reportsPercent(double last, double percent) { return percent > last + 10.0; }

private:
    RQCompressionSettingPtr exportComponentToUse();

    Delegate m_delegate;
    RQCompressionSettingPtr m_setting;
    bool m_usingMp4 = false;
    double m_lastPercent = 0;
};
