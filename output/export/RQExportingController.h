#pragma once

#include "catalog/model/RQVideoClipContainer.h"

#include <QString>

class QWidget;

// What one export wrote: success, or the sentence the sheet shows the user.
struct RQExportResult {
    bool ok = true;
    QString path;  // the file written (the chosen path with any extension added)
    QString error; // why nothing was written; empty on success

    static RQExportResult success(const QString& path) { return {true, path, {}}; }
    static RQExportResult failure(const QString& path, const QString& error) { return {false, path, error}; }
};

// The interface of the export sheet's exporters (CSV, batch capture list,
// Final Cut Pro XML). The sheet gives the scope, then the path; the exporter
// writes its file and answers whether it did. Main thread only.
class RQExportingController {
public:
    virtual ~RQExportingController() = default;

    // The tab's page, built on the first call with the given parent.
    virtual QWidget* view(QWidget* parent) = 0;
    // The exporter's tab became the current one: load settings, fill controls.
    virtual void willDisplayView() = 0;
    virtual bool needsFolderForExport() const { return false; }
    // Writes the export file for the scope given; may add an extension.
    virtual RQExportResult doExportUsingPath(const QString& path) = 0;
    virtual void setClipsForExporting(const RQVideoClipList& clips) = 0;
    virtual void setVideoClipContainersForExporting(const RQVideoClipContainerList& containers) = 0;
};
