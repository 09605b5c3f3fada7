/*
 * Loads and saves a tape, measures its folder on disk and decides whether its clips' recording
 * dates may be edited. Reading a folder goes to readFromFile() first and falls back to the older
 * archive reader; initWithCoder() and initWithLegacyFields() fill the same members, base class
 * part first. The folder size is worked out on demand, kept in m_tapeSizeOnDisk, and dropped when
 * the clips change.
 */
#include "catalog/model/RQVideoTape.h"

#include "catalog/legacy/RQLegacyArchive.h"
#include "catalog/legacy/RQVideoSourceLegacyFields.h"
#include "catalog/model/RQVideoClip.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/Localization.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {
// encodeWithCoder() and initWithCoder() share these keys; a changed text would leave the values in
// existing archives unread.
const QString TapeLengthKey = QStringLiteral("video-tape-tape-length-in-minutes");
const QString TapeTypeKey = QStringLiteral("video-tape-tape-type");
const QString AllowsDVDatesKey = QStringLiteral("video-tape-allows-dv-dates-to-be-editable");
} // namespace

std::shared_ptr<RQVideoTape> RQVideoTape::create()
{
    auto tape = std::make_shared<RQVideoTape>();
    tape->setName(platform::tr("New Tape"));
    return tape;
}

void RQVideoTape::registerArchiveClass()
{
    // readFromFile() calls this before each read, so registering the same classes again has to
    // stay harmless. The factory gives a blank tape that initWithCoder() then fills.
    RQVideoClip::registerArchiveClass();
    platform::KeyedUnarchiver::registerClass(QStringLiteral("RQVideoTape"),
                                             [] { return std::make_shared<RQVideoTape>(); });
}

std::shared_ptr<RQVideoTape> RQVideoTape::readFromFile(const QString& path, QString* error)
{
    registerArchiveClass();
    QString why;
    const auto root = platform::KeyedUnarchiver::unarchiveObjectWithFile(path, &why);
    auto tape = std::dynamic_pointer_cast<RQVideoTape>(root);
    // An archive that reads well but holds some other object fails the cast without a reason, so
    // one is supplied here.
    if (!tape && why.isEmpty())
        why = QStringLiteral("the archive does not hold a tape");
    // Written on success too, which replaces whatever text the caller's string held before.
    if (error)
        *error = why;
    return tape;
}

std::shared_ptr<RQVideoTape> RQVideoTape::readFromFolder(const QString& folder, bool* oldForm, QString* error)
{
    const QDir dir(folder);
    // The newer file name wins when both exist. The fallback name is not tested, so in a folder
    // with neither file both readers fail and the message names the fallback path.
    QString path = dir.filePath(archiveFilenameVersion2());
    if (!QFileInfo::exists(path))
        path = dir.filePath(archiveFilename());
    if (oldForm)
        *oldForm = false;
    QString keyedError;
    if (auto tape = readFromFile(path, &keyedError))
        return tape;
    QString legacyError;
    auto tape = RQLegacyArchive::readTapeFromFile(path, &legacyError);
    if (tape && oldForm)
        *oldForm = true;
    // Here a tape is returned and *error is set as well, so callers must judge success by the
    // pointer and not by an empty error.
    if (tape && !legacyError.isEmpty() && error) // read in part
        *error = legacyError;
    // One arg() call fills all three places together, so a percent sign in the path is not taken
    // for a placeholder.
    if (!tape && error)
        *error = QStringLiteral("%1: %2; as an older archive: %3").arg(path, keyedError, legacyError);
    return tape;
}

void RQVideoTape::setAllowsDVDatesToBeEditable(bool allow)
{
    if (allow == m_allowDVDatesToBeEditable)
        return;
    m_allowDVDatesToBeEditable = allow;
    didChange();
}

bool RQVideoTape::clipDateRecordedIsEditable() const
{
    // A "DV tape" with the flag off gives false, and so does a tape with no type; an analog tape
    // gives true whatever the flag.
    return m_tapeType == AnalogType || m_allowDVDatesToBeEditable;
}

qint64 RQVideoTape::tapeSizeOnDiskExcludingDVFiles(bool excludeDV)
{
    // One size is cached, for one flag value. With a.dv of 1000 bytes and b.mov of 500, true gives
    // 500; a following false drops that and gives 1500.
    if (excludeDV != m_cachedSizeExcludesDV)
        m_tapeSizeOnDisk.reset();
    if (!m_tapeSizeOnDisk) {
        qint64 total = 0;
        // QDir takes an empty path as the current directory, so without this test a tape with no
        // folder would report the size of unrelated files.
        if (!videoSourcePath().isEmpty()) {
            // Every entry of the folder itself counts with its own size: a
            // link as the link (not what it points to), a folder as its entry.
            const QFileInfoList entries =
                QDir(videoSourcePath())
                    .entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
            for (const QFileInfo& entry : entries) {
                if (excludeDV && entry.suffix() == QLatin1String("dv"))
                    continue;
                struct stat facts {};
                // An entry that lstat() cannot read, such as one deleted since the listing, adds
                // nothing and does not stop the sum.
                if (::lstat(QFile::encodeName(entry.filePath()).constData(), &facts) == 0)
                    total += qint64(facts.st_size);
            }
        }
        // A total of 0 is cached like any other, since the optional tells "empty" from "not
        // measured".
        m_tapeSizeOnDisk = total;
        m_cachedSizeExcludesDV = excludeDV;
    }
    return *m_tapeSizeOnDisk;
}

void RQVideoTape::addToClips(const RQVideoClipPtr& clip)
{
    if (!isEditable())
        return;
    RQVideoSource::addToClips(clip);
    // Dropped after the base call, so a size measured while the clip was being added does not
    // survive.
    m_tapeSizeOnDisk.reset();
}

void RQVideoTape::removeFromClips(const RQVideoClipPtr& clip)
{
    if (!isEditable())
        return;
    RQVideoSource::removeFromClips(clip);
    m_tapeSizeOnDisk.reset();
}

void RQVideoTape::clipsDidChange(const platform::Notification&)
{
    // A removed preview changes the folder's size; any change of one of the
    // tape's clips drops the cache, since coalesced notices keep only the
    // first change kind of the pass.
    m_tapeSizeOnDisk.reset();
}

QStringList RQVideoTape::archiveClassChain() const
{
    return {QStringLiteral("RQVideoTape"), QStringLiteral("RQVideoSource"), QStringLiteral("RQBaseModel"),
            QStringLiteral("NSObject")};
}

void RQVideoTape::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    RQVideoSource::encodeWithCoder(coder);
    coder.encodeInt32(m_tapeLengthInMinutes, TapeLengthKey);
    // A tape without a type is stored as an invalid value and not as an empty text;
    // initWithCoder() turns it back into a null string.
    coder.encodeValue(m_tapeType.isNull() ? QVariant() : QVariant(m_tapeType), TapeTypeKey);
    coder.encodeBool(m_allowDVDatesToBeEditable, AllowsDVDatesKey);
}

void RQVideoTape::initWithCoder(platform::KeyedUnarchiver& coder)
{
    RQVideoSource::initWithCoder(coder);
    m_tapeLengthInMinutes = coder.decodeInt32(TapeLengthKey);
    const QVariant type = coder.decodeValue(TapeTypeKey);
    // An invalid value means "no type" and passes; a number or a list under this key is an error.
    if (type.isValid() && type.metaType() != QMetaType::fromType<QString>())
        coder.failWithError(QStringLiteral("\"%1\" is not a text").arg(TapeTypeKey));
    m_tapeType = type.toString();
    m_allowDVDatesToBeEditable = coder.decodeBool(AllowsDVDatesKey);
}

void RQVideoTape::initWithLegacyFields(const RQVideoSourceLegacyFields& fields)
{
    RQVideoSource::initWithLegacyFields(fields);
    m_tapeLengthInMinutes = fields.tapeLengthInMinutes;
    m_tapeType = fields.tapeType;
    // Tapes from the older form start with the flag off, so date editing then depends on the
    // analog type alone.
    m_allowDVDatesToBeEditable = false;
}
