/*
 * Keeps two counters as zero-padded texts in a property list and hands out the stored text while
 * moving the counter on by one. The constructor loads the file, or starts new counters when it is
 * missing or damaged, placing the clip counter above the clip files found in the folder. After
 * that the public calls take m_lock before touching m_uniqueIds; the private helpers do not lock
 * and rely on their caller.
 */
#include "catalog/model/UniqueIds.h"

#include "catalog/support/RQLogger.h"
#include "catalog/support/RQStorageProblem.h"
#include "platform/Assert.h"
#include "platform/PropertyList.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

const QString kClipKey = QStringLiteral("videoClipId");
const QString kSourceKey = QStringLiteral("videoSourceId");
constexpr int kClipWidth = 8;
constexpr int kSourceWidth = 5;
// Up to 18 digits, so the next value still fits in 64 bits; anything else is damage.
bool isCounter(const QVariant& value)
{
    // Counters are kept as texts, so "00000042" passes while an integer 42 counts as damage.
    if (value.metaType().id() != QMetaType::QString)
        return false;
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,18}$"));
    return digits.match(value.toString()).hasMatch();
}

QString padded(qint64 number, int width)
{
    // The width is a minimum: 42 at width 8 gives "00000042", and 123456789 keeps its nine digits.
    return QStringLiteral("%1").arg(number, width, 10, QLatin1Char('0'));
}

} // namespace

UniqueIds::UniqueIds(const QString& catalogFolderPath)
{
    RQ_ASSERT(!catalogFolderPath.isEmpty(),
              "MasterCatalog's catalogLocation cannot be nil. It must point to a valid filesystem path");
    // Both paths must be set before the file is read, since creating or recovering it scans
    // m_folder and writes to m_path.
    m_folder = catalogFolderPath;
    m_path = QDir(catalogFolderPath).filePath(uniqueIdDictFilename());
    createOrReadUniqueIdFile();
}

void UniqueIds::createOrReadUniqueIdFile()
{
    RQ_ASSERT(!m_path.isEmpty(),
              "Our path to the uniqueids.dict file needs to be set before this method is called.");
    const QFileInfo info(m_path);
    // exists() follows links and is false for a link whose target is gone. Such a link goes on to
    // the read below, fails there and is treated as damage, not as a missing file.
    if (!info.exists() && !info.isSymLink()) {
        m_uniqueIds = {{kSourceKey, padded(0, kSourceWidth)}, {kClipKey, padded(0, kClipWidth)}};
        // A catalog whose counter file went missing may still hold numbered clips.
        const qint64 highest = highestClipNumberInFolder(m_folder);
        // With clip_00000041.reelquill on disk the counter becomes 42; with no clip files the
        // result is -1 and numbering starts at 0.
        if (highest >= 0)
            raiseClipCounterAbove(highest);
        write();
        return;
    }
    QString error;
    const QVariant contents = platform::PropertyList::readFile(m_path, &error);
    if (contents.metaType().id() != QMetaType::QVariantMap) {
        recoverFromDamagedFile(error.isEmpty() ? QStringLiteral("not a dictionary") : error);
        return;
    }
    m_uniqueIds = contents.toMap();
    for (const QString& key : {kClipKey, kSourceKey}) {
        // A missing key is accepted, because nextId() starts that counter at zero; a key with a
        // bad value is not.
        if (m_uniqueIds.contains(key) && !isCounter(m_uniqueIds.value(key))) {
            recoverFromDamagedFile(QStringLiteral("\"%1\" is not a number").arg(key));
            return;
        }
    }
}

// Keeps the damaged file for inspection and continues above every clip number
// that exists on disk, so no number already in use is handed out again.
void UniqueIds::recoverFromDamagedFile(const QString& why)
{
    QString aside = m_path + QStringLiteral(".unreadable");
    // Looks for a free name, first ".unreadable", then ".unreadable.1", ".unreadable.2" and so on,
    // so files kept from earlier recoveries stay. The link test also catches names held by
    // dangling links.
    for (int n = 1; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
        aside = m_path + QStringLiteral(".unreadable.%1").arg(n);
    const bool kept = QFile::rename(m_path, aside);
    RQLogger::appendln(
        QStringLiteral("Could not read %1 (%2); %3, clip numbering continues above the clips found")
            .arg(m_path, why,
                 kept ? QStringLiteral("kept it as %1").arg(aside)
                      : QStringLiteral("could not move it aside")));
    m_uniqueIds = {{kSourceKey, padded(0, kSourceWidth)}, {kClipKey, padded(0, kClipWidth)}};
    const qint64 highest = highestClipNumberInFolder(m_folder);
    if (highest >= 0)
        raiseClipCounterAbove(highest);
    write();
}

qint64 UniqueIds::highestClipNumberInFolder(const QString& folder)
{
    // The name filter below lets through names such as clip_a.reelquill, which this pattern
    // rejects. Eighteen digits fit in a qint64, so the conversion cannot overflow.
    static const QRegularExpression pattern(QStringLiteral("^clip_([0-9]{1,18})\\.reelquill$"));
    // Clip number 0 is valid, so "none found" needs a value below it.
    qint64 highest = -1;
    QDirIterator it(folder, {QStringLiteral("clip_*.reelquill")}, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QRegularExpressionMatch match = pattern.match(it.fileName());
        if (match.hasMatch())
            highest = std::max(highest, match.captured(1).toLongLong());
    }
    return highest;
}

bool UniqueIds::raiseClipCounterAbove(qint64 number)
{
    const QVariant current = m_uniqueIds.value(kClipKey);
    const qint64 next = isCounter(current) ? current.toString().toLongLong() : 0;
    // The stored value is the next number to give out, not the last one given. With 42 stored, 41
    // changes nothing, while 42 is already taken and moves the counter to 43.
    if (number < next)
        return false;
    m_uniqueIds.insert(kClipKey, padded(number + 1, kClipWidth));
    return true;
}

void UniqueIds::setKnownClipNumbers(const KnownClipNumbers& source)
{
    if (!source)
        return;
    // The source runs before the lock is taken, so a slow one does not hold up threads asking for
    // numbers.
    const qint64 highest = source();
    QMutexLocker locker(&m_lock);
    if (highest >= 0 && raiseClipCounterAbove(highest))
        write();
}

QString UniqueIds::nextVideoClipUniqueId()
{
    // Held through the file write inside nextId(), so two threads cannot read the same stored
    // value.
    QMutexLocker locker(&m_lock);
    return nextId(kClipKey, kClipWidth);
}

QString UniqueIds::nextVideoSourceUniqueId()
{
    QMutexLocker locker(&m_lock);
    return nextId(kSourceKey, kSourceWidth);
}

// The stored text is the result; the stored value moves on by one, padded with
// leading zeros only, so it grows past the width instead of wrapping.
QString UniqueIds::nextId(const QString& key, int width)
{
    // With "00000041" stored, that text is returned and "00000042" is saved; with no entry the
    // first result is "00000000" and "00000001" is saved.
    QString result;
    qint64 next = 1;
    if (m_uniqueIds.contains(key)) {
        result = m_uniqueIds.value(key).toString();
        next = result.toLongLong() + 1;
    } else {
        result = padded(0, width);
    }
    m_uniqueIds.insert(key, padded(next, width));
    write();
    return result;
}

void UniqueIds::write()
{
    QString error;
    // A failure is reported here and not returned to the caller; m_uniqueIds keeps its new values,
    // so counting goes on from them in memory.
    if (!platform::PropertyList::writeFile(m_uniqueIds, m_path, platform::PropertyList::Format::Xml, &error))
        RQStorageProblem::reportFailedSave(m_path, error);
}
