#pragma once

#include <QMutex>
#include <QString>
#include <QVariantMap>

#include <functional>

// Hands out the catalog's clip numbers (and tape numbers, which nothing uses),
// kept in the catalog folder's "uniqueids.dict": an XML property list of two
// strings, "videoClipId" (the next clip number, at least 8 digits) and
// "videoSourceId" (at least 5 digits). Every number is on disk before it is
// returned, and no number is handed out twice: an unreadable counter file is
// kept aside and counting resumes above every clip number found in the folder.
// Safe to call from any thread.
class UniqueIds {
public:
    // Reports the highest clip number the catalog knows, or -1 for none.
    using KnownClipNumbers = std::function<qint64()>;

    // Reads "uniqueids.dict" in the folder, creating it when missing.
    explicit UniqueIds(const QString& catalogFolderPath);

    QString nextVideoClipUniqueId();
    QString nextVideoSourceUniqueId();

    // Asks the source at once, on the calling thread, and moves the counter
    // above the highest number it reports (the catalog calls this once it has
    // read its tapes, so a counter file older than the catalog cannot repeat a
    // number). The source must not call back into this object.
    void setKnownClipNumbers(const KnownClipNumbers& source);

    QString pathToUniqueIdDict() const { return m_path; }

    static QString uniqueIdDictFilename() { return QStringLiteral("uniqueids.dict"); }
    // Highest n of the "clip_<n>.reelquill" files anywhere below the folder, -1 for none.
    static qint64 highestClipNumberInFolder(const QString& folder);

private:
    void createOrReadUniqueIdFile();
    void recoverFromDamagedFile(const QString& why);
    QString nextId(const QString& key, int width);
    // True when the counter moved.
    bool raiseClipCounterAbove(qint64 number);
    void write();

    mutable QMutex m_lock;
    QString m_folder;
    QString m_path;
    QVariantMap m_uniqueIds;
};
