#pragma once

#include "output/imovie/iMovieEventJob.h"
#include "output/imovie/iMovieGenerationRecord.h"

#include <QMap>
#include <QObject>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class RQVideoTape;
class iMovieReferenceWriter;

// What a run reports, on the main thread, in the order it happened.
class iMovieEventGeneratorListener {
public:
    virtual ~iMovieEventGeneratorListener() = default;
    virtual void didGenerateClip(const RQVideoClipPtr&) {}
    virtual void didFailToGenerateClip(const RQVideoClipPtr&, const QString&) {}
    virtual void didCanceliMovieGeneration() {}
    virtual void didCompleteiMovieGeneration() {}
};

// Makes the catalog's clips appear as iMovie events: for each chosen tape,
// event folders under "iMovie Events.localized" (in the videos folder, or at
// the top of the clip's own volume when that is not the home folder's),
// named after the tape ("<tape>") or its top-level groups ("[<tape>-]<group>"),
// each holding one reference movie per clip that points into the clip's DV
// file. Runs on one worker thread per run; what the worker needs is copied
// from the model when the run starts. Keeps the per-tape generation record.
//
// Listeners are not owned; each must be removed before it goes. Destroying
// the generator cancels a run and waits for its worker. Main thread only,
// except the worker's own work.
class iMovieEventGenerator : public QObject {
    Q_OBJECT

public:
    // Where the events folder for a clip's original file lies.
    using EventsRootResolver = std::function<QString(const QString& originalPath)>;

    explicit iMovieEventGenerator(QObject* parent = nullptr);
    ~iMovieEventGenerator() override;

    void addProgressListener(iMovieEventGeneratorListener* listener);
    void removeProgressListener(iMovieEventGeneratorListener* listener);
    bool hasProgressListener(iMovieEventGeneratorListener* listener) const;

    // Tape id -> reason, for the tapes that cannot be generated.
    static QMap<QString, QString>
    checkIfCanGenerateClipsForTapes(const std::vector<std::shared_ptr<RQVideoTape>>& tapes);
    static QString reasonTapeCannotBeGenerated(RQVideoTape& tape);

    void setEventNameGeneratedFromTapeName(bool on) { m_eventNameFromTapeName = on; }
    void setEventNameGeneratedFromGroupName(bool on) { m_eventNameFromGroupName = on; }
    void setVideoTapes(const std::vector<std::shared_ptr<RQVideoTape>>& tapes)
    {
        m_tapes = tapes;
        m_tapesWereSet = true;
    }
    int numberOfVideoTapes() const { return int(m_tapes.size()); }
    // The clips the run will try: with group naming, the clips of each
    // top-level group plus the tape's clips in none of them.
    int numberOfClipsToProcess() const;

    // Copies what the run needs from the tapes and starts the worker; false
    // when a run is going on.
    bool generateEventClips();
    void cancel();
    bool isRunning() const { return m_worker.joinable() && !m_finished; }
    // Waits for the worker of the last run to end (tests, and closing).
    void waitUntilDone();

    QStringList errorsDuringGeneration() const { return m_errors; }
    const iMovieGenerationRecord& record() const { return m_record; }
    QString lastGeneratedStringForTape(RQVideoTape& tape);
    QString numberOfEventsGeneratedForTape(RQVideoTape& tape);
    QString numberOfClipsGeneratedForTape(RQVideoTape& tape);

    // Seams: the reference movie writer (a default one otherwise) and where
    // the events folder lies.
    void setReferenceWriter(std::shared_ptr<iMovieReferenceWriter> writer) { m_writer = std::move(writer); }
    void setEventsRootResolver(EventsRootResolver resolver) { m_rootResolver = std::move(resolver); }
    static QString defaultEventsRoot(const QString& originalPath);

    // The run's copy of the tapes, made on the main thread.
    iMovieRunJob makeJob() const;

private:
    class Run;
    void deliver(std::function<void(iMovieEventGeneratorListener&)> notice);

    std::vector<iMovieEventGeneratorListener*> m_listeners;
    std::vector<std::shared_ptr<RQVideoTape>> m_tapes;
    bool m_tapesWereSet = false;
    bool m_eventNameFromTapeName = true;
    bool m_eventNameFromGroupName = false;
    iMovieGenerationRecord m_record;
    QStringList m_errors;
    std::mutex m_cancelLock;
    bool m_wasCancelled = false;
    std::atomic<bool> m_finished{true};
    std::thread m_worker;
    std::shared_ptr<iMovieReferenceWriter> m_writer;
    EventsRootResolver m_rootResolver;

    friend class Run;
};
