#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// The per-tape record of iMovie runs, kept in "iMovie08GeneratedInfo" (a
// property list, no extension) in the application's data folder: keyed by
// the tape's globally unique id, each entry with "GeneratedDate" (text),
// "GeneratedEventFolders" (paths) and "NumberClipsGenerated". The file is
// written atomically. Not thread-safe: one owner at a time.
class iMovieGenerationRecord {
public:
    static QString filePath();
    // "2007-06-12 14:03:05 +0200", and back.
    static QString dateText(const QDateTime& date);
    static QDateTime dateFromText(const QString& text);

    // A missing or unreadable file gives an empty record.
    static iMovieGenerationRecord read();
    bool write(QString* error = nullptr) const;

    void setEntry(const QString& tapeId, const QDateTime& date, const QStringList& folders, int clips);
    QVariantMap entry(const QString& tapeId) const { return m_record.value(tapeId).toMap(); }
    void setEntryMap(const QString& tapeId, const QVariantMap& entry) { m_record.insert(tapeId, entry); }
    const QVariantMap& record() const { return m_record; }

    // For the events window: the last run's date in the short date-and-time
    // form ("never" without an entry), the number of event folders and of
    // clips as text (empty without an entry).
    QString lastGeneratedString(const QString& tapeId) const;
    QString numberOfEventsGenerated(const QString& tapeId) const;
    QString numberOfClipsGenerated(const QString& tapeId) const;

private:
    QVariantMap m_record;
};
