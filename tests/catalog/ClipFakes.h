/*
 * Lets an RQVideoClip be exercised without a real tape, keyword store or disk. AdoptedClip ties a
 * clip to a FakeTape and an undo manager, and the tape hands out its FakeKeywordSource when asked
 * for keywords. InstalledFiles puts a RecordingFiles into RQVideoClipServices, which is shared by
 * the whole process, so it has to be alive while the clip under test does its work. Tests set
 * public fields to choose the answers and read the counters and call list afterwards.
 */
#pragma once

// Small stand-ins for what a clip calls into: its tape, the keyword store and
// the file work, each recording what it was asked.
#include "catalog/files/RQClipFileOperations.h"
#include "catalog/keywords/RQClipKeyword.h"
#include "catalog/keywords/RQClipKeywordSource.h"
#include "catalog/model/RQClipOwner.h"
#include "catalog/model/RQVideoClip.h"
#include "catalog/model/RQVideoClipServices.h"
#include "platform/Coding.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/UndoManager.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace cliptest {

// A keyword with fixed answers. A null parent marks a top-level keyword, and the undo manager it
// is given is kept so that a test can check which one arrived.
class FakeKeyword : public RQClipKeyword {
public:
    FakeKeyword(QString id, QString name, std::shared_ptr<RQClipKeyword> parent = nullptr)
        : id(std::move(id)), keywordName(std::move(name)), parent(std::move(parent))
    {
    }
    QString uniqueId() override { return id; }
    QString name() const override { return keywordName; }
    std::shared_ptr<RQClipKeyword> parentKeyword() const override { return parent; }
    void setUndoManager(const std::shared_ptr<platform::UndoManager>& manager) override
    {
        undoManager = manager;
    }

    QString id;
    QString keywordName;
    std::shared_ptr<RQClipKeyword> parent;
    std::shared_ptr<platform::UndoManager> undoManager;
};

class FakeKeywordSource : public RQClipKeywordSource {
public:
    // Searches in list order, so the first of several keywords with the same id is returned, and
    // null when none matches.
    std::shared_ptr<RQClipKeyword> keywordForUniqueId(const QString& id) override
    {
        for (const auto& keyword : all)
            if (keyword->uniqueId() == id)
                return keyword;
        return nullptr;
    }
    std::shared_ptr<RQClipKeyword> keywordForName(const QString& name) override
    {
        for (const auto& keyword : all)
            if (keyword->name() == name)
                return keyword;
        return nullptr;
    }
    std::vector<std::shared_ptr<RQClipKeyword>> allKeywordsFlattened() override { return all; }

    std::vector<std::shared_ptr<RQClipKeyword>> all;
};

// A tape that archives its clips under "clips".
class FakeTape : public platform::Object, public platform::Coding, public RQClipOwner {
public:
    bool isEditable() const override { return editable; }
    bool clipDateRecordedIsEditable() const override { return dateEditable; }
    float secondsFromBeginningOfTape(const RQVideoClip&) override
    {
        // Counted so that a test can tell how often a clip asked for its start instead of using a
        // value it already had.
        ++startQueries;
        return start;
    }
    std::shared_ptr<RQClipKeywordSource> keywordSource() override { return keywords; }

    QString archiveClassName() const override { return QStringLiteral("FakeTape"); }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override
    {
        // encodeObjects() is given base-class pointers, so the clip pointers are first converted
        // one by one into a new vector.
        std::vector<platform::ObjectPtr> objects(clips.begin(), clips.end());
        coder.encodeObjects(objects, QStringLiteral("clips"));
    }
    void initWithCoder(platform::KeyedUnarchiver& coder) override
    {
        // Decoded clips are appended to the list, not swapped in, so decode into a fresh tape.
        // Entries that are null or not clips are skipped by the cast.
        for (const auto& object : coder.decodeObjects(QStringLiteral("clips")))
            if (auto clip = std::dynamic_pointer_cast<RQVideoClip>(object))
                clips.push_back(clip);
    }
    static void registerArchiveClass()
    {
        // Has to run before an archive holding a FakeTape is read, and the text has to equal
        // archiveClassName() for this factory to be found.
        platform::KeyedUnarchiver::registerClass(QStringLiteral("FakeTape"),
                                                 [] { return std::make_shared<FakeTape>(); });
    }

    bool editable = true;
    // Independent of editable: a test that needs the recording date to be editable has to set this
    // one too.
    bool dateEditable = false;
    float start = 0;
    int startQueries = 0;
    std::shared_ptr<FakeKeywordSource> keywords = std::make_shared<FakeKeywordSource>();
    std::vector<std::shared_ptr<RQVideoClip>> clips;
};

class RecordingFiles : public RQClipFileOperations {
public:
    void clipWasRenamed(const std::shared_ptr<RQVideoClip>& clip, const QString& oldName) override
    {
        // The new name is read from the clip, so this expects the clip to be renamed already;
        // going from A to B gives "renamed A -> B". Both names go through one arg() call, so a
        // "%2" inside the old name is left as it stands.
        calls << QStringLiteral("renamed %1 -> %2").arg(oldName, clip->name());
    }
    void clipImageWasSet(const std::shared_ptr<RQVideoClip>&) override { calls << "image"; }
    void clipShapeDidChange(const std::shared_ptr<RQVideoClip>&) override { calls << "shape"; }
    void clipDidChange(const std::shared_ptr<RQVideoClip>&) override { calls << "metadata"; }
    QString nextAvailableFilesystemName(const std::shared_ptr<RQVideoClip>&) override
    {
        // Counts up before use and ignores the clip: the first call gives "Clip 1", the next "Clip
        // 2".
        return QStringLiteral("Clip %1").arg(++names);
    }
    QImage readClipImage(const RQVideoClip&) override { return thumbnail; }
    std::optional<quint64> compressedMovieFileSize(const RQVideoClip&) override { return previewSize; }
    bool originalFileExists(const RQVideoClip&) override { return originalExists; }

    QStringList calls;
    int names = 0;
    QImage thumbnail;
    // Empty until a test sets it, which stands for a clip without a known preview size; a size of
    // 0 is a different answer.
    std::optional<quint64> previewSize;
    bool originalExists = false;
};

// Installs recording files for one test and removes them afterwards.
struct InstalledFiles {
    // The member initializer has already created files when this body runs, so a valid pointer is
    // installed.
    InstalledFiles() { RQVideoClipServices::install({files, nullptr}); }
    // Installs an empty set, not what was there before, so two of these must not overlap in time.
    ~InstalledFiles() { RQVideoClipServices::install({}); }
    std::shared_ptr<RecordingFiles> files = std::make_shared<RecordingFiles>();
};

// A clip adopted by an editable fake tape that gives it an undo manager.
struct AdoptedClip {
    AdoptedClip()
    {
        undo->setLevelsOfUndo(10);
        clip->setVideoSource(tape);
        clip->setUndoManager(undo);
        // The tape's list is filled by hand because encodeWithCoder() archives just what is in it.
        tape->clips.push_back(clip);
    }
    std::shared_ptr<FakeTape> tape = std::make_shared<FakeTape>();
    std::shared_ptr<platform::UndoManager> undo = std::make_shared<platform::UndoManager>();
    std::shared_ptr<RQVideoClip> clip = RQVideoClip::create();
};

} // namespace cliptest
