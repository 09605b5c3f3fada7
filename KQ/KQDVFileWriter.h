#pragma once

#include <QByteArray>
#include <QString>

class KQFileSystem;

// Writes the raw DV frames of one captured clip. The frames go unchanged into
// "<name>~.<ext>" beside the final name; only a finished file is moved to the
// final name, and the move never replaces a file already there. A failed write
// cuts the file back to its last whole frame and closes it, so what was
// captured up to then is kept.
class KQDVFileWriter {
public:
    enum class Move { Done, NameTaken, Failed };

    explicit KQDVFileWriter(KQFileSystem& fileSystem);
    ~KQDVFileWriter();
    KQDVFileWriter(const KQDVFileWriter&) = delete;
    KQDVFileWriter& operator=(const KQDVFileWriter&) = delete;

    // "Clip 07.dv" → "Clip 07~.dv"; a name without extension gets "~" at its end.
    static QString temporaryPath(const QString& finalPath);

    // Creates the "~" file of a new clip; false with a reason when the path is
    // empty or the file cannot be made.
    bool open(const QString& finalPath, QString* error);
    bool isOpen() const { return m_fd >= 0; }
    bool write(const QByteArray& frame, QString* error);
    // Closes the file (when open) and moves it to the final name.
    Move finish(QString* error);
    // After NameTaken: moves the closed file to another final name.
    Move moveTo(const QString& finalPath, QString* error);
    // Closes and deletes a file that holds no frame.
    void discardIfEmpty();
    // Forgets the file, leaving it where it is.
    void reset();

    const QString& finalPath() const { return m_finalPath; }
    const QString& temporaryFilePath() const { return m_temporaryPath; }
    qint64 framesWritten() const { return m_frames; }
    bool hasFile() const { return !m_temporaryPath.isEmpty(); }

private:
    void closeFile();

    KQFileSystem& m_fileSystem;
    int m_fd = -1;
    QString m_finalPath;
    QString m_temporaryPath;
    qint64 m_bytes = 0;
    qint64 m_frames = 0;
};
