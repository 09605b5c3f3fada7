/*
 * Writes captured frames to a temporary file beside the wanted name and moves it to that name once
 * the clip is complete. open() starts a clip, write() appends frames, and finish() closes the file
 * before moving it. If the name is taken, the temporary file stays and moveTo() can be called with
 * another name.
 */
#include "KQ/KQDVFileWriter.h"

#include "KQ/KQFileSystem.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace {

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

KQDVFileWriter::KQDVFileWriter(KQFileSystem& fileSystem) : m_fileSystem(fileSystem) {}

KQDVFileWriter::~KQDVFileWriter()
{
    closeFile();
}

// "Clip.dv" becomes "Clip~.dv", keeping the suffix; "Clip" and ".dv", lacking a suffix or a base
// name, become "Clip~" and ".dv~". The directory stays the same.
QString KQDVFileWriter::temporaryPath(const QString& finalPath)
{
    const QFileInfo info(finalPath);
    const QString suffix = info.suffix();
    if (suffix.isEmpty() || info.completeBaseName().isEmpty())
        return finalPath + QLatin1Char('~');
    return finalPath.left(finalPath.size() - suffix.size() - 1) + QLatin1Char('~') + QLatin1Char('.') +
           suffix;
}

// A clip still open is closed, but its temporary file stays on disk.
bool KQDVFileWriter::open(const QString& finalPath, QString* error)
{
    closeFile();
    reset();
    if (finalPath.isEmpty()) {
        if (error)
            *error = QStringLiteral("No file name was given for the captured clip.");
        return false;
    }
    const QString temporary = temporaryPath(finalPath);
    if (const int code = m_fileSystem.create(temporary, m_fd)) {
        m_fd = -1;
        if (error)
            *error = QStringLiteral("Could not create %1: %2").arg(temporary, errorText(code));
        return false;
    }
    m_finalPath = finalPath;
    m_temporaryPath = temporary;
    return true;
}

bool KQDVFileWriter::write(const QByteArray& frame, QString* error)
{
    if (m_fd < 0)
        return false;
    // m_bytes counts completed frames only, so it is the length to cut back to, and the cut needs
    // the descriptor still open. Paths and counts survive the failure, so finish() can still move
    // what was written; further writes return false without an error text.
    if (const int code = m_fileSystem.write(m_fd, frame.constData(), frame.size())) {
        // Drop the partly written frame: the file ends with whole frames.
        m_fileSystem.truncate(m_fd, m_bytes);
        closeFile();
        if (error)
            *error = QStringLiteral("Could not write to %1: %2").arg(m_temporaryPath, errorText(code));
        return false;
    }
    m_bytes += frame.size();
    ++m_frames;
    return true;
}

void KQDVFileWriter::closeFile()
{
    if (m_fd >= 0)
        m_fileSystem.close(m_fd);
    m_fd = -1;
}

KQDVFileWriter::Move KQDVFileWriter::finish(QString* error)
{
    closeFile();
    return moveTo(m_finalPath, error);
}

KQDVFileWriter::Move KQDVFileWriter::moveTo(const QString& finalPath, QString* error)
{
    if (m_temporaryPath.isEmpty() || finalPath.isEmpty()) {
        if (error)
            *error = QStringLiteral("No file name was given for the captured clip.");
        return Move::Failed;
    }
    m_finalPath = finalPath;
    const int code = m_fileSystem.moveNoReplace(m_temporaryPath, finalPath);
    // Not reported through error: the caller tells this case by the return value.
    if (code == EEXIST)
        return Move::NameTaken;
    if (code) {
        if (error)
            *error = QStringLiteral("Could not move %1 to %2: %3")
                         .arg(m_temporaryPath, finalPath, errorText(code));
        return Move::Failed;
    }
    return Move::Done;
}

void KQDVFileWriter::discardIfEmpty()
{
    // A file with even one whole frame is kept.
    if (!hasFile() || m_frames > 0)
        return;
    closeFile();
    m_fileSystem.remove(m_temporaryPath);
    // Comes last because it clears the path that remove() needs.
    reset();
}

void KQDVFileWriter::reset()
{
    closeFile();
    m_finalPath.clear();
    m_temporaryPath.clear();
    m_bytes = 0;
    m_frames = 0;
}
