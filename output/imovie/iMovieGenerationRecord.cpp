/*
 * Keeps what the last run did for each tape as a map of maps, and loads and saves it as one XML
 * property list. The worker fills in and writes its own copy, while the main thread reads another
 * for display. Dates are stored as text with their UTC offset, so they still name the same moment
 * if the time zone changes.
 */
#include "output/imovie/iMovieGenerationRecord.h"

#include "catalog/files/ZRFileManagerExtensions.h"
#include "platform/Localization.h"
#include "platform/PropertyList.h"

#include <QDir>
#include <QLocale>
#include <QStandardPaths>
#include <QTimeZone>

namespace {

const QString DateKey = QStringLiteral("GeneratedDate");
const QString FoldersKey = QStringLiteral("GeneratedEventFolders");
const QString ClipsKey = QStringLiteral("NumberClipsGenerated");

} // namespace

// Makes the folder on each call, so that a first write has somewhere to go.
QString iMovieGenerationRecord::filePath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    ZRFileManagerExtensions::mkdirsAtPath(folder);
    return QDir(folder).filePath(QStringLiteral("iMovie08GeneratedInfo"));
}

QString iMovieGenerationRecord::dateText(const QDateTime& date)
{
    const int offset = date.offsetFromUtc();
    // The sign is written separately, so the digits come from the absolute value: an offset of
    // -12600 seconds is 210 minutes and gives "-0330".
    const int minutes = std::abs(offset) / 60;
    return date.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) +
           (offset < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
           QStringLiteral("%1%2")
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// Text of any other shape gives an invalid date. That includes the empty text of a tape without an
// entry, which splits into one part.
QDateTime iMovieGenerationRecord::dateFromText(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(' '));
    if (parts.size() != 3 || parts[2].size() != 5)
        return {};
    QDateTime local =
        QDateTime::fromString(parts[0] + QLatin1Char(' ') + parts[1], QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!local.isValid())
        return {};
    const int sign = parts[2].startsWith(QLatin1Char('-')) ? -1 : 1;
    const int offset = sign * (parts[2].mid(1, 2).toInt() * 3600 + parts[2].mid(3, 2).toInt() * 60);
    // Keeps the clock reading and only attaches the offset, so "14:03:05 +0200" stays 14:03:05, at
    // 7200 seconds ahead of UTC.
    local.setTimeZone(QTimeZone(offset));
    return local;
}

iMovieGenerationRecord iMovieGenerationRecord::read()
{
    iMovieGenerationRecord record;
    record.m_record = platform::PropertyList::readFile(filePath()).toMap();
    return record;
}

bool iMovieGenerationRecord::write(QString* error) const
{
    return platform::PropertyList::writeFile(m_record, filePath(), platform::PropertyList::Format::Xml,
                                             error);
}

// Replaces the tape's whole entry, so the numbers are those of its last run and not a running
// total.
void iMovieGenerationRecord::setEntry(const QString& tapeId, const QDateTime& date,
                                      const QStringList& folders, int clips)
{
    QVariantList paths;
    for (const QString& folder : folders)
        paths << folder;
    m_record.insert(tapeId,
                    QVariantMap{{DateKey, dateText(date)}, {FoldersKey, paths}, {ClipsKey, qint64(clips)}});
}

QString iMovieGenerationRecord::lastGeneratedString(const QString& tapeId) const
{
    const QDateTime date = dateFromText(entry(tapeId).value(DateKey).toString());
    if (!date.isValid())
        return platform::tr("never");
    return QLocale().toString(date.toLocalTime(), QLocale::ShortFormat);
}

// An entry without folders also shows as empty text, whereas the clip count below shows "0" once
// there is an entry.
QString iMovieGenerationRecord::numberOfEventsGenerated(const QString& tapeId) const
{
    const QVariantList folders = entry(tapeId).value(FoldersKey).toList();
    return folders.isEmpty() ? QString(QLatin1String("")) : QString::number(folders.size());
}

QString iMovieGenerationRecord::numberOfClipsGenerated(const QString& tapeId) const
{
    const QVariant clips = entry(tapeId).value(ClipsKey);
    return clips.isValid() ? QString::number(clips.toLongLong()) : QString(QLatin1String(""));
}
