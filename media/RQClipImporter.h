#pragma once

#include "media/RQClipImporterProgressListener.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>
#include <mutex>
#include <vector>

class RQClipPreviewCreator;
class RQVideoClip;
class RQVideoSource;

// Imports existing DV movie files into one tape as clips: an iMovie project,
// a folder, or a list of files (in that priority; one source per run).
// Files may be split at recording breaks. For each clip it tests for a
// duplicate, reads the DV metadata, adds the clip to the tape, gives it its
// thumbnail and, when asked, a compressed preview, and saves the tape.
//
// importClips() runs on a worker thread. Reading movies, decoding thumbnails
// and encoding previews happen there; every change of the model (the tape, its
// clips, the tape's save) is made on the main thread through a blocking queued
// call, one clip at a time (so the main thread must keep serving its event
// loop while a worker imports; called on the main thread, the calls run at
// once). cancel() may come from any thread: it ends the run
// before the next clip and stops a preview being made.
class RQClipImporter {
public:
    // The user default that lets a file's creation date stand in for a
    // recording date the DV does not have; registered as "NO".
    static inline const QString GetRecordedDateFromClipCreationDateKey =
        QStringLiteral("GetRecordedDateFromClipCreationDate");
    static void initialize();

    // Null for no tape.
    static std::shared_ptr<RQClipImporter>
    clipImporterForVideoSource(const std::shared_ptr<RQVideoSource>& tape);
    explicit RQClipImporter(std::shared_ptr<RQVideoSource> tape);
    ~RQClipImporter();

    std::shared_ptr<RQVideoSource> importingVideoSource() const { return m_importingVideoSource; }
    RQClipImporterProgressListener* progressListener() const { return m_progressListener; }
    void setProgressListener(RQClipImporterProgressListener* listener)
    {
        m_progressListener = listener;
    } // not owned

    // A folder holding a "Media" entry is imported from that entry. An empty path is ignored.
    void setFolderPath(const QString& path);
    void setClipPaths(const QStringList& paths) { m_clipPaths = paths; }
    void setIMovieProjectPath(const QString& path) { m_iMovieProjectPath = path; }
    QString folderPath() const { return m_folderPath; }

    // Fails an assertion when no source is set.
    void importClips();
    void cancel();
    bool isCancelled() const;
    // The clips this run added, in the order added.
    std::vector<std::shared_ptr<RQVideoClip>> importedClips() const { return m_importedClips; }

    bool onlyImportsFilenamesThatStartWithClip() const; // the preference, read at each call
    bool onlyImportsClipsWithCorrectTypeCode() const;   // the preference, read at each call
    bool createsCompressedMoviesWhenImporting() const { return m_createsCompressedMoviesWhenImporting; }
    void setCreatesCompressedMoviesWhenImporting(bool creates)
    {
        m_createsCompressedMoviesWhenImporting = creates;
    }
    bool detectStartStopTimecodes() const { return m_detectStartStopTimecodes; }
    void setDetectStartStopTimecodes(bool detect) { m_detectStartStopTimecodes = detect; }
    bool useClipFilenamesForClipNames() const { return m_useClipFilenamesForClipNames; }
    void setUseClipFilenamesForClipNames(bool use) { m_useClipFilenamesForClipNames = use; }
    bool importFromiMovieShelf() const { return m_importFromiMovieShelf; }
    void setImportFromiMovieShelf(bool shelf) { m_importFromiMovieShelf = shelf; }

private:
    struct Run;

    void importClipsFromClipPaths(const QStringList& paths);
    void importClipsFromFolderPath();
    void importClipsFromIMovieProject();
    bool isValidClipAtPath(const QString& path);
    void doActualImportUsingClipPaths(const QStringList& paths);
    void doActualImportUsingClipDicts(QVariantList clipDicts, bool sortClips);
    bool importClipInfo(Run& run, const QVariantMap& clipInfo); // false ends the run
    void makePreview(Run& run, const std::shared_ptr<RQVideoClip>& clip);
    void saveTape(Run& run);
    void finishRun(Run& run);
    void handleImportError(const QString& message);
    bool doesVideoSourceHaveClipWithPath(const QString& path, bool hasInPoint, bool hasOutPoint,
                                         const QDateTime& creationDate) const;
    void clearDateRecordedDatesIfAllTheSame(const std::vector<std::shared_ptr<RQVideoClip>>& clips);
    void clearTimecodesIfAllTheSame(const std::vector<std::shared_ptr<RQVideoClip>>& clips);
    bool updatePercentDone(int percent);

    QString m_folderPath;
    QStringList m_clipPaths;
    QString m_iMovieProjectPath;
    std::shared_ptr<RQVideoSource> m_importingVideoSource;
    RQClipImporterProgressListener* m_progressListener = nullptr;
    bool m_createsCompressedMoviesWhenImporting = false;
    bool m_detectStartStopTimecodes = false;
    bool m_useClipFilenamesForClipNames = false;
    bool m_importFromiMovieShelf = false;
    std::vector<std::shared_ptr<RQVideoClip>> m_importedClips;

    mutable std::mutex m_cancelMutex;
    bool m_cancelled = false;
    RQClipPreviewCreator* m_currentPreviewCreator = nullptr; // guarded by m_cancelMutex
};
