#pragma once

#include "catalog/model/RQTimecode.h"

#include <QDateTime>
#include <QSet>
#include <QString>

#include <map>
#include <optional>

// The names of event folders and reference movies.
class iMovieEventNaming {
public:
    // "iMovie Events.localized".
    static QString eventsFolderName() { return QStringLiteral("iMovie Events.localized"); }

    // A name that stays one folder inside its parent: "/" becomes "-", an
    // empty name "Untitled", and a name of dots alone ("." or "..") has its
    // dots replaced by "-".
    static QString safeFolderName(const QString& name);

    // "clip-<yyyy-MM-dd> <HH;MM;SS>" from the recording date (local time; now
    // when there is none) and the timecode in; without a timecode the seconds
    // place holds the counter ("00;00;<counter>"), which then rises by one.
    static QString referenceMovieName(const QDateTime& dateRecorded,
                                      const std::optional<RQTimecode>& timecodeIn, int& uniqueCounter,
                                      const QDateTime& now);
};

// Keeps, for one run, the names given in each folder: a name already given in
// a folder gets " (2)", " (3)", ... so no two clips of a run share a file.
class iMovieRunNames {
public:
    QString uniqueName(const QString& folder, const QString& name);

private:
    std::map<QString, QSet<QString>> m_used;
};
