/*
 * Takes a real RQMasterCatalog through saving and reloading. The constructor points the shared
 * preferences at the folder, open() builds a new catalog and undo manager over it, and addTape()
 * saves tapes into it. open() has to run before addTape() or tapeNamed(), since both go through
 * the catalog pointer that it fills. Both open() and addTape() run finishPass() before returning,
 * so that tests look at the state after queued notices have gone out.
 */
#pragma once

// A catalog folder built by the test: tapes with clips written to disk, read
// back by a fresh catalog object as a restart would.
#include "catalog/model/RQVideoClip.h"
#include "catalog/model/RQVideoSourceGroup.h"
#include "catalog/model/RQVideoTape.h"
#include "catalog/storage/RQMasterCatalog.h"
#include "catalog/support/Prefs.h"
#include "platform/NotificationQueue.h"
#include "platform/UndoManager.h"
#include "tests/support/EventLoop.h"

#include <QDir>
#include <QFile>
#include <QTimeZone>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << '[' << list.join(QStringLiteral(", ")).toStdString() << ']';
}

namespace rqtest {

// Fixed to UTC so that results do not depend on the machine's time zone: clipDate(9, 1) is
// 2004-07-01 09:01 UTC.
inline QDateTime clipDate(int hour, int minute = 0)
{
    return QDateTime(QDate(2004, 7, 1), QTime(hour, minute), QTimeZone::utc());
}

inline std::shared_ptr<RQVideoClip> makeClip(const QString& name, const QDateTime& date = {})
{
    auto clip = RQVideoClip::create();
    clip->setName(name);
    if (date.isValid())
        clip->setDateRecorded(date);
    return clip;
}

inline QByteArray fileBytes(const QString& path)
{
    // A file that is missing or cannot be opened gives the same empty array as an empty file.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    // QFile does not create folders, so the parent has to exist before the file is opened.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

struct CatalogFixture {
    QString folder = QDir::home().filePath(QStringLiteral("Catalog"));
    std::shared_ptr<RQMasterCatalog> catalog;
    std::shared_ptr<platform::UndoManager> undo;

    CatalogFixture() { Prefs::sharedPrefs().setCatalogLocation(folder); }

    // Opens (or re-opens, as after a restart) the catalog folder.
    std::shared_ptr<RQMasterCatalog> open()
    {
        // Notices queued by the previous catalog go out while its pointer is still in place.
        finishPass();
        catalog = RQMasterCatalog::create();
        undo = std::make_shared<platform::UndoManager>();
        catalog->createAndSetupCatalog();
        catalog->setUndoManager(undo);
        catalog->readFromFilesystem();
        finishPass();
        // Drops whatever loading registered, so a test's first undo is of its own making.
        undo->removeAllActions();
        return catalog;
    }

    // A tape in the catalog, saved, in the "Ungrouped" group.
    std::shared_ptr<RQVideoTape> addTape(const QString& name, int clips = 2, int firstHour = 9)
    {
        auto tape = RQVideoTape::create();
        catalog->setupNewVideoSource(tape, name);
        // Saving on change stays off while the clips go in; the explicit save() comes after the
        // last one.
        tape->disableSaveOnDidChange();
        // The index doubles as the minute, so up to 60 clips get valid times: addTape("T") makes
        // "T clip 0" at 09:00 and "T clip 1" at 09:01.
        for (int i = 0; i < clips; ++i)
            tape->addToClips(makeClip(QStringLiteral("%1 clip %2").arg(name).arg(i), clipDate(firstHour, i)));
        tape->save();
        tape->enableSaveOnDidChangeAndSave(true);
        catalog->ungroupedVideoSourceGroup()->addToVideoSources(tape);
        finishPass();
        return tape;
    }

    std::shared_ptr<RQVideoSource> tapeNamed(const QString& name) const
    {
        // With duplicate names the first tape in catalog order wins.
        for (const auto& tape : catalog->videoSources()) {
            if (tape->name() == name)
                return tape;
        }
        return nullptr;
    }

    static QStringList namesOf(const std::vector<std::shared_ptr<RQVideoSource>>& tapes)
    {
        QStringList names;
        for (const auto& tape : tapes)
            names.append(tape->name());
        return names;
    }

    static void finishPass()
    {
        endPass();
        // Flushed last, so that notices queued during endPass() are delivered as well.
        platform::NotificationQueue::defaultQueue().flush();
    }
};

} // namespace rqtest
