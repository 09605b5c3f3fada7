/*
 * Reads, converts and writes clip thumbnails, and grabs new ones through a function installed from
 * outside. A read tries the JPEG first and falls back to the TIFF, which may lead to a grab, a
 * JPEG write and the removal of the TIFF. The installed grabber is the one piece of shared state
 * and has its own mutex.
 */
#include "catalog/files/RQClipImageFiles.h"

#include "catalog/files/RQClipFiles.h"
#include "catalog/files/RQOwnedFolders.h"
#include "catalog/model/RQVideoClip.h"
#include "catalog/model/RQVideoSource.h"
#include "catalog/support/Prefs.h"
#include "catalog/support/RQLogger.h"
#include "platform/AtomicFile.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QMutex>

namespace {

QMutex& grabberMutex()
{
    static QMutex mutex;
    return mutex;
}

RQClipImageFiles::FrameGrabber& installedGrabber()
{
    static RQClipImageFiles::FrameGrabber grabber;
    return grabber;
}

bool isReadableFile(const QString& path)
{
    const QFileInfo info(path);
    return !path.isEmpty() && info.isFile() && info.isReadable();
}

QImage readImage(const QString& path, const char* format)
{
    QImageReader reader(path, format);
    reader.setAutoTransform(false);
    return reader.read();
}

} // namespace

void RQClipImageFiles::setFrameGrabber(FrameGrabber grabber)
{
    QMutexLocker lock(&grabberMutex());
    installedGrabber() = std::move(grabber);
}

QImage RQClipImageFiles::grabFirstFrame(const RQVideoClip& clip, const QSize& size, bool playOrder)
{
    FrameGrabber grabber;
    {
        // The grabber is copied under the lock and called after it is released, so a slow grab
        // does not block other threads, and replacing the grabber meanwhile does not destroy the
        // one in use.
        QMutexLocker lock(&grabberMutex());
        grabber = installedGrabber();
    }
    return grabber ? grabber(clip, size, playOrder) : QImage();
}

QSize RQClipImageFiles::preferredSizeFor(const RQVideoClip& clip)
{
    const Prefs& prefs = Prefs::sharedPrefs();
    return clip.isAnamorphic() ? prefs.preferredAnamorphicClipImageSize() : prefs.preferredClipImageSize();
}

QImage RQClipImageFiles::readImageFromFilesystem(const RQVideoClip& clip)
{
    const QString jpg = RQClipFiles::clipImageJPGPath(clip);
    if (isReadableFile(jpg))
        return readImage(jpg, "jpeg");
    const QString tiff = RQClipFiles::clipImageTIFFPath(clip);
    if (!isReadableFile(tiff))
        return {};

    QImage image = readImage(tiff, "tiff");
    const QSize preferred = Prefs::sharedPrefs().preferredClipImageSize();
    // Example: with a preferred width of 320, a TIFF 160 wide asks for a new grab and one 320 wide
    // does not. If the grab returns nothing, the small image is kept.
    if (!image.isNull() && preferred.width() > image.width()) {
        // A small thumbnail of an older catalog: a new grab when a movie exists.
        const QImage grabbed = grabFirstFrame(clip, preferredSizeFor(clip), true);
        if (!grabbed.isNull())
            image = grabbed;
    }
    // A removable volume's tapes are read-only: converted in memory only.
    if (const auto tape = RQClipFiles::tapeOf(clip); tape && tape->isOnRemovableMedia())
        return image;
    if (!image.isNull())
        writeImageToFilesystem(clip, image);
    // The TIFF goes only once a readable JPEG is in place. After a failed write it stays, and the
    // next read tries the conversion again. The message appears only when the removal itself
    // fails, not when it is refused.
    if (isReadableFile(RQClipFiles::clipImageJPGPath(clip)) &&
        RQOwnedFolders::allows(QStringLiteral("delete"), tiff, {RQClipFiles::tapeFolder(clip)}) &&
        !QFile::remove(tiff))
        RQClipFiles::console(QStringLiteral("Could not delete the converted TIFF clip image %1").arg(tiff));
    return image;
}

bool RQClipImageFiles::writeImageToFilesystem(const RQVideoClip& clip, const QImage& image)
{
    if (image.isNull()) {
        RQLogger::appendln(QStringLiteral("clipImage for our clip was nil.. doing nothing"));
        return false;
    }
    // The JPEG is built in memory, so an encoder failure returns before any file is touched.
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(75);
    if (!writer.write(image) || data.isEmpty()) {
        RQLogger::appendln(QStringLiteral("The jpg data for our image was nil."));
        return false;
    }
    // The path is empty for a clip without a folder, and also for one without a file-system name
    // unless an older JPEG exists. The image is then not stored and the result is false.
    const QString path = RQClipFiles::clipImageJPGPath(clip);
    if (path.isEmpty() || !RQClipFiles::tapeOf(clip))
        return false;
    QString error;
    if (!platform::AtomicFile::write(path, data, &error)) {
        RQLogger::appendln(QStringLiteral("Could not write the clip image to %1: %2").arg(path, error));
        return false;
    }
    return true;
}

void RQClipImageFiles::doNewClipImageIfPossible(const std::shared_ptr<RQVideoClip>& clip)
{
    // Passing false asks for the DV movie before the preview. A null grab leaves the clip's
    // present image alone.
    const QImage image = grabFirstFrame(*clip, preferredSizeFor(*clip), false);
    if (!image.isNull())
        clip->setClipImage(image);
}
