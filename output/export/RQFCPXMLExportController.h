#pragma once

#include "output/export/RQExportControllerHelper.h"
#include "output/export/RQExportingController.h"

#include <QCheckBox>
#include <QObject>
#include <QPointer>

class RQVideoClip;

// The export sheet's Final Cut Pro XML tab: an "xmeml" interchange file with
// one clip element per clip (each clip once, in the order first reached), so
// a video editor can log the clips and reconnect them to their DV files.
// Lines end in LF and are indented by tabs. Main thread only.
class RQFCPXMLExportController : public QObject, public RQExportingController {
    Q_OBJECT

public:
    static QString includeKeywordsKey() { return QStringLiteral("FCPXMLIncludeKeywordsAsLabels"); }
    static QString filenameExtensionKey() { return QStringLiteral("FCPXMLExportFilenameExtension"); }

    explicit RQFCPXMLExportController(QObject* parent = nullptr);
    ~RQFCPXMLExportController() override;

    QWidget* view(QWidget* parent) override;
    void willDisplayView() override;
    RQExportResult doExportUsingPath(const QString& path) override;
    void setClipsForExporting(const RQVideoClipList& clips) override
    {
        m_exportHelper.setClipsForExporting(clips);
    }
    void setVideoClipContainersForExporting(const RQVideoClipContainerList& containers) override
    {
        m_exportHelper.setVideoClipContainersForExporting(containers);
    }
    void optionsChanged();
    QCheckBox* includeKeywordsInLogNoteSwitch() const { return m_includeKeywordsInLogNoteSwitch; }

    // The document for the clips; a clip listed more than once is written once.
    static QString xmlDocument(const RQVideoClipList& clips, bool includeKeywords, const QString& version);
    // The clip's timecode in as a frame number at its timebase; for an NTSC
    // clip (29.97 fps, drop-frame timecode) the real count of frames, which
    // skips frames 0 and 1 of every minute that is not a tenth.
    static qint64 timecodeInFrameNumber(const RQVideoClip& clip);

private:
    RQExportControllerHelper m_exportHelper;
    QPointer<QWidget> m_view;
    QPointer<QCheckBox> m_includeKeywordsInLogNoteSwitch;
};
