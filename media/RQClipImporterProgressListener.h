#pragma once

#include <QString>

// How the clip importer reports to whoever started it (the import sheet).
// Every call comes on the importer's worker thread; the listener moves its
// interface work to the main thread itself.
class RQClipImporterProgressListener {
public:
    virtual ~RQClipImporterProgressListener() = default;

    // Once, before the first clip, with the number of clips to import.
    virtual void setNumberOfClipsToImport(int count) = 0;
    // Before a file is scanned for recording breaks; false stops the scanning
    // (the clips found so far are still imported, up to the next question).
    virtual bool willDetectStartStopsInClipAtPath(const QString& path) = 0;
    // Before each clip; false ends the run at once.
    virtual bool willImportClipAtPath(const QString& path) = 0;
    // While a preview is compressed, 0-100; false stops that preview.
    virtual bool updateCompressingPercentDone(int percent) = 0;
    // One complete message per error.
    virtual void handleImportError(const QString& message) = 0;
};
