/*
 * Turns tape, group and clip data into folder and file names. Folder names are made harmless one
 * at a time, while movie names are first built from date and time and then made unique within
 * their folder for the run.
 */
#include "output/imovie/iMovieEventNaming.h"

#include "catalog/files/ZRFileUtilities.h"
#include "platform/Localization.h"

QString iMovieEventNaming::safeFolderName(const QString& name)
{
    QString safe = ZRFileUtilities::filesytemFriendlyName(name);
    safe.remove(QChar(0));
    if (safe.isEmpty())
        return platform::tr("Untitled");
    // "..", for example, becomes "--"; left alone it would lead to the parent folder.
    if (safe.count(QLatin1Char('.')) == safe.size())
        safe.fill(QLatin1Char('-'));
    return safe;
}

QString iMovieEventNaming::referenceMovieName(const QDateTime& dateRecorded,
                                              const std::optional<RQTimecode>& timecodeIn, int& uniqueCounter,
                                              const QDateTime& now)
{
    const QDateTime date = dateRecorded.isValid() ? dateRecorded : now;
    const QString day = date.toLocalTime().toString(QStringLiteral("yyyy-MM-dd"));
    QString time;
    if (timecodeIn && timecodeIn->hasTimecode())
        time = QStringLiteral("%1;%2;%3")
                   .arg(timecodeIn->hours(), 2, 10, QLatin1Char('0'))
                   .arg(timecodeIn->minutes(), 2, 10, QLatin1Char('0'))
                   .arg(timecodeIn->seconds(), 2, 10, QLatin1Char('0'));
    else
        time = QStringLiteral("00;00;%1").arg(uniqueCounter++);
    return QStringLiteral("clip-%1 %2").arg(day, time);
}

// Compares only with names given earlier in this run, not with files on disk. A third
// "clip-2007-06-12 10;20;30" finds the plain name and " (2)" taken and becomes " (3)".
QString iMovieRunNames::uniqueName(const QString& folder, const QString& name)
{
    QSet<QString>& used = m_used[folder];
    QString text = name;
    for (int counter = 2; used.contains(text); ++counter)
        text = QStringLiteral("%1 (%2)").arg(name, QString::number(counter));
    used.insert(text);
    return text;
}
